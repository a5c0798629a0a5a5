/*
 * Reads and writes published properties by name through the ordinal, string, object, method and
 * text accessors. TPropTarget publishes one property of each kind, and the tests check which kinds
 * an accessor takes and which it refuses. A refusal is quiet: writers answer false, and readers
 * give 0, an empty string, nil or an empty method. Where a reader cannot show what was written,
 * the tests look at the field itself.
 */
#include "foundation/kivsys.h"
#include "platform/classes/event.h"
#include "platform/classes/tinterfacedobject.h"
#include "platform/core/varianttesting.h"

#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// Ordinals follow the order of declaration, so paTop is 1 and paClient is 2.
KIV_ENUM(TPropAlign, paNone, paTop, paClient)

class IPropValue : public virtual IInterface
{
public:
    KIV_INTERFACE("{4E0F5B22-7A31-4D8C-B2E6-000000000001}", IPropValue)
};

// A counted object for the Value property, which holds it through a shared pointer.
class TPropValue : public TInterfacedObject, public IPropValue
{
    KIV_CLASS(TPropValue, TInterfacedObject)

public:
    static void describe(ClassBuilder<TPropValue> &c) { c.implements<IPropValue>(); }

protected:
    TPropValue() = default;
};

class TPropTarget : public TComponent
{
    KIV_CLASS(TPropTarget, TComponent)

public:
    static void describe(ClassBuilder<TPropTarget> &c)
    {
        c.prop(u"Count"_s, &TPropTarget::count);
        c.prop(u"Letter"_s, &TPropTarget::letter);
        c.prop(u"WideLetter"_s, &TPropTarget::wideLetter);
        c.prop(u"Align"_s, &TPropTarget::align);
        c.prop(u"Visible"_s, &TPropTarget::visible);
        c.prop(u"Big"_s, &TPropTarget::big);
        c.prop(u"Ratio"_s, &TPropTarget::ratio);
        c.prop(u"Caption"_s, &TPropTarget::caption);
        // Having a getter and no setter makes Title read-only. It reads the field behind Caption,
        // so a write to Caption shows up here.
        c.prop(u"Title"_s, [](TPropTarget &t) { return t.caption; });
        c.prop(u"Buddy"_s, &TPropTarget::buddy);
        c.prop(u"Value"_s, &TPropTarget::value);
        c.prop(u"OnClick"_s, &TPropTarget::onClick);
        c.method<&TPropTarget::Clicked>(u"Clicked"_s);
    }
    // Never called by the tests; it serves as a code address to store in an event and compare.
    void Clicked(TObject *) { }

    int count = 0;
    char letter = 'a';
    QChar wideLetter = u'a';
    TPropAlign align = paNone;
    bool visible = false;
    std::int64_t big = 0;
    double ratio = 0;
    QString caption;
    // A plain reference that does not own its component; the fixture owns the buddy.
    TComponent *buddy = nullptr;
    std::shared_ptr<IPropValue> value;
    TNotifyEvent onClick;

protected:
    using TComponent::TComponent;
};

class TPropOther : public TComponent
{
    KIV_CLASS(TPropOther, TComponent)

protected:
    using TComponent::TComponent;
};

// Each test gets a fresh pair of objects, but the rows of a table share them and see what earlier
// rows wrote.
class KivSysProps : public ::testing::Test
{
protected:
    OwnedPtr<TPropTarget> target {TPropTarget::Create(nullptr)};
    OwnedPtr<TPropTarget> buddy {TPropTarget::Create(nullptr)};
};

TEST_F(KivSysProps, OrdinalsByName)
{
    struct Case
    {
        const char *name;
        QString property;
        std::int64_t value;
        bool writable;
        std::int64_t readBack; // what GetOrdPropByName answers after the write
    };
    // Writing and reading accept different kinds: the 64-bit row is written with success and still
    // reads back as 0.
    const Case cases[] = {
        {"integer", u"Count"_s, 42, true, 42},
        {"character", u"Letter"_s, 'z', true, 'z'},
        {"wide character", u"WideLetter"_s, 0x0416, true, 0x0416},
        {"enumeration", u"Align"_s, paClient, true, paClient},
        {"64-bit is written but not read", u"Big"_s, std::int64_t(1) << 40, true, 0},
        {"Boolean is neither", u"Visible"_s, 1, false, 0},
        {"string is refused", u"Caption"_s, 1, false, 0},
        {"float is refused", u"Ratio"_s, 1, false, 0},
        {"missing property", u"Missing"_s, 1, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SetOrdPropByName(target.get(), c.property, c.value), c.writable);
        // Refused kinds and missing names read as 0 too, so a caller cannot tell them from a
        // stored 0.
        EXPECT_EQ(GetOrdPropByName(target.get(), c.property), c.readBack);
    }
    // The reader gives 0 for Big, so the field itself has to show that the whole value, beyond 32
    // bits, arrived.
    EXPECT_EQ(target->big, std::int64_t(1) << 40);
    EXPECT_FALSE(target->visible);
    EXPECT_EQ(GetOrdPropByName(nullptr, u"Count"_s), 0);
    EXPECT_FALSE(SetOrdPropByName(nullptr, u"Count"_s, 1));
}

TEST_F(KivSysProps, ReferencesReadAsOrdinalsButAreNeverWrittenSo)
{
    target->buddy = buddy.get();
    target->value = MakeShared<TPropValue>();
    // The ordinal of an object reference is the address of its TObject part, hence the cast before
    // the conversion.
    EXPECT_EQ(GetOrdPropByName(target.get(), u"Buddy"_s),
        std::int64_t(reinterpret_cast<std::intptr_t>(static_cast<TObject *>(buddy.get()))));
    EXPECT_NE(GetOrdPropByName(target.get(), u"Value"_s), 0);
    // Even 0, which would mean nil, is refused, so a reference cannot be cleared this way.
    EXPECT_FALSE(SetOrdPropByName(target.get(), u"Buddy"_s, 0));
    EXPECT_FALSE(SetOrdPropByName(target.get(), u"Value"_s, 0));
    EXPECT_EQ(target->buddy, buddy.get());
}

TEST_F(KivSysProps, StringsByName)
{
    EXPECT_TRUE(SetStringPropByName(target.get(), u"Caption"_s, u"Итого"_s));
    EXPECT_EQ(GetStringPropByName(target.get(), u"Caption"_s), u"Итого"_s);
    EXPECT_EQ(GetStringPropByName(target.get(), u"Title"_s), u"Итого"_s);
    EXPECT_FALSE(SetStringPropByName(target.get(), u"Title"_s, u"x"_s)) << "read-only";
    // Strings are not converted for an integer property, though this one holds a valid number.
    // Reading Count as a string likewise gives an empty text and not its digits.
    EXPECT_FALSE(SetStringPropByName(target.get(), u"Count"_s, u"5"_s));
    EXPECT_EQ(GetStringPropByName(target.get(), u"Count"_s), QString());
    EXPECT_EQ(GetStringPropByName(target.get(), u"Missing"_s), QString());
    EXPECT_EQ(target->count, 0);
}

TEST_F(KivSysProps, ObjectsByNameCheckTheDeclaredAndTheValueClass)
{
    OwnedPtr<TPropOther> other(TPropOther::Create(nullptr));
    const ClassInfo *component = TComponent::classInfo();
    const ClassInfo *targetClass = TPropTarget::classInfo();

    // The given class is checked twice: the property's declared class must inherit from it, and so
    // must the value.
    EXPECT_TRUE(SetObjectPropByName(target.get(), u"Buddy"_s, buddy.get(), component));
    EXPECT_EQ(GetObjectPropByName(target.get(), u"Buddy"_s, component), buddy.get());
    // The declared class (TComponent) does not inherit from TPropTarget.
    EXPECT_EQ(GetObjectPropByName(target.get(), u"Buddy"_s, targetClass), nullptr);
    // The value is a TPropTarget here, so the refusal comes from the declared class alone.
    EXPECT_FALSE(SetObjectPropByName(target.get(), u"Buddy"_s, buddy.get(), targetClass));
    // The value must be of the given class and never nil.
    EXPECT_FALSE(
        SetObjectPropByName(target.get(), u"Buddy"_s, other.get(), TPropTarget::classInfo()));
    EXPECT_FALSE(SetObjectPropByName(target.get(), u"Buddy"_s, nullptr, component));
    EXPECT_EQ(target->buddy, buddy.get());
    EXPECT_FALSE(SetObjectPropByName(target.get(), u"Caption"_s, buddy.get(), component));
}

TEST_F(KivSysProps, MethodsByName)
{
    // A method value is a pair of code address and object, and two are equal when both parts
    // match.
    const TMethod clicked = MakeMethod<&TPropTarget::Clicked>(buddy.get());
    EXPECT_TRUE(SetMethodPropByName(target.get(), u"OnClick"_s, clicked.Code, clicked.Data));
    EXPECT_EQ(GetMethodPropByName(target.get(), u"OnClick"_s), clicked);
    // Takes the object before the code, the reverse of SetMethodPropByName, so the nullptr lands
    // in Data.
    EXPECT_TRUE(SetEventPropByName(target.get(), u"OnClick"_s, nullptr, clicked.Code));
    EXPECT_EQ(target->onClick.method().Data, nullptr);
    EXPECT_EQ(target->onClick.method().Code, clicked.Code);
    EXPECT_FALSE(SetMethodPropByName(target.get(), u"Caption"_s, clicked.Code, clicked.Data));
    // A property that is no event reads as an empty method.
    EXPECT_EQ(GetMethodPropByName(target.get(), u"Count"_s), TMethod());
}

TEST_F(KivSysProps, TextByName)
{
    struct Case
    {
        const char *name;
        QString property;
        QString text;
        bool written;
    };
    // Ordinal kinds take their number as text: 98 becomes the character b and 1 becomes paTop.
    // Caption takes 12x unchanged, as no number is expected there.
    const Case cases[] = {
        {"integer", u"Count"_s, u"17"_s, true},
        {"character code", u"Letter"_s, u"98"_s, true},
        {"enumeration ordinal", u"Align"_s, u"1"_s, true},
        {"64-bit", u"Big"_s, u"5000000000"_s, true},
        {"string as it is", u"Caption"_s, u"12x"_s, true},
        {"Boolean is refused", u"Visible"_s, u"1"_s, false},
        {"float is refused", u"Ratio"_s, u"1"_s, false},
        {"missing", u"Missing"_s, u"1"_s, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SetPropTextByName(target.get(), c.property, c.text), c.written);
    }
    EXPECT_EQ(target->count, 17);
    EXPECT_EQ(target->letter, 'b');
    EXPECT_EQ(target->align, paTop);
    EXPECT_EQ(target->big, 5000000000);
    EXPECT_EQ(target->caption, u"12x"_s);
    // A property of a fitting kind with unreadable text raises, whereas an unfit kind just answers
    // false.
    EXPECT_THROW(SetPropTextByName(target.get(), u"Count"_s, u"12x"_s), EConvertError);
    EXPECT_THROW(SetPropTextByName(target.get(), u"Big"_s, u"many"_s), EConvertError);
    // The failed conversion must leave the earlier value in place.
    EXPECT_EQ(target->count, 17);
}

} // namespace
} // namespace kiv
