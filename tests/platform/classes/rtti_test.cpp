/*
 * Tests property access by name: listing properties, reading and writing values of different
 * kinds, default and stored rules, events, and text forms of enumerations and sets. GetPropInfo
 * finds a PropInfo by name, and the typed getters and setters work through it or directly through
 * the name, which may be a dotted path. The fixture supplies a fresh TRttiLeaf, whose three class
 * levels let the tests see inherited and redeclared properties. Failures are told apart by
 * exception type, so the tests name the exact class they expect.
 */
#include "platform/classes/classregistry.h"
#include "platform/classes/rtti.h"
#include "platform/core/exceptions.h"
#include "platform/core/varianttesting.h"
#include "rttifixture.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace kiv {
using namespace Qt::StringLiterals;
using namespace rttifixture;
namespace {

// Collects the names in the order GetPropInfos lists them, so that a comparison checks order as
// well as content.
QStringList propertyNames(const ClassInfo *cls)
{
    QStringList names;
    for (const PropInfo *prop : GetPropInfos(cls))
        names.append(prop->name());
    return names;
}

class Rtti : public ::testing::Test
{
protected:
    OwnedPtr<TRttiLeaf> m_leaf {TRttiLeaf::Create(nullptr)};
    // Initialised from m_leaf, so it must stay declared after it.
    TObject *m_object = m_leaf.get();
};

TEST_F(Rtti, propertiesComeAncestorsFirstInDeclarationOrder)
{
    const QStringList base {
        u"Name"_s, u"Tag"_s, u"Count"_s, u"Visible"_s, u"Caption"_s, u"Align"_s};
    // Visible is missing here although TRttiMiddle redeclares it: a redeclared property keeps its
    // inherited place instead of being listed twice.
    const QStringList middle {u"Ratio"_s, u"Letter"_s, u"Code"_s, u"Small"_s, u"Big"_s, u"Huge"_s,
        u"Styles"_s, u"Font"_s, u"Buddy"_s, u"Value"_s, u"OnClick"_s, u"OnKey"_s, u"Area"_s};
    EXPECT_EQ(propertyNames(TRttiBase::classInfo()), base);
    EXPECT_EQ(propertyNames(TRttiMiddle::classInfo()), base + middle);
    const QStringList leaf {u"Comment"_s, u"Level"_s, u"Data"_s, u"Amount"_s, u"Stamp"_s};
    EXPECT_EQ(propertyNames(TRttiLeaf::classInfo()), base + middle + leaf);

    const auto &props = GetPropInfos(TRttiLeaf::classInfo());
    // A property's index is its position in the full list of the class, counted from the ancestors
    // down.
    for (size_t i = 0; i < props.size(); ++i)
        EXPECT_EQ(props[i]->index(), int(i)) << props[i]->name().toStdString();
    // Visible still stands at position 3 from TRttiBase, but its description is now the one from
    // TRttiMiddle.
    EXPECT_EQ(GetPropInfo(m_object, u"visible"_s)->declaringClass(), TRttiMiddle::classInfo());
    EXPECT_EQ(GetPropInfo(m_object, u"CAPTION"_s)->declaringClass(), TRttiBase::classInfo());
    EXPECT_EQ(GetPropInfo(m_object, u"Name"_s)->declaringClass(), TComponent::classInfo());
}

TEST_F(Rtti, everyKindRoundTripsByName)
{
    OwnedPtr<TRttiBase> buddy(TRttiBase::Create(nullptr));
    // Kept outside the table so that the reference count can be checked after the rows have run.
    auto holder = MakeShared<TValueHolder>(7);
    struct Row
    {
        const char *name;
        TTypeKind kind;
        QString typeName;
        // Writing and checking are separate steps, so a check reads the value back through the
        // getters and does not trust the writer.
        std::function<void(TObject *)> write;
        std::function<void(TObject *)> check;
    };
    const Row rows[] = {
        {"Count", tkInteger, u"Integer"_s, [](TObject *o) { SetOrdProp(o, u"count"_s, 42); },
            [](TObject *o) { EXPECT_EQ(GetOrdProp(o, u"Count"_s), 42); }},
        {"Visible", tkBool, u"Boolean"_s,
            [](TObject *o) { SetEnumProp(o, u"Visible"_s, u"TRUE"_s); },
            [](TObject *o) {
                // A Boolean behaves as an enumeration of two: the text TRUE is matched without
                // case, stored as 1 and read back as True.
                EXPECT_EQ(GetOrdProp(o, u"Visible"_s), 1);
                EXPECT_EQ(GetEnumProp(o, u"Visible"_s), u"True"_s);
            }},
        {"Caption", tkUString, u"string"_s,
            [](TObject *o) { SetStrProp(o, u"Caption"_s, u"Привет, 'мир'"_s); },
            [](TObject *o) { EXPECT_EQ(GetStrProp(o, u"Caption"_s), u"Привет, 'мир'"_s); }},
        {"Align", tkEnumeration, u"TProbeAlign"_s,
            [](TObject *o) { SetEnumProp(o, u"Align"_s, u"PACLIENT"_s); },
            [](TObject *o) {
                EXPECT_EQ(GetEnumProp(o, u"Align"_s), u"paClient"_s);
                // The text was PACLIENT; it is stored as ordinal 3 and read back in its declared
                // spelling.
                EXPECT_EQ(GetOrdProp(o, u"Align"_s), 3);
            }},
        {"Ratio", tkFloat, u"Double"_s, [](TObject *o) { SetFloatProp(o, u"Ratio"_s, -2.5e-7); },
            [](TObject *o) { EXPECT_EQ(GetFloatProp(o, u"Ratio"_s), -2.5e-7); }},
        {"Letter", tkWChar, u"WideChar"_s, [](TObject *o) { SetOrdProp(o, u"Letter"_s, u'Ж'); },
            [](TObject *o) { EXPECT_EQ(GetOrdProp(o, u"Letter"_s), u'Ж'); }},
        {"Code", tkChar, u"AnsiChar"_s, [](TObject *o) { SetOrdProp(o, u"Code"_s, 200); },
            [](TObject *o) { EXPECT_EQ(GetOrdProp(o, u"Code"_s), 200); }},
        {"Small", tkInteger, u"Byte"_s, [](TObject *o) { SetOrdProp(o, u"Small"_s, 255); },
            [](TObject *o) { EXPECT_EQ(GetOrdProp(o, u"Small"_s), 255); }},
        {"Big", tkInt64, u"Int64"_s,
            [](TObject *o) { SetInt64Prop(o, u"Big"_s, -1'000'000'000'000'000); },
            [](TObject *o) { EXPECT_EQ(GetInt64Prop(o, u"Big"_s), -1'000'000'000'000'000); }},
        {"Huge", tkQWord, u"UInt64"_s, [](TObject *o) { SetInt64Prop(o, u"Huge"_s, -1); },
            [](TObject *o) {
                // The setter takes a signed number. Its -1 has the same 64 bits as the largest
                // unsigned value, so nothing is lost on the way.
                EXPECT_EQ(std::uint64_t(GetInt64Prop(o, u"Huge"_s)),
                    std::numeric_limits<std::uint64_t>::max());
            }},
        {"Styles", tkSet, u"TProbeStyles"_s,
            [](TObject *o) { SetSetProp(o, u"Styles"_s, u"[ psUnderline, PSBOLD ]"_s); },
            [](TObject *o) {
                EXPECT_EQ(GetSetProp(o, u"Styles"_s), u"[psBold,psUnderline]"_s);
                // psBold is bit 0 and psUnderline bit 2, so the set is 1 + 4 = 5. The text form
                // follows declaration order, not the order that was written.
                EXPECT_EQ(GetOrdProp(o, u"Styles"_s), 5);
            }},
        {"Font", tkClass, u"TProbeFont"_s,
            [](TObject *o) {
                // This font dies at the end of the lambda, so the property must copy its contents
                // and not keep the pointer.
                OwnedPtr<TProbeFont> font(TProbeFont::Create());
                font->SetSize(14);
                SetObjectProp(o, u"Font"_s, font.get());
                // A dotted path first reads the Font object and then sets Style on it.
                SetSetProp(o, u"Font.Style"_s, u"[psItalic]"_s);
            },
            [](TObject *o) {
                EXPECT_EQ(GetOrdProp(o, u"Font.Size"_s), 14);
                EXPECT_EQ(GetSetProp(o, u"font.style"_s), u"[psItalic]"_s);
                EXPECT_EQ(GetObjectProp(o, u"Font"_s), static_cast<TRttiMiddle *>(o)->Font());
            }},
        {"Buddy", tkClass, u"TRttiBase"_s,
            [&](TObject *o) { SetObjectProp(o, u"Buddy"_s, buddy.get()); },
            [&](TObject *o) { EXPECT_EQ(GetObjectProp(o, u"Buddy"_s), buddy.get()); }},
        {"Value", tkInterface, u"IProbeValue"_s,
            [&](TObject *o) {
                // The cast keeps the shared ownership, so the property holds a count of its own on
                // holder.
                SetInterfaceProp(o, u"Value"_s, std::static_pointer_cast<IInterface>(holder));
            },
            [&](TObject *o) {
                IInterfacePtr value = GetInterfaceProp(o, u"Value"_s);
                void *probe = nullptr;
                // The property yields a plain IInterface, so the specific interface has to be
                // asked for before value can be called.
                ASSERT_EQ(value->QueryInterface(IProbeValue::iid(), &probe), S_OK);
                EXPECT_EQ(static_cast<IProbeValue *>(probe)->value(), 7);
            }},
        {"OnClick", tkMethod, u"TNotifyEvent"_s,
            [](TObject *o) {
                SetMethodProp(o, u"OnClick"_s,
                    MakeMethod<&TRttiLeaf::LeafClick>(static_cast<TRttiLeaf *>(o)));
            },
            [](TObject *o) {
                // Methods are equal when they refer to the same code and the same receiver.
                EXPECT_EQ(GetMethodProp(o, u"OnClick"_s),
                    MakeMethod<&TRttiLeaf::LeafClick>(static_cast<TRttiLeaf *>(o)));
            }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const PropInfo *prop = GetPropInfo(m_object, QString::fromLatin1(r.name));
        // Stops the test here, because the lines below dereference prop.
        ASSERT_NE(prop, nullptr);
        EXPECT_EQ(prop->kind(), r.kind);
        EXPECT_EQ(prop->typeInfo()->name(), r.typeName);
        EXPECT_TRUE(prop->isReadable());
        EXPECT_TRUE(prop->isWritable());
        r.write(m_object);
        r.check(m_object);
    }
    // One count for holder and one for the Value property; the pointer fetched in the check has
    // already been released.
    EXPECT_EQ(holder.use_count(), 2);
}

TEST_F(Rtti, wrongAccessesRaise)
{
    OwnedPtr<TProbeFont> font(TProbeFont::Create());
    struct Row
    {
        const char *name;
        std::function<void()> access;
    };
    // Buddy is nil on a fresh leaf, so the path Buddy.Count has nothing to continue on. The number
    // 12345 is refused for a class property because it would otherwise be taken for an object
    // address. Area can be read but not written.
    const Row rows[] = {
        {"unknown name", [&] { GetOrdProp(m_object, u"Missing"_s); }},
        {"unknown step", [&] { GetOrdProp(m_object, u"Font.Missing"_s); }},
        {"path through a non-object", [&] { GetOrdProp(m_object, u"Count.Size"_s); }},
        {"path through nil", [&] { GetOrdProp(m_object, u"Buddy.Count"_s); }},
        {"string of an integer", [&] { GetStrProp(m_object, u"Count"_s); }},
        {"float of a string", [&] { SetFloatProp(m_object, u"Caption"_s, 1); }},
        {"number into an object", [&] { SetOrdProp(m_object, u"Buddy"_s, 12345); }},
        {"read-only", [&] { SetOrdProp(m_object, u"Area"_s, 1); }},
        {"object of a foreign class", [&] { SetObjectProp(m_object, u"Buddy"_s, font.get()); }},
        {"interface not supported",
            [&] { SetInterfaceProp(m_object, u"Value"_s, MakeShared<TInterfacedObject>()); }},
        {"set text of an enumeration", [&] { SetSetProp(m_object, u"Align"_s, u"[]"_s); }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_THROW(r.access(), EPropertyError);
    }
    EXPECT_EQ(messageOf<EPropertyError>([&] { GetOrdProp(m_object, u"Missing"_s); }),
        u"Свойство Missing не существует"_s);
    // The property exists and has the right kind; it is the member name that is unknown, hence a
    // different exception.
    EXPECT_THROW(SetEnumProp(m_object, u"Align"_s, u"paMiddle"_s), EPropertyConvertError);
    // One unknown member rejects the whole text, although psBold is valid.
    EXPECT_THROW(SetSetProp(m_object, u"Styles"_s, u"[psBold,psStrike]"_s), EPropertyConvertError);
    // Align has ordinals 0 to 3, so 4 is the first one outside.
    EXPECT_THROW(SetOrdProp(m_object, u"Align"_s, 4), ERangeError);
    // Three styles occupy bits 0 to 2, so 7 is the largest set and 8 would need a fourth member.
    EXPECT_THROW(SetOrdProp(m_object, u"Styles"_s, 8), ERangeError);
    // The refused writes left the initial value in place.
    EXPECT_EQ(GetEnumProp(m_object, u"Align"_s), u"paNone"_s);
}

TEST_F(Rtti, numbersFromTextMustBeDecimal)
{
    // On an integer property the enumeration setter reads the text as a number; a leading blank is
    // accepted.
    SetEnumProp(m_object, u"Count"_s, u" 12"_s);
    EXPECT_EQ(GetOrdProp(m_object, u"Count"_s), 12);
    // Trailing characters make the text invalid, so 12x is not cut down to 12.
    EXPECT_THROW(SetEnumProp(m_object, u"Count"_s, u"12x"_s), EConvertError);
    // The earlier 12 survives the failed write and is returned as digits, since the type has no
    // names.
    EXPECT_EQ(GetEnumProp(m_object, u"Count"_s), u"12"_s);
}

TEST_F(Rtti, assignBetweenStrangersNamesBothClasses)
{
    OwnedPtr<TProbeFont> font(TProbeFont::Create());
    // The message names the source class first and the target class second.
    EXPECT_EQ(messageOf<EConvertError>([&] { font->Assign(m_leaf.get()); }),
        u"Нельзя присвоить TRttiLeaf объекту класса TProbeFont"_s);
    // A nil source is an error too and does not reset the target.
    EXPECT_THROW(font->Assign(nullptr), EConvertError);
    OwnedPtr<TProbeFont> other(TProbeFont::Create());
    other->SetSize(20);
    SetObjectProp(m_object, u"Font"_s, other.get());
    EXPECT_EQ(m_leaf->Font()->Size(), 20);
    // Size 20 arrived, but the leaf still has its own font: setting the property copied the
    // contents.
    EXPECT_NE(m_leaf->Font(), other.get());
}

TEST_F(Rtti, propertyOfOneClassRefusesAnInstanceOfAnother)
{
    OwnedPtr<TRttiBase> base(TRttiBase::Create(nullptr));
    const PropInfo *ratio = GetPropInfo(m_object, u"Ratio"_s);
    // Ratio is declared below TRttiBase, so this instance has no such member. The access is
    // refused before a value is read from the wrong kind of object.
    EXPECT_THROW(GetFloatProp(base.get(), ratio), EInvalidCast);
}

TEST_F(Rtti, storedAndDefaultDecideWhatIsWritten)
{
    struct Row
    {
        const char *name;
        std::function<void(TObject *)> state;
        // Tells whether the property counts as stored in this state; atDefault tells separately
        // whether its value equals the default. The two vary independently, as the Comment and
        // Level rows show.
        bool stored;
        bool atDefault;
    };
    // Letter has no declared default, so it does not count as being at default even when
    // untouched. Level becomes stored once it is set to 2. Visible set to 1 differs from the
    // default because TRttiMiddle changed that default to 0. Nil objects, interfaces and events
    // count as default.
    const Row rows[] = {
        {"Count", [](TObject *) {}, true, true},
        {"Count", [](TObject *o) { SetOrdProp(o, u"Count"_s, 3); }, true, false},
        {"Visible", [](TObject *) {}, true, true},
        {"Visible", [](TObject *o) { SetOrdProp(o, u"Visible"_s, 1); }, true, false},
        {"Align", [](TObject *o) { SetEnumProp(o, u"Align"_s, u"paNone"_s); }, true, true},
        {"Caption", [](TObject *) {}, true, true},
        {"Caption", [](TObject *o) { SetStrProp(o, u"Caption"_s, u"x"_s); }, true, false},
        {"Ratio", [](TObject *) {}, true, true},
        {"Letter", [](TObject *) {}, true, false},
        {"Comment", [](TObject *) {}, false, true},
        {"Level", [](TObject *) {}, false, false},
        {"Level", [](TObject *o) { SetOrdProp(o, u"Level"_s, 2); }, true, false},
        {"OnClick", [](TObject *) {}, true, true},
        {"Buddy", [](TObject *) {}, true, true},
        {"Value", [](TObject *) {}, true, true},
        {"Name", [](TObject *) {}, false, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        // A new object for each row, so that a state set by one row cannot influence the next.
        OwnedPtr<TRttiLeaf> leaf(TRttiLeaf::Create(nullptr));
        r.state(leaf.get());
        const PropInfo *prop = GetPropInfo(leaf.get(), QString::fromLatin1(r.name));
        EXPECT_EQ(IsStoredProp(leaf.get(), prop), r.stored);
        EXPECT_EQ(IsDefaultPropValue(leaf.get(), prop), r.atDefault);
    }
    // The redeclared Visible has default 0, while the description in TRttiBase keeps its own 1.
    // The default therefore depends on the class that was asked.
    EXPECT_EQ(GetPropInfo(m_object, u"Visible"_s)->defaultValue(), 0);
    EXPECT_EQ(GetPropInfo(TRttiBase::classInfo(), u"Visible"_s)->defaultValue(), 1);
    // An absent default is not the same as a default of 0.
    EXPECT_FALSE(GetPropInfo(m_object, u"Letter"_s)->defaultValue().has_value());
}

TEST_F(Rtti, eventPropertyKeepsCodeAndReceiverApart)
{
    OwnedPtr<TRttiLeaf> receiver(TRttiLeaf::Create(nullptr));
    // The receiver is a different object from the one that owns the event, so the test can tell
    // them apart.
    const TMethod native = MakeMethod<&TRttiMiddle::ButtonClick>(receiver.get());
    SetMethodProp(m_object, u"OnClick"_s, native);
    const TMethod stored = GetMethodProp(m_object, u"OnClick"_s);
    EXPECT_EQ(stored.Code, MethodInfo::of<&TRttiMiddle::ButtonClick>());
    // Data is an untyped pointer, so the expected address goes through TObject to name the same
    // part of the object.
    EXPECT_EQ(stored.Data, static_cast<TObject *>(receiver.get()));
    m_leaf->SetName(u"Sender1"_s);
    m_leaf->OnClick(m_leaf.get());
    // The call ran on receiver, while the leaf that fired the event arrived as Sender.
    EXPECT_EQ(receiver->log, QStringList {u"ButtonClick from Sender1"_s});

    // A handler-name holder: code without a receiver; it never fires.
    static const char holder[] = "OkBtnClick";
    // The property keeps this pointer itself, as the address check below shows, so the text needs
    // static storage.
    SetMethodProp(m_object, u"OnClick"_s, TMethod {holder, nullptr});
    const TMethod pending = GetMethodProp(m_object, u"OnClick"_s);
    // Such a method counts as assigned even though it has no receiver.
    EXPECT_TRUE(pending.isAssigned());
    EXPECT_EQ(pending.Code, static_cast<const void *>(holder));
    EXPECT_EQ(pending.Data, nullptr);
    m_leaf->OnClick(m_leaf.get());
    // Still the one entry from before: firing the event with a pending name called nothing.
    EXPECT_EQ(receiver->log.size(), 1);

    // Whether a method is assigned depends on its code pointer alone; the receiver is kept and
    // read back even so.
    SetMethodProp(m_object, u"OnClick"_s, TMethod {nullptr, receiver.get()});
    EXPECT_FALSE(GetMethodProp(m_object, u"OnClick"_s).isAssigned());
    EXPECT_NE(GetMethodProp(m_object, u"OnClick"_s).Data, nullptr);
    // With both halves empty, the event is back at its default.
    SetMethodProp(m_object, u"OnClick"_s, TMethod {});
    EXPECT_TRUE(IsDefaultPropValue(m_object, GetPropInfo(m_object, u"OnClick"_s)));
}

TEST_F(Rtti, varParametersPassBothWays)
{
    OwnedPtr<TRttiLeaf> receiver(TRttiLeaf::Create(nullptr));
    m_leaf->OnKey = MakeMethod<&TRttiMiddle::KeyDown>(receiver.get());
    quint16 key = 13;
    // The key goes by reference: the handler sees 13 and sets it to 0 for the caller. The 5 in the
    // log is the set's bit value, 1 for psBold plus 4 for psUnderline.
    m_leaf->OnKey(m_leaf.get(), key, TProbeStyles {psBold, psUnderline});
    EXPECT_EQ(key, 0);
    EXPECT_EQ(receiver->log, QStringList {u"KeyDown 13 5"_s});

    // A method of another signature under the event is refused, not called.
    m_leaf->OnKey = TProbeKeyEvent(MakeMethod<&TRttiMiddle::ButtonClick>(receiver.get()));
    // Storing the mismatched method is accepted, and the signature is checked when the event
    // fires. ButtonClick takes one parameter, the event passes three.
    EXPECT_THROW(m_leaf->OnKey(m_leaf.get(), key, {}), EInvalidCast);
}

TEST_F(Rtti, eventTypesDescribeTheirSignature)
{
    const TypeInfo *type = GetPropInfo(m_object, u"OnKey"_s)->typeInfo();
    EXPECT_EQ(type->name(), u"TProbeKeyEvent"_s);
    EXPECT_EQ(type->methodKind(), mkProcedure);
    // Stops the test when the count differs, because the loop below indexes three parameters.
    ASSERT_EQ(type->params().size(), 3u);
    const QStringList names {u"Sender"_s, u"Key"_s, u"Shift"_s};
    const QStringList types {u"TObject"_s, u"Word"_s, u"TProbeStyles"_s};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(type->params()[i].name, names[qsizetype(i)]);
        EXPECT_EQ(type->params()[i].type->name(), types[qsizetype(i)]);
    }
    // Key is the parameter passed by reference, and its flag matches the write-back tested above.
    EXPECT_EQ(type->params()[1].flags, TParamFlags {pfVar});
    EXPECT_TRUE(type->params()[0].flags.isEmpty());
    EXPECT_EQ(TNotifyEvent::typeInfo()->params().at(0).name, u"Sender"_s);
}

TEST(RttiEnumerations, namesAndOrdinalsBothWays)
{
    // The null pointer carries nothing but its type, which selects the right overload.
    const TypeInfo *align = typeInfoOf(static_cast<TProbeAlign *>(nullptr));
    const TypeInfo *boolean = TypeInfoOf<bool>();
    struct Row
    {
        const char *name;
        const TypeInfo *type;
        QString member;
        int ordinal;
    };
    const Row rows[] = {
        {"first", align, u"paNone"_s, 0},
        {"last", align, u"paClient"_s, 3},
        {"mixed case", align, u"PaBottom"_s, 2},
        {"unknown", align, u"paMiddle"_s, -1},
        {"false", boolean, u"false"_s, 0},
        {"true", boolean, u"True"_s, 1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(GetEnumValue(r.type, r.member), r.ordinal);
        // An unknown member has no ordinal to convert back, so the reverse check is skipped.
        if (r.ordinal >= 0) {
            // Compared in lower case because the rows spell members loosely, while GetEnumName
            // returns the declared spelling, such as paBottom for PaBottom.
            EXPECT_EQ(GetEnumName(r.type, r.ordinal).toLower(), r.member.toLower());
        }
    }
    // An ordinal past the last member gives an empty name and no exception.
    EXPECT_EQ(GetEnumName(align, 4), QString());
    EXPECT_EQ(align->maxValue(), 3);
    EXPECT_EQ(boolean->kind(), tkBool);
}

TEST(RttiEnumerations, setTextRoundTrips)
{
    const TypeInfo *styles = typeInfoOf(static_cast<TProbeStyles *>(nullptr));
    struct Row
    {
        const char *name;
        QString text;
        // One bit for each member in declaration order: psBold 1, psItalic 2, psUnderline 4. Bold
        // with italic is therefore 3.
        std::uint64_t bits;
        QString canonical;
    };
    const Row rows[] = {
        {"empty", u"[]"_s, 0, u"[]"_s},
        {"blank", u"  "_s, 0, u"[]"_s},
        {"one", u"[psItalic]"_s, 2, u"[psItalic]"_s},
        {"reordered", u"[psUnderline,psBold]"_s, 5, u"[psBold,psUnderline]"_s},
        {"mixed case and blanks", u"[ PSBOLD , psitalic ]"_s, 3, u"[psBold,psItalic]"_s},
        {"no brackets", u"psBold psUnderline"_s, 5, u"[psBold,psUnderline]"_s},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(StringToSet(styles, r.text), r.bits);
        // The text is rebuilt from the bits, so order, case, blanks and missing brackets in the
        // input do not survive.
        EXPECT_EQ(SetToString(styles, r.bits), r.canonical);
    }
    // The last argument leaves out the brackets; 3 is psBold plus psItalic.
    EXPECT_EQ(SetToString(styles, 3, false), u"psBold,psItalic"_s);
    // Malformed text is refused as a whole and not read as psBold alone.
    EXPECT_THROW(StringToSet(styles, u"[psBold,]x"_s), EPropertyConvertError);
}

} // namespace
} // namespace kiv
