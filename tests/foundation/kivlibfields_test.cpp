/*
 * Checks the field and data set helpers against in-memory data sets: writes that skip an equal
 * value, reads that accept a null field pointer, edit states, reopening, texts and date keys, and
 * fields, components and SQL parameters found by tag. The fixture gives each test one posted row
 * with six typed fields, and a counter hooked to their OnChange shows whether a write really
 * reached the field. Most tests are tables run in a loop. In some of them a row starts from what
 * the row before it left, so the order of the rows matters there.
 */
#include "dbfixture.h"
#include "foundation/kivlib.h"
#include "foundation/kivlibmore.h"
#include "platform/classes/classbuilder.h"
#include "platform/classes/event.h"
#include "platform/core/constarg.h"
#include "platform/core/exceptions.h"
#include "platform/core/formatsettings.h"
#include "platform/core/varianttesting.h"
#include "platform/db/sqlparamparser.h"
#include "platform/db/tdatetimefield.h"
#include "platform/db/tnumericfield.h"
#include "platform/db/tparams.h"

#include <functional>
#include <gtest/gtest.h>

namespace kiv {
using namespace Qt::StringLiterals;
using namespace dbfixture;
namespace {

// Counts OnChange events. The count reveals a needless write of an equal value, which the field's
// value alone could not show.
class TChangeCounter : public TComponent
{
    KIV_CLASS(TChangeCounter, TComponent)

public:
    int changes = 0;
    void onChange(TField *) { ++changes; }

protected:
    using TComponent::TComponent;
};

// GoogleTest builds a new fixture for each test, so every test starts with its own row and its own
// counter.
class KivLibFields : public DataSetTest
{
protected:
    void SetUp() override
    {
        m_dataSet = makeDataSet({{"S", ftString, 20}, {"I", ftInteger}, {"L", ftLargeint},
            {"B", ftBoolean}, {"F", ftFloat}, {"D", ftDateTime}});
        // An empty row is posted so that there is a current record to edit. Fields that a test
        // does not fill stay Null, which the tests of default values rely on for L.
        m_dataSet->Append();
        m_dataSet->Post();
        m_counter = TChangeCounter::Create(owner());
        for (int i = 0; i < m_dataSet->FieldCount(); ++i)
            m_dataSet->Fields(i)->OnChange = MakeMethod<&TChangeCounter::onChange>(m_counter);
    }

    TField *field(const QString &name) { return m_dataSet->FieldByName(name); }

    // The field holds `value` (Null included), browsing, with its Required flag as given.
    TField *prepare(const QString &name, const Variant &value, bool required)
    {
        // The value is posted so that the helper under test meets a browsing data set and has to
        // open the edit itself.
        m_dataSet->Edit();
        field(name)->SetValue(value);
        m_dataSet->Post();
        // The flag is set only after the post, so that a Null can be stored first and the field
        // marked as required afterwards.
        field(name)->SetRequired(required);
        // Storing the starting value fires OnChange as well, so the count is reset last.
        m_counter->changes = 0;
        return field(name);
    }

    TMemDataSet *m_dataSet = nullptr;
    TChangeCounter *m_counter = nullptr;
};

TEST_F(KivLibFields, AssignOnlyWhenTheValueDiffers)
{
    const Variant null = Variant::null();
    // `writes` is checked in three places: the helper's return value, the data set's state and the
    // number of OnChange events. `result` is the field's value afterwards, which for a skipped
    // write is still the initial one.
    struct Case
    {
        const char *name;
        QString field;
        Variant initial;
        bool required;
        std::function<bool(TField *)> set;
        bool writes;
        Variant result;
    };
    // An empty text, zero or false counts as equal to Null, so nothing is written, unless the
    // field is required: then the empty text or the zero is stored. Floats compare with a
    // tolerance: 0.00001 against 0.0 is skipped, 1.0002 against 1.0 is written. A float zero turns
    // an optional field to Null, while a required one keeps the value as given, here 0.00002.
    // Variants compare across number types, so 3.0 equals the integer 3, and a pair that cannot be
    // compared, 5 against "abc", counts as different and is written.
    const Case cases[] = {
        {"same text", u"S"_s, u"abc"_s, false, [](TField *f) { return SetFieldStr(f, u"abc"_s); },
            false, u"abc"_s},
        {"text in another case", u"S"_s, u"abc"_s, false,
            [](TField *f) { return SetFieldStr(f, u"ABC"_s); }, true, u"ABC"_s},
        {"empty text on null", u"S"_s, null, false, [](TField *f) { return SetFieldStr(f, u""_s); },
            false, null},
        {"empty text on required null", u"S"_s, null, true,
            [](TField *f) { return SetFieldStr(f, u""_s); }, true, u""_s},
        {"same integer", u"I"_s, 7, false, [](TField *f) { return SetFieldInt(f, 7); }, false, 7},
        {"other integer", u"I"_s, 7, false, [](TField *f) { return SetFieldInt(f, 8); }, true, 8},
        {"zero on null", u"I"_s, null, false, [](TField *f) { return SetFieldInt(f, 0); }, false,
            null},
        {"zero on required null", u"I"_s, null, true, [](TField *f) { return SetFieldInt(f, 0); },
            true, 0},
        {"same large integer", u"L"_s, 1LL << 40, false,
            [](TField *f) { return SetFieldLargeInt(f, 1LL << 40); }, false, 1LL << 40},
        {"other large integer", u"L"_s, 1LL << 40, false,
            [](TField *f) { return SetFieldLargeInt(f, 5); }, true, 5LL},
        {"false on null", u"B"_s, null, false, [](TField *f) { return SetFieldBool(f, false); },
            false, null},
        {"true on false", u"B"_s, false, false, [](TField *f) { return SetFieldBool(f, true); },
            true, true},
        {"float within tolerance", u"F"_s, 0.0, false,
            [](TField *f) { return SetFieldFloat(f, 0.00001); }, false, 0.0},
        {"float beyond tolerance", u"F"_s, 1.0, false,
            [](TField *f) { return SetFieldFloat(f, 1.0002); }, true, 1.0002},
        {"zero clears a float", u"F"_s, 5.0, false, [](TField *f) { return SetFieldFloat(f, 0); },
            true, null},
        {"zero kept in a required float", u"F"_s, 5.0, true,
            [](TField *f) { return SetFieldFloat(f, 0.00002); }, true, 0.00002},
        {"zero on a null float", u"F"_s, null, false, [](TField *f) { return SetFieldFloat(f, 0); },
            false, null},
        {"same date", u"D"_s, date(45000.5), false,
            [](TField *f) { return SetFieldDateTime(f, 45000.5); }, false, date(45000.5)},
        {"date a second later", u"D"_s, date(45000.5), false,
            [](TField *f) { return SetFieldDateTime(f, 45000.5 + 1.0 / 86400); }, true,
            date(45000.5 + 1.0 / 86400)},
        {"same variant", u"I"_s, 3, false, [](TField *f) { return SetFieldVar(f, 3.0); }, false, 3},
        {"null variant on null", u"S"_s, null, false,
            [](TField *f) { return SetFieldVar(f, Variant::null()); }, false, null},
        {"variant that cannot be compared", u"S"_s, u"abc"_s, false,
            [](TField *f) { return SetFieldVar(f, 5); }, true, u"5"_s},
        {"null variant clears", u"S"_s, u"abc"_s, false,
            [](TField *f) { return SetFieldVar(f, Variant::null()); }, true, null},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TField *f = prepare(c.field, c.initial, c.required);
        EXPECT_EQ(c.set(f), c.writes);
        // A helper that writes opens the edit and leaves it open for the caller to post. One that
        // skips the write must not even start an edit.
        EXPECT_EQ(m_dataSet->State(), c.writes ? dsEdit : dsBrowse);
        EXPECT_EQ(m_counter->changes, c.writes ? 1 : 0);
        EXPECT_TRUE(VarSameValue(f->Value(), c.result)) << ::testing::PrintToString(f->Value());
        // Ends the edit that a write left open, so that the next row is prepared from a browsing
        // data set.
        if (m_dataSet->State() == dsEdit)
            m_dataSet->Post();
        // The same field serves several rows, and some of them store Null, so the flag must not
        // carry over to the next one.
        f->SetRequired(false);
    }
    // A null field pointer is accepted and reported as nothing written.
    EXPECT_FALSE(SetFieldStr(nullptr, u"x"_s));
    EXPECT_FALSE(SetFieldFloat(nullptr, 1));
    EXPECT_FALSE(SetFieldVar(nullptr, 1));
}

TEST_F(KivLibFields, WritesKeepAnEditGoingAndClearOnlyWhatMayBeNull)
{
    TField *s = prepare(u"S"_s, u"abc"_s, false);
    // With an edit already open, both writes join it and neither posts it, so the single Post
    // below stores them together.
    m_dataSet->Edit();
    EXPECT_TRUE(SetFieldStr(s, u"x"_s));
    EXPECT_TRUE(SetFieldInt(field(u"I"_s), 4));
    EXPECT_EQ(m_dataSet->State(), dsEdit);
    m_dataSet->Post();

    // The first call turns "x" into Null and reports a write; the second finds Null already there
    // and reports none.
    EXPECT_TRUE(ClearFieldValue(s));
    EXPECT_TRUE(s->IsNull());
    EXPECT_FALSE(ClearFieldValue(s));
    m_dataSet->Post();
    TField *i = prepare(u"I"_s, 4, true);
    // A required field is never cleared, and the refusal comes before any edit is opened, so the
    // data set is still browsing.
    EXPECT_FALSE(ClearFieldValue(i));
    EXPECT_EQ(m_dataSet->State(), dsBrowse);
    // The field is required but holds 4. The result is true only when both conditions are met, so
    // here it is false.
    EXPECT_FALSE(FieldRequiredNull(i));
    i->SetRequired(false);
    EXPECT_FALSE(ClearFieldValue(nullptr));
    EXPECT_FALSE(FieldRequiredNull(nullptr));
}

TEST_F(KivLibFields, CopyFieldValueGoesByTheSourceType)
{
    TMemDataSet *source = makeDataSet(
        {{"D", ftDateTime}, {"F", ftFloat}, {"N", ftInteger}}, {{date(45000.25), 2.5, 12}});
    m_dataSet->Edit();
    EXPECT_TRUE(CopyFieldValue(field(u"D"_s), source->FieldByName(u"D"_s)));
    EXPECT_TRUE(CopyFieldValue(field(u"F"_s), source->FieldByName(u"F"_s)));
    // The integer 12 goes into a text field and arrives as "12".
    EXPECT_TRUE(CopyFieldValue(field(u"S"_s), source->FieldByName(u"N"_s)));
    EXPECT_TRUE(CopyFieldValue(field(u"I"_s), source->FieldByName(u"N"_s)));
    // The line above has just stored 12 here, so the second copy finds an equal value and reports
    // no write.
    EXPECT_FALSE(CopyFieldValue(field(u"I"_s), source->FieldByName(u"N"_s)));
    EXPECT_FALSE(CopyFieldValue(field(u"I"_s), nullptr));
    EXPECT_EQ(field(u"D"_s)->AsDateTime(), 45000.25);
    EXPECT_EQ(field(u"F"_s)->AsFloat(), 2.5);
    EXPECT_EQ(field(u"S"_s)->AsString(), u"12"_s);
    EXPECT_EQ(field(u"I"_s)->AsInteger(), 12);
    // Drops the copied values, since the test needs them only while the edit is open.
    m_dataSet->Cancel();
}

TEST_F(KivLibFields, BooleanFromOneCharacter)
{
    struct Case
    {
        // An empty optional means that no character was given, which is not the same as a
        // character that is not understood.
        std::optional<QChar> c;
        bool required;
        bool written;
        Variant result;
    };
    // Each row starts with the field at true, so a character that is not understood leaves true
    // behind.
    const Variant unchanged = true;
    // Letters count in either case, and the Cyrillic ones are those of "да" and "нет". U+00C4 must
    // be refused although 0xC4 is the byte for "Д" in code page 1251: the argument is a Unicode
    // character, not a byte. A missing character gives Null in an optional field and false in a
    // required one.
    const Case cases[] = {
        {u'+', false, true, true},
        {u'1', false, true, true},
        {u'T', false, true, true},
        {u'y', false, true, true},
        {QChar(0x0414), false, true, true},
        {QChar(0x0434), false, true, true},
        {u'-', false, true, false},
        {u'0', false, true, false},
        {u'f', false, true, false},
        {u'N', false, true, false},
        {QChar(0x041D), false, true, false},
        {QChar(0x043D), false, true, false},
        {u'x', false, false, unchanged},
        {QChar(0x00C4), false, false, unchanged},
        {std::nullopt, false, true, Variant::null()},
        {std::nullopt, true, true, false},
    };
    TField *b = field(u"B"_s);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.c ? c.c->unicode() : 0);
        m_dataSet->Edit();
        b->SetAsBoolean(true);
        b->SetRequired(c.required);
        // The result tells that the character was understood, not that the value changed: '+'
        // returns true although the field already holds true.
        EXPECT_EQ(SetFieldBoolChar(b, c.c), c.written);
        EXPECT_TRUE(VarSameValue(b->Value(), c.result)) << ::testing::PrintToString(b->Value());
        // Takes back the value but not the Required flag, which belongs to the field and not to
        // the record. The flag is therefore set anew in each row and cleared after the loop.
        m_dataSet->Cancel();
    }
    b->SetRequired(false);
    EXPECT_FALSE(SetFieldBoolChar(nullptr, u'1'));
}

TEST_F(KivLibFields, NilSafeReads)
{
    // L is left out on purpose: it stays Null, so the reads below show that a Null value gives the
    // default just as a null pointer does.
    prepare(u"I"_s, -45000, false);
    prepare(u"F"_s, 0.4, false);
    prepare(u"S"_s, u"T"_s, false);
    EXPECT_EQ(FieldAsString(nullptr), u""_s);
    EXPECT_EQ(FieldAsStringDef(nullptr, u"def"_s), u"def"_s);
    EXPECT_EQ(FieldAsStringDef(field(u"I"_s), u"def"_s), u"-45000"_s);
    EXPECT_EQ(FieldAsFloat(field(u"L"_s), 2.5), 2.5);
    EXPECT_EQ(FieldAsFloat(field(u"F"_s), 2.5), 0.4);
    EXPECT_EQ(FieldAsInt(nullptr, 3), 3);
    EXPECT_EQ(FieldAsInt(field(u"L"_s), 3), 3);
    EXPECT_EQ(FieldAsLargeInt(field(u"I"_s), 3), -45000);
    EXPECT_FALSE(FieldAsBool(field(u"F"_s), true)) << "a float field reads its integer value";
    EXPECT_TRUE(FieldAsBool(field(u"S"_s), false));
    EXPECT_TRUE(FieldAsBool(nullptr, true));
    // An integer field holds a date as a negative day number, so -45000 reads as day 45000.
    EXPECT_EQ(FieldAsDateTime(field(u"I"_s), 1), 45000.0);
    EXPECT_EQ(FieldAsDateTime(nullptr, 1), 1.0);
    EXPECT_EQ(FieldCoalesce(nullptr, field(u"I"_s)), field(u"I"_s));
    EXPECT_EQ(FieldCoalesce(field(u"S"_s), field(u"I"_s)), field(u"S"_s));
    int x = 0, y = 0;
    EXPECT_EQ(PtrCoalesce(nullptr, &y), &y);
    EXPECT_EQ(PtrCoalesce(&x, &y), &x);

    EXPECT_TRUE(FieldStrEquals(field(u"S"_s), u"T"_s));
    // Text is compared with regard to case, so "t" does not match the stored "T".
    EXPECT_FALSE(FieldStrEquals(field(u"S"_s), u"t"_s));
    EXPECT_TRUE(FieldIntEquals(field(u"I"_s), -45000));
    EXPECT_TRUE(FieldLargeIntEquals(field(u"I"_s), -45000));
    // The same kind of tolerance as in the float writes: a difference of 0.00005 counts as equal,
    // one of 0.0002 does not.
    EXPECT_TRUE(FieldFloatEquals(field(u"F"_s), 0.40005));
    EXPECT_FALSE(FieldFloatEquals(field(u"F"_s), 0.4002));
    EXPECT_TRUE(FieldVarEquals(field(u"I"_s), -45000.0));
    // The text "T" cannot be compared with a number; the answer is false and no exception is
    // raised.
    EXPECT_FALSE(FieldVarEquals(field(u"S"_s), 1));
    // A null field equals nothing, not even an empty text, zero, false or an empty variant. A
    // false result therefore does not prove that a field exists and holds another value.
    EXPECT_FALSE(FieldStrEquals(nullptr, u""_s));
    EXPECT_FALSE(FieldIntEquals(nullptr, 0));
    EXPECT_FALSE(FieldBoolEquals(nullptr, false));
    EXPECT_FALSE(FieldDateTimeEquals(nullptr, 0));
    EXPECT_FALSE(FieldVarEquals(nullptr, Variant()));
}

TEST_F(KivLibFields, DataSetStates)
{
    EXPECT_EQ(m_dataSet->State(), dsBrowse);
    // There is no edit to post, so the call leaves the state as it was.
    PostIfEditing(m_dataSet);
    EXPECT_EQ(m_dataSet->State(), dsBrowse);
    EnsureEditMode(m_dataSet);
    EXPECT_EQ(m_dataSet->State(), dsEdit);
    field(u"I"_s)->SetAsInteger(9);
    EnsureEditMode(m_dataSet);
    EXPECT_EQ(field(u"I"_s)->AsInteger(), 9) << "a second call keeps the edit";
    PostIfEditing(m_dataSet);
    EXPECT_EQ(m_dataSet->State(), dsBrowse);
    EXPECT_EQ(field(u"I"_s)->AsInteger(), 9);
    m_dataSet->Insert();
    // An insert already accepts values, so it must stay an insert and not turn into an edit of an
    // existing record.
    EnsureEditMode(m_dataSet);
    EXPECT_EQ(m_dataSet->State(), dsInsert);
    EXPECT_TRUE(AllFieldsNull(m_dataSet));
    m_dataSet->Cancel();
    EXPECT_FALSE(AllFieldsNull(m_dataSet));
    // A data set without fields has nothing that could be filled, so the answer is true, as it is
    // for a null pointer.
    EXPECT_TRUE(AllFieldsNull(TMemDataSet::Create(owner())));
    EXPECT_TRUE(AllFieldsNull(nullptr));
    CloseIfActive(m_dataSet);
    EXPECT_FALSE(m_dataSet->Active());
    // Closing a data set that is already closed does nothing.
    CloseIfActive(m_dataSet);
    EnsureEditMode(nullptr);
    PostIfEditing(nullptr);
    CloseIfActive(nullptr);
}

TEST_F(KivLibFields, DateTextsAndFieldSetUp)
{
    // The texts below depend on date and number formats. Default settings are put in place here,
    // so that the expected strings do not vary with the machine's locale.
    ScopedFormatSettings settings {TFormatSettings()};
    prepare(u"I"_s, -45000, false);
    prepare(u"D"_s, date(45000.75), false);
    // Both fields give the same day: the sign is dropped from the integer -45000 and the time from
    // 45000.75.
    EXPECT_EQ(FieldDateText(field(u"I"_s)), u"15.03.2023"_s);
    EXPECT_EQ(FieldDateText(field(u"D"_s)), u"15.03.2023"_s);
    EXPECT_EQ(FieldDateText(field(u"L"_s)), u""_s);
    EXPECT_EQ(FieldDateText(nullptr), u""_s);

    SetupFloatField(field(u"F"_s), u"Сумма"_s, 12, false);
    auto *f = static_cast<TNumericField *>(field(u"F"_s));
    EXPECT_EQ(f->DisplayLabel(), u"Сумма"_s);
    EXPECT_EQ(f->DisplayWidth(), 12);
    EXPECT_FALSE(f->Visible());
    // The display format groups thousands; the edit format keeps the two decimals but leaves the
    // grouping out.
    EXPECT_EQ(f->DisplayFormat(), u",0.00"_s);
    EXPECT_EQ(f->EditFormat(), u"0.00"_s);
    SetupDateField(field(u"D"_s), u"Дата"_s, true);
    auto *d = static_cast<TDateTimeField *>(field(u"D"_s));
    EXPECT_EQ(d->DisplayLabel(), u"Дата"_s);
    EXPECT_EQ(d->DisplayFormat(), u"dd.mm.yyyy"_s);
    SetupField(field(u"S"_s), u"Имя"_s, 30, true);
    EXPECT_EQ(field(u"S"_s)->DisplayWidth(), 30);
    // A text field has no numeric formats to set. The call still applies the label and does not
    // fail.
    SetupFloatField(field(u"S"_s), u"Текст"_s, 5, true);
    EXPECT_EQ(field(u"S"_s)->DisplayLabel(), u"Текст"_s);
    SetupField(nullptr, u"x"_s, 1, true);
    SetupFloatField(nullptr, u"x"_s, 1, true);
    SetupDateField(nullptr, u"x"_s, true);
}

TEST_F(KivLibFields, TaggedParameterNames)
{
    TMemDataSet *dataSet
        = makeDataSet({{"ID", ftInteger}, {"NAME", ftString, 10}, {"OLDNAME", ftString, 10}});
    // The tags are the numbers that parameters use in place of field names. The negative tag on
    // OLDNAME is there to show that an exact match is preferred over building an "OLD_" name.
    dataSet->FieldByName(u"ID"_s)->SetTag(1);
    dataSet->FieldByName(u"NAME"_s)->SetTag(2);
    dataSet->FieldByName(u"OLDNAME"_s)->SetTag(-3);
    // A numeric name is looked up as a tag. "-3" finds the tag -3 exactly, and "3" finds the same
    // field with the sign turned. No field has the tag -2, so "-2" takes the field tagged 2 and
    // puts "OLD_" before its name. An unknown number gives an empty name, or a bare "OLD_" when it
    // is negative. A name that is not a whole number, such as "1x", comes back as it is.
    const std::pair<QString, QString> cases[] = {
        {u"NAME"_s, u"NAME"_s},
        {u"1"_s, u"ID"_s},
        {u"2"_s, u"NAME"_s},
        {u"-2"_s, u"OLD_NAME"_s},
        {u"-3"_s, u"OLDNAME"_s},
        {u"3"_s, u"OLDNAME"_s},
        {u"7"_s, u""_s},
        {u"-7"_s, u"OLD_"_s},
        {u"0"_s, u""_s},
        {u"1x"_s, u"1x"_s},
    };
    for (const auto &[name, fieldName] : cases)
        EXPECT_EQ(TagParamToFieldName(dataSet, name), fieldName) << name.toStdString();
    EXPECT_EQ(TagParamToFieldName(nullptr, u"-1"_s), u"OLD_"_s);

    OwnedPtr<TParams> params(TParams::Create());
    TParam *param = params->CreateParam(ftInteger, u"DOCID"_s, ptInput);
    // A plain try block is used because the message text is checked too; ADD_FAILURE catches the
    // case where nothing is thrown.
    try {
        ParamValueError(param);
        ADD_FAILURE() << "no exception";
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.message(), u"Недопустимое значение для параметра 'DOCID'"_s);
    }
}

TEST_F(KivLibFields, AmountsOfFieldsInWords)
{
    TMemDataSet *dataSet = makeDataSet(
        {{"SUM", ftFloat}, {"NAME", ftString, 10}}, {{Variant(21.5), Variant(u"x"_s)}});
    // The half rouble is dropped. FieldAmountToWords gives the same number words without the noun.
    EXPECT_EQ(FieldRoublesToWords(dataSet->FieldByName(u"SUM"_s)), u"Двадцать один рубль"_s);
    EXPECT_EQ(FieldAmountToWords(dataSet->FieldByName(u"SUM"_s)), u"Двадцать один"_s);
    // A text field or a null pointer yields 40 underscores in place of the words, not an empty
    // text.
    const QString line = QString(40, u'_');
    EXPECT_EQ(FieldRoublesToWords(dataSet->FieldByName(u"NAME"_s)), line);
    EXPECT_EQ(FieldAmountToWords(dataSet->FieldByName(u"NAME"_s)), line);
    EXPECT_EQ(FieldAmountToWords(nullptr), line);
}

TEST_F(KivLibFields, DateKeysAndTextsOfFields)
{
    ScopedFormatSettings settings {TFormatSettings()};
    // The first record holds a value in each field and the second only Nulls, so each case can
    // test both by moving the cursor.
    TMemDataSet *dataSet = makeDataSet(
        {{"D", ftDateTime}, {"I", ftInteger}, {"M", ftMemo}, {"S", ftString, 20}, {"F", ftFloat}},
        {{date(45000.75), -45292, u"first line\r\nsecond line"_s, u"text"_s, 1234.5},
            {Variant::null(), Variant::null(), Variant::null(), Variant::null(), Variant::null()}});
    // The expected text "1 234,50" of F, with a no-break space between the groups, rests on the
    // display format set here.
    SetupFloatField(dataSet->FieldByName(u"F"_s), u"Сумма"_s, 10, true);
    struct Case
    {
        const char *field;
        QString key, text; // first row
        QString nullKey, nullText; // second row
    };
    // The key is the day as yyyymmdd, without the time: 45000.75 gives 20230315. An integer field
    // yields a key from its negative day number, -45292 giving 20240101, while its text stays the
    // plain number. A memo gives its full content, line break included.
    const Case cases[] = {
        {"D", u"20230315"_s, u"15.03.2023 18:00:00"_s, u""_s, u""_s},
        {"I", u"20240101"_s, u"-45292"_s, u""_s, u""_s},
        {"M", u""_s, u"first line\r\nsecond line"_s, u""_s, u""_s},
        {"S", u""_s, u"text"_s, u""_s, u""_s},
        {"F", u""_s, u"1\u00A0234,50"_s, u""_s, u""_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        TField *f = dataSet->FieldByName(QString::fromUtf8(c.field));
        dataSet->First();
        // The key of a filled field is compared only for date and integer fields, while the key of
        // a Null is compared for all five.
        if (f->DataType() == ftDateTime || f->DataType() == ftInteger) {
            EXPECT_EQ(FieldDateKey(f), c.key);
        }
        EXPECT_EQ(FieldText(f), c.text);
        dataSet->Next();
        EXPECT_EQ(FieldDateKey(f), c.nullKey);
        EXPECT_EQ(FieldText(f), c.nullText);
    }
    EXPECT_EQ(FieldDateKey(nullptr), u""_s);
    EXPECT_EQ(FieldText(nullptr), u""_s);
}

// Also counts the activations a bound control hears.
class ActivityLink : public CountingLink
{
public:
    int activeChanges = 0;

protected:
    void ActiveChanged() override { ++activeChanges; }
};

// Makes an open fail on demand by throwing from BeforeOpen, so that the path after a failed open
// can be tested.
class TOpenGuard : public TComponent
{
    KIV_CLASS(TOpenGuard, TComponent)

public:
    bool refuse = false;
    void BeforeOpen(TDataSet *)
    {
        if (refuse)
            throw EDatabaseError(u"refused"_s);
    }

protected:
    using TComponent::TComponent;
};

TEST_F(KivLibFields, ReopenKeepsTheControlsQuietAndEnablesThemAgain)
{
    auto *guard = TOpenGuard::Create(owner());
    m_dataSet->BeforeOpen = MakeMethod<&TOpenGuard::BeforeOpen>(guard);
    ActivityLink link;
    link.SetDataSource(makeSource(m_dataSet));
    // Attaching the source can notify the link by itself, so the counts start from zero only after
    // that.
    link.activeChanges = link.changes = 0;

    ReopenDataSet(m_dataSet);
    EXPECT_TRUE(m_dataSet->Active());
    EXPECT_FALSE(m_dataSet->ControlsDisabled());
    EXPECT_EQ(link.activeChanges, 0) << "the controls saw neither the close nor the open";
    EXPECT_EQ(link.changes, 1) << "they are told once afterwards";

    // The refusal comes when the data set has already been closed for reopening. It therefore
    // stays closed, and the exception reaches the caller, but the disabling of the controls has to
    // be undone on this path as well.
    guard->refuse = true;
    EXPECT_THROW(ReopenDataSet(m_dataSet), EDatabaseError);
    EXPECT_FALSE(m_dataSet->Active());
    EXPECT_FALSE(m_dataSet->ControlsDisabled()) << "a failed open leaves the controls enabled";
    ReopenDataSet(nullptr);
    // The link is a local object that ends with the test, so it is detached from its data source
    // first.
    link.SetDataSource(nullptr);
}

TEST_F(KivLibFields, WritesByFieldName)
{
    struct Case
    {
        const char *name;
        QString field;
        std::function<bool(TDataSet *)> set;
        bool writes;
        Variant result;
    };
    // The rows share one record and depend on their order. "same text" needs the "x" stored before
    // it, "float zero clears" needs the 2.5, and "clear a null field" needs the clear above it.
    // The lower-case "s" in the first row shows that the field name is found regardless of case.
    const Case cases[] = {
        {"text", u"S"_s, [](TDataSet *d) { return SetFieldStrByName(d, u"s"_s, u"x"_s); }, true,
            u"x"_s},
        {"same text", u"S"_s, [](TDataSet *d) { return SetFieldStrByName(d, u"S"_s, u"x"_s); },
            false, u"x"_s},
        {"integer", u"I"_s, [](TDataSet *d) { return SetFieldIntByName(d, u"I"_s, 4); }, true, 4},
        {"large integer", u"L"_s,
            [](TDataSet *d) { return SetFieldLargeIntByName(d, u"L"_s, 1LL << 40); }, true,
            1LL << 40},
        {"Boolean", u"B"_s, [](TDataSet *d) { return SetFieldBoolByName(d, u"B"_s, true); }, true,
            true},
        {"date", u"D"_s, [](TDataSet *d) { return SetFieldDateTimeByName(d, u"D"_s, 45000.5); },
            true, date(45000.5)},
        {"variant", u"I"_s, [](TDataSet *d) { return SetFieldVarByName(d, u"I"_s, 9); }, true, 9},
        {"float", u"F"_s, [](TDataSet *d) { return SetFieldFloatByName(d, u"F"_s, 2.5); }, true,
            2.5},
        {"float zero clears", u"F"_s, [](TDataSet *d) { return SetFieldFloatByName(d, u"F"_s, 0); },
            true, Variant::null()},
        {"clear", u"S"_s, [](TDataSet *d) { return ClearFieldValueByName(d, u"S"_s); }, true,
            Variant::null()},
        {"clear a null field", u"S"_s, [](TDataSet *d) { return ClearFieldValueByName(d, u"S"_s); },
            false, Variant::null()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_counter->changes = 0;
        EXPECT_EQ(c.set(m_dataSet), c.writes);
        EXPECT_EQ(m_counter->changes, c.writes ? 1 : 0);
        EXPECT_TRUE(VarSameValue(field(c.field)->Value(), c.result))
            << ::testing::PrintToString(field(c.field)->Value());
        // A row that wrote has left an edit open; for the others this does nothing.
        PostIfEditing(m_dataSet);
    }
    EXPECT_FALSE(SetFieldStrByName(nullptr, u"S"_s, u"x"_s));
    EXPECT_FALSE(ClearFieldValueByName(nullptr, u"S"_s));
    // A missing name raises an error, unlike a null data set, which only returns false. The field
    // is looked up before the edit starts, so the data set is still browsing afterwards.
    EXPECT_THROW(SetFieldIntByName(m_dataSet, u"MISSING"_s, 1), EDatabaseError);
    EXPECT_EQ(m_dataSet->State(), dsBrowse) << "a missing field starts no edit";
}

TEST_F(KivLibFields, NameAndShortNameFillEachOther)
{
    const Variant null = Variant::null();
    struct Case
    {
        Variant name, shortName;
        bool writes;
        QString nameAfter, shortNameAfter;
    };
    // Null and an empty text both count as blank. When exactly one of the two names is blank it
    // takes the other's text; with both filled or both blank nothing is written.
    const Case cases[] = {
        {u""_s, u"Короткое"_s, true, u"Короткое"_s, u"Короткое"_s},
        {null, u"Short"_s, true, u"Short"_s, u"Short"_s},
        {u"Полное"_s, null, true, u"Полное"_s, u"Полное"_s},
        {u"Full"_s, u""_s, true, u"Full"_s, u"Full"_s},
        {u"Full"_s, u"Short"_s, false, u"Full"_s, u"Short"_s},
        {null, null, false, u""_s, u""_s},
        {u""_s, u""_s, false, u""_s, u""_s},
    };
    TMemDataSet *dataSet
        = makeDataSet({{"NAME", ftString, 20}, {"SNAME", ftString, 20}}, {{null, null}});
    TField *name = dataSet->FieldByName(u"NAME"_s);
    TField *shortName = dataSet->FieldByName(u"SNAME"_s);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.name) + " / " + testing::PrintToString(c.shortName));
        dataSet->Edit();
        name->SetValue(c.name);
        shortName->SetValue(c.shortName);
        // The starting values are posted so that the state checked below shows whether the helper
        // itself opened an edit.
        dataSet->Post();
        EXPECT_EQ(FillNameOrSName(dataSet), c.writes);
        EXPECT_EQ(dataSet->State(), c.writes ? dsEdit : dsBrowse);
        EXPECT_EQ(name->AsString(), c.nameAfter);
        EXPECT_EQ(shortName->AsString(), c.shortNameAfter);
        PostIfEditing(dataSet);
    }
    // Without an SNAME field there is nothing to fill; the helper returns false and raises no
    // error.
    TMemDataSet *nameOnly = makeDataSet({{"NAME", ftString, 20}}, {{u""_s}});
    EXPECT_FALSE(FillNameOrSName(nameOnly));
    EXPECT_FALSE(FillNameOrSName(nullptr));
}

// A "DataSource" property, and a "DataSet" property that takes a data source instead of a data
// set.
class TBindingProbe : public TComponent
{
    KIV_CLASS(TBindingProbe, TComponent)

public:
    // Registers the two members under their property names, so that the helpers can reach them
    // without knowing this class.
    static void describe(ClassBuilder<TBindingProbe> &c)
    {
        c.prop(u"DataSource"_s, &TBindingProbe::source);
        c.prop(u"DataSet"_s, &TBindingProbe::otherSet);
    }
    TDataSource *source = nullptr;
    TDataSource *otherSet = nullptr;

protected:
    using TComponent::TComponent;
};

TEST_F(KivLibFields, DataSetsAndSourcesGoToTheComponentsWithTheTag)
{
    TComponent *root = TComponent::Create(owner());
    const auto sourceTagged = [&](std::intptr_t tag, TComponent *componentOwner) {
        TDataSource *source = TDataSource::Create(componentOwner);
        source->SetTag(tag);
        return source;
    };
    TDataSource *first = sourceTagged(5, root);
    TDataSource *second = sourceTagged(5, root);
    TDataSource *otherTag = sourceTagged(6, root);
    TComponent *plain = TComponent::Create(root);
    // A plain component has the tag but neither property, so it must be passed over and not
    // counted.
    plain->SetTag(5);
    // This source has the tag, but its owner is `plain` and not the root. It must stay without a
    // data set: only components owned directly by the root are visited.
    TDataSource *notOwnedByRoot = sourceTagged(5, plain);
    auto *probe = TBindingProbe::Create(root);
    probe->SetTag(5);
    TDataSource *viewed = makeSource(m_dataSet);

    // `assigned` is the expected number of components that took the value. `firstSet` holds for
    // both sources with tag 5, and the other members give the state of the rest after the step.
    struct Step
    {
        const char *name;
        std::function<int()> assign;
        int assigned;
        TDataSet *firstSet, *otherTagSet;
        TDataSource *probeSource;
    };
    // The steps build on each other. The first counts 2: both sources take the data set, but the
    // probe's "DataSet" property wants a data source and is skipped. Only the probe has a
    // "DataSource" property, so the next count is 1. Clearing counts 3, because a null pointer
    // fits the probe's "DataSet" property too.
    const Step steps[] = {
        {"data set to tag 5", [&] { return AssignDataSetByTag(root, 5, m_dataSet); }, 2, m_dataSet,
            nullptr, nullptr},
        {"data source to tag 5", [&] { return AssignDataSourceByTag(root, 5, viewed); }, 1,
            m_dataSet, nullptr, viewed},
        {"a tag nobody has", [&] { return AssignDataSetByTag(root, 7, m_dataSet); }, 0, m_dataSet,
            nullptr, viewed},
        {"nil clears, whatever class the property takes",
            [&] { return AssignDataSetByTag(root, 5, nullptr); }, 3, nullptr, nullptr, viewed},
        {"nil source", [&] { return AssignDataSourceByTag(root, 5, nullptr); }, 1, nullptr, nullptr,
            nullptr},
        {"a nil root", [&] { return AssignDataSetByTag(nullptr, 5, m_dataSet); }, 0, nullptr,
            nullptr, nullptr},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(step.assign(), step.assigned);
        EXPECT_EQ(first->DataSet(), step.firstSet);
        EXPECT_EQ(second->DataSet(), step.firstSet);
        EXPECT_EQ(otherTag->DataSet(), step.otherTagSet);
        EXPECT_EQ(notOwnedByRoot->DataSet(), nullptr);
        EXPECT_EQ(probe->source, step.probeSource);
        EXPECT_EQ(probe->otherSet, nullptr);
    }
}

TEST_F(KivLibFields, NumericParameterReferencesBecomeFieldNames)
{
    // "ODD NAME" and A"B cannot be written as bare parameter names and need quotes, with the inner
    // quote doubled. The Cyrillic name needs none.
    TMemDataSet *dataSet = makeDataSet({{"ID", ftInteger}, {"NAME", ftString, 10},
        {"BARE", ftInteger}, {"ODD NAME", ftInteger}, {"A\"B", ftInteger}, {"ИМЯ", ftInteger}});
    const std::pair<const char *, int> tags[]
        = {{"ID", 1}, {"NAME", 2}, {"BARE", -4}, {"ODD NAME", 3}, {"A\"B", 5}, {"ИМЯ", 6}};
    for (const auto &[name, tag] : tags)
        dataSet->FieldByName(QString::fromUtf8(name))->SetTag(tag);
    struct Case
    {
        QString sql, rewritten;
        QStringList names; // the parameters of the rewritten text
    };
    // Unknown tags, numbers too large for a tag and names that are not plain numbers stay as
    // written, as does all text in strings, quoted identifiers, comments and dollar bodies. Quotes
    // are kept where a bare name would run into the next letter: :"1"y must not become :IDy. The
    // space put before "x" stops two adjacent quotes from reading as one escaped quote. :3 before
    // $$ is left alone because a quoted name would end there, and the $$ would then open a body
    // that hides :2.
    const Case cases[] = {
        {u"select * from T where ID = :1"_s, u"select * from T where ID = :ID"_s, {u"ID"_s}},
        {u"update T set NAME = :2 where ID = :\"-1\""_s,
            u"update T set NAME = :NAME where ID = :OLD_ID"_s, {u"NAME"_s, u"OLD_ID"_s}},
        {u"where X = :\"-4\" or Y = :4"_s, u"where X = :BARE or Y = :BARE"_s,
            {u"BARE"_s, u"BARE"_s}},
        {u"values (:3, :5)"_s, u"values (:\"ODD NAME\", :\"A\"\"B\")"_s,
            {u"ODD NAME"_s, u"A\"B"_s}},
        {u"values (:6)"_s, u"values (:ИМЯ)"_s, {u"ИМЯ"_s}},
        {u"x = :\"1\"y"_s, u"x = :\"ID\"y"_s, {u"ID"_s}},
        // A quoted identifier right after a marker that becomes the quoted form stays apart.
        {u":3\"x\" = 1"_s, u":\"ODD NAME\" \"x\" = 1"_s, {u"ODD NAME"_s}},
        {u":3\""_s, u":\"ODD NAME\" \""_s, {u"ODD NAME"_s}},
        // Before "$" the new form ends as the old one did, so a dollar body stays one or none.
        {u":\"1\"$$ :2 $$"_s, u":\"ID\"$$ :2 $$"_s, {u"ID"_s}},
        {u":1$$ :2 $$"_s, u":ID$$ :NAME $$"_s, {u"ID"_s, u"NAME"_s}},
        {u":3$$ :2 $$"_s, u":3$$ :NAME $$"_s, {u"3"_s, u"NAME"_s}},
        {u"x = :9 and y = :0 and z = :\"-9\""_s, u"x = :9 and y = :0 and z = :\"-9\""_s,
            {u"9"_s, u"0"_s, u"-9"_s}},
        {u"select ':1', \":1\", x::int -- :1\n/* :2 */ $$ :1 $$ from T"_s,
            u"select ':1', \":1\", x::int -- :1\n/* :2 */ $$ :1 $$ from T"_s, {}},
        {u"x = :-1"_s, u"x = :-1"_s, {}},
        {u"x = :NAME and y = :1a and z = :+1 and w = :.1"_s,
            u"x = :NAME and y = :1a and z = :+1 and w = :.1"_s,
            {u"NAME"_s, u"1a"_s, u"+1"_s, u".1"_s}},
        {u"x = :99999999999"_s, u"x = :99999999999"_s, {u"99999999999"_s}},
        {u""_s, u""_s, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        const QString rewritten = TagParamsToFieldNames(dataSet, c.sql);
        EXPECT_EQ(rewritten, c.rewritten);
        QStringList names;
        // Parsing the result again proves that the rewritten text still holds the intended
        // parameters, which a comparison of strings alone would not show.
        for (const TSqlParamMarker &marker : ParseSQLParams(rewritten))
            names << marker.name;
        EXPECT_EQ(names, c.names);
    }
    EXPECT_EQ(TagParamsToFieldNames(nullptr, u"x = :1"_s), u"x = :1"_s);
}

TEST_F(KivLibFields, ParameterValuesFromEntries)
{
    struct Case
    {
        const char *name;
        ConstArg entry;
        TFieldType type;
        Variant value;
    };
    // An empty variant marks refusal. It differs from Variant::null(), which is a proper value and
    // is accepted in the "variant" row.
    const Variant refused; // the entry raises the invalid-value error
    TObject *object = owner();
    // The kind of the entry decides the parameter's type. An unsigned 64-bit number is stored as a
    // signed one, so 5 fits, while 18446744073709551615 is above the signed maximum and is
    // refused. A Null variant is taken and leaves the type unknown, but a nil pointer, an object
    // or a class is an error.
    const Case cases[] = {
        {"integer", 7, ftInteger, 7},
        {"64-bit integer", 1LL << 40, ftLargeint, 1LL << 40},
        {"unsigned 64-bit", 5ULL, ftLargeint, 5LL},
        {"unsigned beyond 64-bit", 18446744073709551615ULL, ftUnknown, refused},
        {"Boolean", true, ftBoolean, true},
        {"float", 2.5, ftFloat, 2.5},
        {"currency", Currency::fromDouble(12.34), ftCurrency, Currency::fromDouble(12.34)},
        {"character", 'x', ftString, u"x"_s},
        {"wide character", QChar(0x0416), ftString, u"Ж"_s},
        {"text", u"Текст"_s, ftString, u"Текст"_s},
        {"UTF-8 text", "abc", ftString, u"abc"_s},
        {"variant", Variant::null(), ftUnknown, Variant::null()},
        {"object", object, ftUnknown, refused},
        {"nil pointer", nullptr, ftUnknown, refused},
        {"class", TComponent::classInfo(), ftUnknown, refused},
    };
    OwnedPtr<TParams> params(TParams::Create());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The parameter starts with an unknown type, so the type found afterwards can come only
        // from the entry.
        TParam *param = params->CreateParam(ftUnknown, u"P"_s, ptInput);
        // Remembered so that a refused entry can be shown to have left the parameter as it was.
        const bool boundBefore = param->Bound();
        if (c.value.isEmpty()) {
            try {
                SetParamFromEntry(param, c.entry);
                ADD_FAILURE() << "no exception";
            } catch (const EDatabaseError &e) {
                EXPECT_EQ(e.message(), u"Недопустимое значение для параметра 'P'"_s);
            }
            EXPECT_EQ(param->DataType(), ftUnknown);
            EXPECT_EQ(param->Bound(), boundBefore) << "the parameter took no value";
        } else {
            SetParamFromEntry(param, c.entry);
            EXPECT_EQ(param->DataType(), c.type);
            EXPECT_TRUE(VarSameValue(param->Value(), c.value))
                << ::testing::PrintToString(param->Value());
        }
        params->Clear();
    }
    // A null parameter is ignored without an exception, even though the entry itself is valid.
    SetParamFromEntry(nullptr, 1);
}

} // namespace
} // namespace kiv
