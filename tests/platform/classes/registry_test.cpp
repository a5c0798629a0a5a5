/*
 * Tests the process-wide class registry and the published methods, fields and messages that class
 * descriptions expose. Names are looked up without regard to case and lead to a ClassInfo, which
 * can create objects or find members, including inherited ones. Calls and assignments made through
 * such descriptions check their target and throw on a mismatch. The last test registers a callback
 * that resolves top-level components by name.
 */
#include "platform/classes/classregistry.h"
#include "platform/classes/findglobalcomponent.h"
#include "platform/classes/tstringlist.h"
#include "platform/core/exceptions.h"
#include "platform/core/strutils.h"
#include "platform/core/varianttesting.h"
#include "rttifixture.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
using namespace rttifixture;
namespace {

// Registers the fixture classes for one test and takes every name away afterwards (the registry
// is process-wide).
class ClassRegistry : public ::testing::Test
{
protected:
    void SetUp() override { RegisterClasses<TRttiLeaf, TProbeFont, TStringList>(); }
    void TearDown() override
    {
        // TRttiMiddle and TRttiBase are listed although SetUp does not name them, because
        // registering TRttiLeaf also registered its ancestors.
        for (const ClassInfo *cls : {TRttiLeaf::classInfo(), TRttiMiddle::classInfo(),
                 TRttiBase::classInfo(), TProbeFont::classInfo(), TStringList::classInfo()})
            UnRegisterClass(cls);
    }
};

TEST_F(ClassRegistry, lookupIgnoresCaseAndSeesRegisteredAncestors)
{
    EXPECT_EQ(GetClass(u"trttileaf"_s), TRttiLeaf::classInfo());
    EXPECT_EQ(GetClass(u"TRTTIMIDDLE"_s), TRttiMiddle::classInfo());
    EXPECT_EQ(GetClass(u"TComponent"_s), TComponent::classInfo());
    EXPECT_EQ(GetClass(u"TStrings"_s), TStrings::classInfo());
    // Registering a descendant does not bring in TPersistent, although TComponent above is found.
    EXPECT_EQ(GetClass(u"TPersistent"_s), nullptr);
    EXPECT_EQ(GetClass(u"TNoSuchClass"_s), nullptr);
    // GetClass reports an unknown name with null, FindClass with an exception.
    EXPECT_EQ(messageOf<EClassNotFound>([] { FindClass(u"TNoSuchClass"_s); }),
        u"Класс TNoSuchClass не найден"_s);
}

TEST_F(ClassRegistry, firstRegistrationOfANameWins)
{
    ClassInfo impostor(u"TRttiLeaf"_s, TComponent::classInfo(), {}, nullptr);
    // The name is already taken, so this description is ignored and lookup keeps answering the
    // fixture class.
    RegisterClass(&impostor);
    EXPECT_EQ(FindClass(u"TRttiLeaf"_s), TRttiLeaf::classInfo());

    RegisterClassAlias(TRttiBase::classInfo(), u"ТПроба"_s);
    // Same alias in another case, so it counts as taken and TRttiBase keeps it.
    RegisterClassAlias(TRttiMiddle::classInfo(), u"тпроба"_s);
    EXPECT_EQ(GetClass(u"ТПРОБА"_s), TRttiBase::classInfo());

    // Removes the class's own name together with its alias. The refused alias for TRttiMiddle does
    // not surface in its place, and the descendant stays registered.
    UnRegisterClass(TRttiBase::classInfo());
    EXPECT_EQ(GetClass(u"тпроба"_s), nullptr);
    EXPECT_EQ(GetClass(u"TRttiBase"_s), nullptr);
    EXPECT_EQ(GetClass(u"TRttiLeaf"_s), TRttiLeaf::classInfo());
}

TEST_F(ClassRegistry, factoriesCreateTheRightClassWithTheRightOwner)
{
    OwnedPtr<TRttiBase> owner(TRttiBase::Create(nullptr));
    // The new component belongs to owner, so the test does not free it.
    TComponent *created = FindClass(u"trttileaf"_s)->create(owner.get());
    EXPECT_EQ(created->ClassType(), TRttiLeaf::classInfo());
    EXPECT_TRUE(created->ClassNameIs(u"TRTTILEAF"_s));
    EXPECT_EQ(created->Owner(), owner.get());
    EXPECT_EQ(owner->Components(0), created);
    EXPECT_TRUE(static_cast<TRttiLeaf *>(created)->initRan);
    EXPECT_TRUE(created->InheritsFrom(TRttiBase::classInfo()));
    EXPECT_FALSE(created->InheritsFrom(TProbeFont::classInfo()));
    EXPECT_EQ(created->ClassParent(), TRttiMiddle::classInfo());

    // createObject takes no owner, so the caller has to free the result.
    TObject *list = FindClass(u"TStringList"_s)->createObject();
    EXPECT_EQ(list->ClassName(), u"TStringList"_s);
    list->Free();
    // TStrings can be looked up by name but not instantiated.
    EXPECT_FALSE(TStrings::classInfo()->canCreateObject());
    EXPECT_THROW(FindClass(u"TStrings"_s)->createObject(), EInvalidOperation);
    // create with an owner suits components; TProbeFont is made without one and is refused.
    EXPECT_THROW(TProbeFont::classInfo()->create(owner.get()), EInvalidOperation);
}

TEST(BaseClasses, theLayerRegistersItsStreamableClasses)
{
    RegisterBaseClasses();
    for (const char *name : {"TComponent", "TStringList", "TStrings", "TCollection",
             "TOwnedCollection", "TCollectionItem"})
        EXPECT_NE(GetClass(QString::fromLatin1(name)), nullptr) << name;
    TObject *list = FindClass(u"tstringlist"_s)->createObject();
    EXPECT_TRUE(list->InheritsFrom(TStrings::classInfo()));
    list->Free();
}

TEST(PublishedMembers, methodsAreFoundByNameAndNamedByEntry)
{
    OwnedPtr<TRttiLeaf> leaf(TRttiLeaf::Create(nullptr));
    const MethodInfo *click = leaf->MethodAddress(u"buttonclick"_s);
    // A method has one MethodInfo, so comparing addresses is enough to identify it.
    ASSERT_EQ(click, MethodInfo::of<&TRttiMiddle::ButtonClick>());
    EXPECT_EQ(click->declaringClass(), TRttiMiddle::classInfo());
    EXPECT_EQ(leaf->MethodName(click), u"ButtonClick"_s);
    EXPECT_EQ(leaf->MethodName(MethodInfo::of<&TRttiLeaf::isLevelStored>()), QString());
    EXPECT_EQ(leaf->MethodAddress(u"Missing"_s), nullptr);
    // Lookup goes from a class to its ancestors, not to descendants: the method is declared in
    // TRttiMiddle.
    EXPECT_EQ(TRttiBase::classInfo()->methodAddress(u"ButtonClick"_s), nullptr);
    EXPECT_EQ(MethodInfo::fromCode(click), click);
    // fromCode tells a MethodInfo address from other pointers and answers null for an object. That
    // matters because a method's code pointer may also point at a handler name.
    EXPECT_EQ(MethodInfo::fromCode(leaf.get()), nullptr);

    click->invoke<void(TObject *)>(leaf.get(), nullptr);
    EXPECT_EQ(leaf->log, QStringList {u"ButtonClick from nil"_s});
    OwnedPtr<TRttiBase> stranger(TRttiBase::Create(nullptr));
    // The receiver must be of the declaring class, and a plain TRttiBase is not a TRttiMiddle.
    EXPECT_THROW(click->invoke<void(TObject *)>(stranger.get(), nullptr), EInvalidCast);
    // The signature named in the call must match the method's; here the Sender parameter is left
    // out.
    EXPECT_THROW(click->invoke<void()>(leaf.get()), EInvalidCast);
}

TEST(PublishedMembers, fieldsReportTheirDeclaringAncestor)
{
    OwnedPtr<TRttiLeaf> form(TRttiLeaf::Create(nullptr));
    // Owned by form, which frees it.
    TRttiBase *button = TRttiBase::Create(form.get());
    const FieldInfo *field = form->FieldAddress(u"BUTTON1"_s);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->declaringClass(), TRttiMiddle::classInfo());
    EXPECT_EQ(field->fieldClass(), TRttiBase::classInfo());
    field->set(form.get(), button);
    EXPECT_EQ(form->Button1, button);
    EXPECT_EQ(field->get(form.get()), button);

    EXPECT_EQ(form->FieldAddress(u"Edit1"_s)->declaringClass(), TRttiLeaf::classInfo());
    EXPECT_EQ(TRttiMiddle::classInfo()->findField(u"Edit1"_s), nullptr);
    OwnedPtr<TProbeFont> font(TProbeFont::Create());
    // The field is declared as TRttiBase, so a font is refused instead of being stored under the
    // wrong type.
    EXPECT_THROW(field->set(form.get(), font.get()), EInvalidCast);
    field->set(form.get(), nullptr);
    EXPECT_EQ(form->Button1, nullptr);
}

TEST(PublishedMembers, messagesDispatchByNumber)
{
    OwnedPtr<TRttiLeaf> leaf(TRttiLeaf::Create(nullptr));
    TMessage message {kProbeMessage, 21, 0, 0};
    leaf->Dispatch(message);
    // The 21 passed in comes back as 42, which shows that the handler for this number ran.
    EXPECT_EQ(message.Result, 42);
    TMessage other {kProbeMessage + 1, 21, 0, 0};
    leaf->Dispatch(other);
    // The message was filled with no -1, so this value was put there during the dispatch of a
    // number without that handler.
    EXPECT_EQ(other.Result, -1);
}

// The resolver is a plain function without context, so the form it may answer is kept in a global.
TComponent *g_mainForm = nullptr;

TComponent *findForm(const QString &name)
{
    // The null check comes first because Name is called on the form.
    return g_mainForm && AnsiSameText(name, g_mainForm->Name()) ? g_mainForm : nullptr;
}

TEST(GlobalComponents, resolversFindTopLevelComponentsByName)
{
    OwnedPtr<TRttiBase> form(TRttiBase::Create(nullptr));
    form->SetName(u"MainForm"_s);
    g_mainForm = form.get();
    EXPECT_EQ(FindGlobalComponent(u"MainForm"_s), nullptr);
    RegisterFindGlobalComponentProc(&findForm);
    EXPECT_EQ(FindGlobalComponent(u"mainform"_s), form.get());
    EXPECT_EQ(FindGlobalComponent(u"Other"_s), nullptr);
    // The resolver is removed and the global cleared before form is destroyed, leaving nothing
    // behind that points to it.
    UnregisterFindGlobalComponentProc(&findForm);
    EXPECT_EQ(FindGlobalComponent(u"MainForm"_s), nullptr);
    g_mainForm = nullptr;
}

} // namespace
} // namespace kiv
