/*
 * Exercises the component helpers: describing a component in text, finding one by path, changing
 * its owner, freeing it through an interface variable, turning objects into texts and back, and
 * registering classes. Most tests build on TCaptioned, whose caption is a published property. Some
 * helpers work on process-wide state, namely the global find hook, the registry behind object
 * texts and the class registry. Tests that touch such state undo it at their end, because later
 * tests in the same process would otherwise see it.
 */
#include "foundation/kivco.h"
#include "foundation/kivsys.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/findglobalcomponent.h"
#include "platform/core/strutils.h"
#include "platform/core/varianttesting.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

class TCaptioned : public TComponent
{
    KIV_CLASS(TCaptioned, TComponent)

public:
    // Publishing the field lets DescribeComponent reach the caption by property name, without
    // knowing this class.
    static void describe(ClassBuilder<TCaptioned> &c)
    {
        c.prop(u"Caption"_s, &TCaptioned::caption);
    }
    QString caption;

protected:
    using TComponent::TComponent;
};

TEST(KivSysDescribeComponent, NameClassAndCaption)
{
    OwnedPtr<TCaptioned> button(TCaptioned::Create(nullptr));
    struct Case
    {
        const char *name;
        // An empty argument makes the component's own value stand in, so OkBtn with no argName
        // gives OkBtn, while argName N replaces it.
        QString componentName, componentCaption, argName, argCaption, expected;
    };
    const Case cases[] = {
        {"from the properties", u"OkBtn"_s, u"OK"_s, {}, {}, u"OkBtn: TCaptioned // OK"_s},
        {"arguments win", u"OkBtn"_s, u"OK"_s, u"N"_s, u"C"_s, u"N: TCaptioned // C"_s},
        {"no caption", u"OkBtn"_s, {}, {}, {}, u"OkBtn: TCaptioned"_s},
        {"no name", {}, u"OK"_s, {}, {}, u"TCaptioned // OK"_s},
        {"neither", {}, {}, {}, {}, u"TCaptioned"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // One button serves all rows, so both values are set each time, also back to empty.
        button->ChangeName(c.componentName);
        button->caption = c.componentCaption;
        EXPECT_EQ(DescribeComponent(c.argName, c.argCaption, button.get()), c.expected);
    }
    // Without a component the result is empty even though a name and a caption are given.
    EXPECT_EQ(DescribeComponent(u"N"_s, u"C"_s, nullptr), QString());
}

// The find hook is a plain function and cannot capture anything, so the test hands it the form
// through this variable.
TComponent *g_globalForm = nullptr;

// Answers nil while no form is set, and otherwise compares names without regard to case.
TComponent *findTestForm(const QString &name)
{
    return g_globalForm && SameText(g_globalForm->Name(), name) ? g_globalForm : nullptr;
}

TEST(KivSysFindComponentByPath, PlainNamesStayLocalDottedOnesGoGlobal)
{
    OwnedPtr<TComponent> form(TCaptioned::Create(nullptr));
    form->SetName(u"OrderForm"_s);
    TComponent *grid = TCaptioned::Create(form.get());
    grid->SetName(u"Grid"_s);
    OwnedPtr<TComponent> start(TCaptioned::Create(nullptr));
    TComponent *own = TCaptioned::Create(start.get());
    // Both owners hold a component called Grid, so the pointer that comes back tells which of them
    // was searched.
    own->SetName(u"Grid"_s);

    g_globalForm = form.get();
    RegisterFindGlobalComponentProc(findTestForm);
    EXPECT_EQ(FindComponentByPath(start.get(), u"grid"_s), own);
    EXPECT_EQ(FindComponentByPath(start.get(), u"OrderForm.Grid"_s), grid);
    EXPECT_EQ(FindComponentByPath(start.get(), u"OrderForm.Missing"_s), nullptr);
    EXPECT_EQ(FindComponentByPath(start.get(), u"NoForm.Grid"_s), nullptr);
    // A nil start gives nil even for a path that resolved from a real start above.
    EXPECT_EQ(FindComponentByPath(nullptr, u"OrderForm.Grid"_s), nullptr);
    // The hook must go before the form dies, or later lookups would still call it.
    UnregisterFindGlobalComponentProc(findTestForm);
    g_globalForm = nullptr;
}

TEST(KivSysChangeOwner, MovesBetweenOwners)
{
    OwnedPtr<TComponent> first(TCaptioned::Create(nullptr));
    OwnedPtr<TComponent> second(TCaptioned::Create(nullptr));
    TComponent *child = TCaptioned::Create(first.get());

    // Moving to the present owner must neither drop the child nor list it twice, so the count
    // stays 1.
    ChangeOwner(child, first.get());
    EXPECT_EQ(first->ComponentCount(), 1);
    ChangeOwner(child, second.get());
    EXPECT_EQ(child->Owner(), second.get());
    EXPECT_EQ(first->ComponentCount(), 0);
    EXPECT_EQ(second->ComponentCount(), 1);
    // From here on no owner holds the child, which is why the test frees it itself at the end.
    ChangeOwner(child, nullptr);
    EXPECT_EQ(child->Owner(), nullptr);
    EXPECT_EQ(second->ComponentCount(), 0);
    ChangeOwner(nullptr, first.get());
    child->Free();
}

TEST(KivSysFreeInterfacedComponent, ClearsTheVariableThenFreesTheComponent)
{
    TComponent *component = TCaptioned::Create(nullptr);
    // The weak reference watches the component without keeping it alive, so its nil later proves
    // the destruction.
    const WeakObjectRef alive = component->weakRef();
    IInterfaceComponentReference *intf = component;
    FreeInterfacedComponent(intf);
    EXPECT_EQ(intf, nullptr);
    EXPECT_EQ(alive.get(), nullptr);
    // The variable is nil by now, and a repeated call has to accept that.
    FreeInterfacedComponent(intf);
}

class KivSysObjectTexts : public ::testing::Test
{
protected:
    // Drops the registrations that ObjectToStr leaves behind, so each test starts without them.
    void TearDown() override { FreeAliveRegistry(); }
};

TEST_F(KivSysObjectTexts, ATextResolvesWhileItsObjectLives)
{
    TComponent *component = TCaptioned::Create(nullptr);
    const QString text = ObjectToStr(component);
    // The text is the object's serial in decimal, not its address.
    EXPECT_EQ(text, QString::number(aliveSerial(component)));
    EXPECT_EQ(ObjectToStr(component), text); // a key: the same text every time
    EXPECT_EQ(PointerToStr(component), text);
    EXPECT_EQ(StrToObject(text), component);
    // The untyped result is the address of the TObject part, so the expected pointer is cast to
    // TObject first; with several bases the addresses may differ.
    EXPECT_EQ(StrToPointer(text), static_cast<void *>(static_cast<TObject *>(component)));
    EXPECT_TRUE(IsValidIdent(u"LU_"_s + text)); // texts name components
    component->Free();
    EXPECT_EQ(StrToObject(text), nullptr);
    EXPECT_EQ(ObjectToStr(nullptr), u"0"_s);
}

TEST_F(KivSysObjectTexts, AddressesThatNoRegisteredObjectHoldsAreNil)
{
    OwnedPtr<TComponent> unregistered(TCaptioned::Create(nullptr));
    int plain = 0;
    // The first two texts are addresses that were never registered. The last one keeps 18 of 20
    // digits, giving 184467440737095516, which still fits a signed 64-bit integer and so tests an
    // unknown number, not an overflow.
    const QString cases[] = {
        PointerToStr(unregistered.get()),
        PointerToStr(&plain),
        u"0"_s,
        u"-8"_s,
        u"4096"_s,
        u"18446744073709551615"_s.left(18),
    };
    for (const QString &text : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(StrToObject(text), nullptr);
        EXPECT_EQ(StrToPointer(text), nullptr);
    }
    // Text that is no number raises, unlike a number that merely matches no object.
    EXPECT_THROW(StrToObject(u"abc"_s), EConvertError);
    EXPECT_THROW(StrToPointer(QString()), EConvertError);
}

class TLateClass : public TComponent
{
    KIV_CLASS(TLateClass, TComponent)

protected:
    using TComponent::TComponent;
};

// Declares itself under the name TLateClass, so two distinct class infos compete for one registry
// name.
class TLateTwin : public TComponent
{
    KIV_CLASS(TLateClass, TComponent)

protected:
    using TComponent::TComponent;
};

TEST(KivSysEnsureClassRegistered, KeepsTheFirstRegistration)
{
    EXPECT_EQ(GetClass(u"TLateClass"_s), nullptr);
    EnsureClassRegistered(TLateClass::classInfo());
    EXPECT_EQ(GetClass(u"tlateclass"_s), TLateClass::classInfo());
    // The name is taken already, so this call must neither replace the entry nor raise.
    EnsureClassRegistered(TLateTwin::classInfo());
    EXPECT_EQ(GetClass(u"TLateClass"_s), TLateClass::classInfo());
    // Restores the registry, since the test begins by expecting the name to be absent.
    UnRegisterClass(TLateClass::classInfo());
}

TEST(KivSysIntMinMax, AnswerTheSmallerAndTheLarger)
{
    EXPECT_EQ(IntMin(-3, 2), -3);
    EXPECT_EQ(IntMax(-3, 2), 2);
    EXPECT_EQ(IntMin(5, 5), 5);
}

} // namespace
} // namespace kiv
