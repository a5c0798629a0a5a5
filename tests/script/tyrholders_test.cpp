/*
 * Checks the tyr value holders: which field types each may write and be compared with, which texts
 * they raise outside that table, and what they answer once the object they hold is gone. One table
 * of holders drives the two broad tests, while the others take chosen values through a field and
 * back. The fixture appends a row before each test, so fields can be written at once; tests that
 * look at the data set's state post that row first.
 */
#include "platform/db/tdataset.h"
#include "tyfixture.h"

#include <set>

namespace kiv::tytest {
namespace {

// Counts the changes of the fields it watches.
class TChangeCounter : public TComponent
{
    KIV_CLASS(TChangeCounter, TComponent)

public:
    int changes = 0;
    // The sender is ignored, so a counter hooked to several fields would give their sum.
    void Changed(TField *) { ++changes; }

protected:
    using TComponent::TComponent;
};

// A data set with one field of every type the holders know, on one empty row being edited.
class TyrHolders : public TyTest
{
protected:
    void SetUp() override
    {
        TyTest::SetUp();
        // The field names double as the keys of the sets below, so a field renamed here must be
        // renamed in kAll and holderCases too.
        data = dataSet(
            {{u"S"_s, ftString}, {u"SI"_s, ftSmallint}, {u"I"_s, ftInteger}, {u"W"_s, ftWord},
                {u"B"_s, ftBoolean}, {u"F"_s, ftFloat}, {u"C"_s, ftCurrency}, {u"BCD"_s, ftBCD},
                {u"D"_s, ftDate}, {u"T"_s, ftTime}, {u"DT"_s, ftDateTime}, {u"L"_s, ftLargeint}});
        // Append leaves the row in an editing state, which is why most tests write without calling
        // Edit.
        data->Append();
    }

    TField *field(const QString &name) { return data->FieldByName(name); }

    TMemDataSet *data = nullptr;
};

// One row of the table. A field named in neither set is expected to raise, so a field type newly
// supported by a holder must be entered here or the test fails.
struct HolderCase
{
    // Must be the exact class name, since the expected exception texts are built from it.
    const char *name;
    // A factory rather than a holder, so that each test makes and frees its own.
    std::function<TYR *()> make;
    std::set<QString> assignable;
    std::set<QString> comparable;
};

// The fields the table test walks through; a field added to SetUp but not here is not tested at
// all.
const std::set<QString> kAll {u"S"_s, u"SI"_s, u"I"_s, u"W"_s, u"B"_s, u"F"_s, u"C"_s, u"BCD"_s,
    u"D"_s, u"T"_s, u"DT"_s, u"L"_s};

std::vector<HolderCase> holderCases()
{
    // Lets a date holder fill a date, a time or both, but no plain number field.
    const std::set<QString> dates {u"D"_s, u"T"_s, u"DT"_s};
    // Numbers and dates without L: a floating holder is refused by the large integer field.
    const std::set<QString> floats {
        u"SI"_s, u"I"_s, u"W"_s, u"F"_s, u"C"_s, u"BCD"_s, u"D"_s, u"T"_s, u"DT"_s};
    // Differs from the floats in two places: L is accepted and T is not, as a whole number of days
    // has no time part.
    const std::set<QString> integers {
        u"SI"_s, u"I"_s, u"W"_s, u"F"_s, u"C"_s, u"BCD"_s, u"D"_s, u"DT"_s, u"L"_s};
    // Everything except L, text and Boolean included.
    const std::set<QString> variants {
        u"S"_s, u"SI"_s, u"I"_s, u"W"_s, u"B"_s, u"F"_s, u"C"_s, u"BCD"_s, u"D"_s, u"T"_s, u"DT"_s};
    // tyrObject has no row, because what it can write depends on the object it holds; it has tests
    // of its own further down.
    return {
        {"tyrBoolean", [] { return tyrBoolean::Create(true); }, {u"B"_s}, {u"B"_s}},
        {"tyrChar", [] { return tyrChar::Create(QChar(u'x')); }, {}, {}},
        {"tyrClass", [] { return tyrClass::Create(TComponent::classInfo()); }, {}, {}},
        {"tyrPointer", [] { return tyrPointer::Create(); }, {}, {}},
        {"tyrDateTime", [] { return tyrDateTime::Create(45000.0); }, dates, dates},
        {"tyrFloat", [] { return tyrFloat::Create(12.0); }, floats, floats},
        {"tyrInteger", [] { return tyrInteger::Create(7); }, integers, integers},
        {"tyrInt64", [] { return tyrInt64::Create(9); }, integers, integers},
        {"tyrString", [] { return tyrString::Create(u"12"_s); }, {u"S"_s}, {u"S"_s}},
        {"tyrVariant", [] { return tyrVariant::Create(Variant(3)); }, variants, variants},
        {"tyrRef", [] { return tyrRef::Create(); }, {}, {}},
    };
}

// Tries 11 holders on 12 fields, 132 pairs, and checks both the accepted pairs and the exact text
// of the refused ones.
TEST_F(TyrHolders, EachHolderWritesAndComparesTheFieldTypesOfItsTable)
{
    for (const HolderCase &c : holderCases()) {
        const OwnedPtr<TYR> holder(c.make());
        for (const QString &name : kAll) {
            SCOPED_TRACE((QString::fromLatin1(c.name) + u" -> "_s + name).toStdString());
            TField *target = field(name);
            // Without this a value left by the previous holder would satisfy the IsNull check
            // below even if nothing had been written.
            target->Clear();
            if (c.assignable.contains(name)) {
                EXPECT_NO_THROW(holder->AssignToField(target));
                EXPECT_FALSE(target->IsNull());
            } else {
                try {
                    holder->AssignToField(target);
                    // Reached only when no exception came. The try block is used instead of
                    // EXPECT_THROW because the message has to be compared as well.
                    ADD_FAILURE() << "written";
                } catch (const Exception &e) {
                    EXPECT_EQ(e.message(),
                        u"Can Not Assign %1 To Field (%2)"_s.arg(
                            QString::fromLatin1(c.name), name));
                }
            }
            // In each row the two sets are equal, so a comparison that should pass meets a field
            // that has just been written.
            if (c.comparable.contains(name)) {
                // Only the absence of an exception matters here; the answer itself is checked by
                // the next test.
                EXPECT_NO_THROW(holder->IsEqualField(target));
            } else {
                try {
                    holder->IsEqualField(target);
                    ADD_FAILURE() << "compared";
                } catch (const Exception &e) {
                    EXPECT_EQ(e.message(),
                        u"%1 Is Not Equal Field (%2)"_s.arg(QString::fromLatin1(c.name), name));
                }
            }
        }
    }
}

// Takes a value through holder, field and text. The text is checked separately from the
// comparison, so a holder and a field that are wrong in the same way would still be noticed.
TEST_F(TyrHolders, WrittenValuesReadBackAndCompareEqual)
{
    struct Case
    {
        std::function<TYR *()> make;
        QString field;
        QString text;
    };
    // The integer 45000 counts days from 30.12.1899 and so reads as 15.03.2023 in a date field.
    // The value 1 << 40 does not fit in 32 bits, so any narrowing on the way would change its
    // text.
    const std::vector<Case> cases {
        {[] { return tyrBoolean::Create(true); }, u"B"_s, u"True"_s},
        {[] { return tyrFloat::Create(4); }, u"F"_s, u"4"_s},
        {[] { return tyrInteger::Create(45000); }, u"D"_s, u"15.03.2023"_s},
        {[] { return tyrInteger::Create(-7); }, u"I"_s, u"-7"_s},
        {[] { return tyrInteger::Create(7); }, u"L"_s, u"7"_s},
        {[] { return tyrInt64::Create(std::int64_t(1) << 40); }, u"L"_s, u"1099511627776"_s},
        {[] { return tyrString::Create(u"слово"_s); }, u"S"_s, u"слово"_s},
        {[] { return tyrVariant::Create(Variant(u"в"_s)); }, u"S"_s, u"в"_s},
        {[] { return tyrVariant::Create(Variant(5)); }, u"SI"_s, u"5"_s},
        {[] { return tyrDateTime::Create(45000); }, u"D"_s, u"15.03.2023"_s},
    };
    for (const Case &c : cases) {
        const OwnedPtr<TYR> holder(c.make());
        SCOPED_TRACE((holder->ClassName() + u" -> "_s + c.field).toStdString());
        holder->AssignToField(field(c.field));
        EXPECT_EQ(field(c.field)->AsString(), c.text);
        EXPECT_TRUE(holder->IsEqualField(field(c.field)));
        // The same comparison through the general entry, which gets the field as an object and has
        // to find out that it is one.
        EXPECT_TRUE(holder->IsEqual(field(c.field)));
    }
}

TEST_F(TyrHolders, AnIntegerComparesWithALargeIntegerFieldAs64Bits)
{
    // The value is 4294967303, whose low 32 bits are exactly 7. Cut to 32 bits it would look equal
    // to the holder's 7.
    field(u"L"_s)->SetAsLargeInt((std::int64_t(1) << 32) + 7);
    const OwnedPtr<TYR> seven(tyrInteger::Create(7));
    EXPECT_FALSE(seven->IsEqualField(field(u"L"_s)));
    field(u"L"_s)->SetAsLargeInt(7);
    EXPECT_TRUE(seven->IsEqualField(field(u"L"_s)));
}

// The message texts start with the holder's class name, so they are compared whole for each row of
// the table.
TEST_F(TyrHolders, ConversionsOutsideTheTableRaiseTheBaseTexts)
{
    for (const HolderCase &c : holderCases()) {
        const OwnedPtr<TYR> holder(c.make());
        const QString name = QString::fromLatin1(c.name);
        SCOPED_TRACE((name).toStdString());
        // These holders can give a number, or at least try to: tyrString depends on its text, as
        // the end of the test shows. The rest must refuse both AsFloat and AsVariant.
        const bool hasFloat = name == u"tyrDateTime"_s || name == u"tyrFloat"_s
            || name == u"tyrInteger"_s || name == u"tyrInt64"_s || name == u"tyrString"_s
            || name == u"tyrVariant"_s;
        if (!hasFloat) {
            try {
                holder->AsFloat();
                ADD_FAILURE();
            } catch (const Exception &e) {
                EXPECT_EQ(e.message(), name + u" Is Not Float"_s);
            }
            try {
                holder->AsVariant();
                ADD_FAILURE();
            } catch (const Exception &e) {
                EXPECT_EQ(e.message(), name + u" Is Not Variant"_s);
            }
        }
        // Here each holder must refuse, the numeric ones too, and the text names the class of the
        // object it was given.
        try {
            holder->IsEqual(owner());
            ADD_FAILURE();
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), name + u" Is Not Equal TComponent"_s);
        }
    }
    const OwnedPtr<TYR> text(tyrString::Create(u"abc"_s));
    // Text that is no number raises from the conversion itself, so only the exception type is
    // checked.
    EXPECT_THROW(text->AsFloat(), Exception);
    const OwnedPtr<TYR> number(tyrString::Create(u"12"_s));
    EXPECT_EQ(number->AsFloat(), 12);
}

// Writing an equal value must not open an edit or fire OnChange, or merely running a script would
// mark unchanged records as modified.
TEST_F(TyrHolders, AnEqualValueIsWrittenNowhere)
{
    data->Post();
    field(u"I"_s)->OnChange.clear();
    data->Edit();
    field(u"I"_s)->SetAsInteger(5);
    data->Post();
    // Hooked up only after 5 is stored and posted, so the count starts at 0 and covers the
    // holders' writes alone.
    TChangeCounter *counter = TChangeCounter::Create(owner());
    field(u"I"_s)->OnChange = MakeMethod<&TChangeCounter::Changed>(counter);

    const OwnedPtr<TYR> five(tyrInteger::Create(5));
    five->AssignToField(field(u"I"_s));
    EXPECT_EQ(counter->changes, 0);
    // Still browsing: the comparison came before any switch to edit mode.
    EXPECT_EQ(data->State(), dsBrowse);

    const OwnedPtr<TYR> six(tyrInteger::Create(6));
    // A different value is written from browse state with no Edit call here, and one write must
    // give exactly one change.
    six->AssignToField(field(u"I"_s));
    EXPECT_EQ(counter->changes, 1);
    EXPECT_EQ(field(u"I"_s)->AsInteger(), 6);
}

// Goes the other way round: the field is asked to take the holder, and must reach the same result
// as the holder writing the field.
TEST_F(TyrHolders, AFieldAssignedFromAHolderEntersEditModeAndTakesTheValue)
{
    data->Post();
    ASSERT_EQ(data->State(), dsBrowse);
    const OwnedPtr<TYR> holder(tyrString::Create(u"значение"_s));
    field(u"S"_s)->Assign(holder.get());
    EXPECT_EQ(data->State(), dsEdit);
    EXPECT_EQ(field(u"S"_s)->AsString(), u"значение"_s);
    // A holder of another kind still raises through Assign.
    const OwnedPtr<TYR> text(tyrString::Create(u"x"_s));
    EXPECT_THROW(field(u"I"_s)->Assign(text.get()), Exception);
}

// An object holder passes a read on to the field or holder it refers to. It does not own that
// object, so it has to notice when the object is freed.
TEST_F(TyrHolders, AnObjectHolderReadsHoldersAndFieldsAndNilOnceItsObjectIsFreed)
{
    field(u"F"_s)->SetAsFloat(1.5);
    const OwnedPtr<tyrObject> ofField(tyrObject::Create(static_cast<TObject *>(field(u"F"_s))));
    EXPECT_EQ(ofField->AsFloat(), 1.5);
    EXPECT_EQ(ofField->AsVariant().toDouble(), 1.5);

    OwnedPtr<TYR> inner(tyrFloat::Create(4));
    const OwnedPtr<tyrObject> ofHolder(tyrObject::Create(static_cast<TObject *>(inner.get())));
    EXPECT_EQ(ofHolder->AsFloat(), 4);
    // Frees the held object while ofHolder still points to it; Value must then answer nil and not
    // a stale pointer.
    inner.reset();
    EXPECT_EQ(ofHolder->Value(), nullptr);
    // With nil there is nobody to pass the read to, so the ordinary refusal text is raised.
    try {
        ofHolder->AsFloat();
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), u"tyrObject Is Not Float"_s);
    }

    TComponent *component = TComponent::Create(owner());
    const OwnedPtr<tyrObject> ofComponent(tyrObject::Create(static_cast<TObject *>(component)));
    EXPECT_EQ(ofComponent->Value(), component);
    component->Free();
    EXPECT_EQ(ofComponent->Value(), nullptr);
}

TEST_F(TyrHolders, AnObjectHolderWritesNilOrAPersistentObject)
{
    field(u"S"_s)->SetAsString(u"old"_s);
    // Nil clears a field that is not required.
    const OwnedPtr<TYR> nil(tyrObject::Create(nullptr));
    // Nil counts as an empty value here, not as a refusal, so no exception is expected.
    nil->AssignToField(field(u"S"_s));
    EXPECT_TRUE(field(u"S"_s)->IsNull());
    // A required field keeps its value.
    field(u"S"_s)->SetAsString(u"kept"_s);
    field(u"S"_s)->SetRequired(true);
    // The write is skipped without an exception, so a caller learns nothing of it except by
    // reading the field.
    nil->AssignToField(field(u"S"_s));
    EXPECT_EQ(field(u"S"_s)->AsString(), u"kept"_s);
    field(u"S"_s)->SetRequired(false);

    // Another field and a holder are assigned by the field.
    field(u"I"_s)->SetAsInteger(31);
    const OwnedPtr<TYR> ofField(tyrObject::Create(static_cast<TObject *>(field(u"I"_s))));
    // An integer field is the source and a float field the target, so 31 is converted on the way.
    ofField->AssignToField(field(u"F"_s));
    EXPECT_EQ(field(u"F"_s)->AsFloat(), 31);
    OwnedPtr<TYR> inner(tyrString::Create(u"из держателя"_s));
    const OwnedPtr<TYR> ofHolder(tyrObject::Create(static_cast<TObject *>(inner.get())));
    ofHolder->AssignToField(field(u"S"_s));
    EXPECT_EQ(field(u"S"_s)->AsString(), u"из держателя"_s);

    // An object that is not persistent is refused.
    const OwnedPtr<TYA> array(args());
    const OwnedPtr<TYR> ofArray(tyrObject::Create(static_cast<TObject *>(array.get())));
    try {
        ofArray->AssignToField(field(u"S"_s));
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), u"Can Not Assign tyrObject To Field (S)"_s);
    }
}

TEST_F(TyrHolders, ValueIsPublishedReadOnlyWhereTheTableSaysSo)
{
    struct Case
    {
        const ClassInfo *cls;
        bool writable;
    };
    // Four of the twelve are writable: pointer, date and time, float and string. Each class must
    // publish Value, even where it is read-only.
    for (const Case &c : std::initializer_list<Case> {{tyrBoolean::classInfo(), false},
             {tyrChar::classInfo(), false}, {tyrClass::classInfo(), false},
             {tyrPointer::classInfo(), true}, {tyrDateTime::classInfo(), true},
             {tyrFloat::classInfo(), true}, {tyrInteger::classInfo(), false},
             {tyrInt64::classInfo(), false}, {tyrString::classInfo(), true},
             {tyrVariant::classInfo(), false}, {tyrObject::classInfo(), false},
             {tyrRef::classInfo(), false}}) {
        SCOPED_TRACE((c.cls->name()).toStdString());
        const PropInfo *value = GetPropInfo(c.cls, u"Value"_s);
        // ASSERT and not EXPECT, because value is dereferenced next.
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->isWritable(), c.writable);
    }
}

} // namespace
} // namespace kiv::tytest
