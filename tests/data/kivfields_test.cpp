/*
 * Checks the system's own field classes: which class serves each field type, and how values turn
 * into booleans, numbers and shown texts. KivFields opens an in-memory data set with one appended
 * row, and its tests set and read that row's fields without posting. KivStringFields runs each of
 * its cases on the plain and on the wide string field. Its later cases read through TTextColumn
 * and TSharedTexts, comparing each answer with AsString and, for shared texts, checking that a
 * repeated text is the same string in memory.
 */
#include "data/datasets/kivfields.h"
#include "env/kivenvintf.h"
#include "env/trootenv.h"
#include "platform/classes/classregistry.h"
#include "platform/core/exceptions.h"
#include "platform/db/tdatasource.h"
#include "platform/db/tfielddefs.h"
#include "platform/db/tmemdataset.h"
#include "support/fakeclsroot.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace kiv {
using namespace Qt::StringLiterals;
namespace {

// An in-memory data set that makes its fields of the system's own classes, as locations do.
class TKivFieldsTestDataSet : public TMemDataSet
{
    KIV_CLASS(TKivFieldsTestDataSet, TMemDataSet)

protected:
    using TMemDataSet::TMemDataSet;
    // The own class wins; a type without one, such as ftCursor, falls back to the platform's
    // choice.
    const ClassInfo *GetFieldClass(TFieldType type) const override
    {
        const ClassInfo *own = KIVFieldClass(type);
        return own ? own : TMemDataSet::GetFieldClass(type);
    }
};

// A grid that owns a master source and answers the rows selected in it.
class TKivFieldsTestSelectingOwner : public TComponent, public IrMultiSelect
{
    KIV_CLASS(TKivFieldsTestSelectingOwner, TComponent)

public:
    static void describe(ClassBuilder<TKivFieldsTestSelectingOwner> &c)
    {
        c.implements<IrMultiSelect>();
    }
    // A fixed selection, which the SP_IDS test expects back unchanged.
    QString GetSelectionText() override { return u"3,5,8"_s; }
    void MultiSelectHook() override { }

protected:
    using TComponent::TComponent;
};

TEST(KivFieldClassTable, OwnClassPerFieldType)
{
    // A null name means the type has no class of its own. Several types share one: four further
    // types use the blob class, and ftFixedChar uses the string class.
    const std::pair<TFieldType, const char *> expected[] = {{ftUnknown, nullptr},
        {ftString, "TKIVStringField"}, {ftSmallint, "TKIVSmallintField"},
        {ftInteger, "TKIVIntegerField"}, {ftWord, "TKIVWordField"}, {ftBoolean, "TKIVBooleanField"},
        {ftFloat, "TKIVFloatField"}, {ftCurrency, "TKIVCurrencyField"}, {ftBCD, "TKIVBCDField"},
        {ftDate, "TKIVDateField"}, {ftTime, "TKIVTimeField"}, {ftDateTime, "TKIVDateTimeField"},
        {ftBytes, "TKIVBytesField"}, {ftVarBytes, "TKIVVarBytesField"},
        {ftAutoInc, "TKIVAutoIncField"}, {ftBlob, "TKIVBlobField"}, {ftMemo, "TKIVMemoField"},
        {ftGraphic, "TKIVGraphicField"}, {ftFmtMemo, "TKIVBlobField"},
        {ftParadoxOle, "TKIVBlobField"}, {ftDBaseOle, "TKIVBlobField"},
        {ftTypedBinary, "TKIVBlobField"}, {ftCursor, nullptr}, {ftFixedChar, "TKIVStringField"},
        {ftWideString, "TKIVWideStringField"}, {ftLargeint, "TKIVLargeIntField"}, {ftADT, nullptr},
        {ftWideMemo, nullptr}};
    for (const auto &[type, name] : expected) {
        SCOPED_TRACE(int(type));
        const ClassInfo *cls = KIVFieldClass(type);
        if (name) {
            // ASSERT rather than EXPECT, because the next line reads through the pointer.
            ASSERT_NE(cls, nullptr);
            EXPECT_EQ(cls->name(), QString::fromLatin1(name));
        } else {
            EXPECT_EQ(cls, nullptr);
        }
    }
}

TEST(KivFieldClassTable, RegistersClassesAndTheFieldTypeConstants)
{
    InitRootEnv();
    auto host = std::make_shared<scripttest::FakeClsRoot>();
    // The host has to be in place before RegisterFieldClasses, which reports to it. The test
    // shares ownership, so the log can still be read after DoneRootEnv.
    RootEnv()->SetHost(host);
    RegisterFieldClasses();
    DoneRootEnv();
    // Nineteen is the number of different class names in the table of the test above: 24 types
    // have a class, and five of them reuse one already listed.
    EXPECT_EQ(host->log.filter(u"ClassDescOf "_s).size(), 19);
    EXPECT_TRUE(host->log.contains(u"ClassDescOf TKIVLargeIntField"_s));
    // The lists are compared whole, so the order of the constants counts as well as their values.
    EXPECT_EQ(host->log.filter(u"AddConst "_s),
        (QStringList {u"AddConst ftCursor 22"_s, u"AddConst ftFixedChar 23"_s,
            u"AddConst ftWideString 24"_s, u"AddConst ftLargeint 25"_s}));
    EXPECT_EQ(FindClass(u"TKIVMemoField"_s), TKIVMemoField::classInfo());
}

// One row with a field of each kind the own classes change.
class KivFields : public testing::Test
{
protected:
    KivFields()
    {
        // The second number is the size, given for the two string fields and 0 for the others.
        const std::pair<const char16_t *, std::pair<TFieldType, int>> defs[]
            = {{u"S", {ftString, 20}}, {u"W", {ftWideString, 20}}, {u"I", {ftInteger, 0}},
                {u"L", {ftLargeint, 0}}, {u"F", {ftFloat, 0}}, {u"D", {ftDateTime, 0}},
                {u"M", {ftMemo, 0}}};
        for (const auto &[name, def] : defs)
            data->FieldDefs()->Add(QString::fromUtf16(name), def.first, def.second);
        // The definitions must be complete before Open, which makes the fields from them; Append
        // then gives a row in edit state, so the tests can set values at once.
        data->Open();
        data->Append();
    }

    TField *field(const char16_t *name) { return data->FieldByName(QString::fromUtf16(name)); }

    OwnedPtr<TComponent> owner {TComponent::Create(nullptr)};
    // Owned by owner, which is declared first and therefore exists when this initializer runs.
    TKivFieldsTestDataSet *data = TKivFieldsTestDataSet::Create(owner.get());
};

TEST_F(KivFields, DataSetFieldsAreOfTheOwnClasses)
{
    EXPECT_EQ(field(u"S")->ClassType(), TKIVStringField::classInfo());
    EXPECT_EQ(field(u"W")->ClassType(), TKIVWideStringField::classInfo());
    EXPECT_EQ(field(u"I")->ClassType(), TKIVIntegerField::classInfo());
    EXPECT_EQ(field(u"L")->ClassType(), TKIVLargeIntField::classInfo());
    EXPECT_EQ(field(u"F")->ClassType(), TKIVFloatField::classInfo());
    EXPECT_EQ(field(u"D")->ClassType(), TKIVDateTimeField::classInfo());
    EXPECT_EQ(field(u"M")->ClassType(), TKIVMemoField::classInfo());
}

TEST_F(KivFields, NumbersReadAsBooleansAndWriteOneAndZero)
{
    struct Case
    {
        const char16_t *name;
        Variant value;
        bool expected;
    };
    // Anything but zero is true and Null is false. Two values would expose a lossy conversion:
    // 2^40 has only zeros in its low 32 bits, and -0.5 truncates to 0. Not a number counts as
    // true, since it is not equal to zero.
    const Case cases[] = {{u"I", Variant(-3), true}, {u"I", Variant(0), false},
        {u"I", Null(), false}, {u"L", Variant(qint64(1) << 40), true}, {u"L", Variant(0), false},
        {u"F", Variant(-0.5), true}, {u"F", Variant(0.0), false},
        {u"F", Variant(std::numeric_limits<double>::quiet_NaN()), true}, {u"F", Null(), false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(
            QString::fromUtf16(c.name).toStdString() + " " + c.value.toString().toStdString());
        field(c.name)->SetValue(c.value);
        EXPECT_EQ(field(c.name)->AsBoolean(), c.expected);
    }
    for (const char16_t *name : {u"I", u"L", u"F"}) {
        field(name)->SetAsBoolean(true);
        EXPECT_EQ(field(name)->AsInteger(), 1);
        field(name)->SetAsBoolean(false);
        EXPECT_EQ(field(name)->AsInteger(), 0);
    }
}

TEST_F(KivFields, FloatTakesNotANumberAndInfinitiesInAnyCase)
{
    TField *f = field(u"F");
    // The words are taken both as typed text and through SetAsString, with either sign and in
    // mixed case.
    f->SetEditText(u"inf"_s);
    EXPECT_EQ(f->AsFloat(), std::numeric_limits<double>::infinity());
    f->SetAsString(u"-Inf"_s);
    EXPECT_EQ(f->AsFloat(), -std::numeric_limits<double>::infinity());
    f->SetEditText(u"nan"_s);
    EXPECT_TRUE(std::isnan(f->AsFloat()));
    // The decimal separator is a comma here. This value is also the one the refused text below
    // must leave in place; "infinite" begins like "inf", so the word has to match as a whole.
    f->SetEditText(u"2,5"_s);
    EXPECT_EQ(f->AsFloat(), 2.5);
    // Not a number and no such word: the conversion error, the value kept.
    EXPECT_THROW(f->SetEditText(u"infinite"_s), Exception);
    EXPECT_EQ(f->AsFloat(), 2.5);
}

TEST_F(KivFields, FloatTextsByFormat)
{
    auto *f = static_cast<TKIVFloatField *>(field(u"F"));
    f->SetAsFloat(1234.5);
    EXPECT_EQ(f->DisplayText(), u"1234,5"_s);
    // Until an edit format is set, the display format governs Text as well.
    f->SetDisplayFormat(u"0.00"_s);
    EXPECT_EQ(f->DisplayText(), u"1234,50"_s);
    EXPECT_EQ(f->Text(), u"1234,50"_s);
    // Each text now follows its own format. The edit format has no decimals, so 1234.5 becomes
    // 1235: the half is rounded up, not to the even 1234.
    f->SetEditFormat(u"0"_s);
    EXPECT_EQ(f->Text(), u"1235"_s);
    EXPECT_EQ(f->DisplayText(), u"1234,50"_s);
    // Both formats are emptied first so that the currency flag decides. Text then has two
    // decimals, and DisplayText is only required to differ from it.
    f->SetDisplayFormat(QString());
    f->SetEditFormat(QString());
    f->SetCurrency(true);
    EXPECT_EQ(f->Text(), u"1234,50"_s);
    EXPECT_NE(f->DisplayText(), f->Text());
    f->Clear();
    EXPECT_EQ(f->DisplayText(), QString());
}

TEST_F(KivFields, DateTimeWithoutFormatShowsItsDate)
{
    TField *d = field(u"D");
    // The value carries a time, 15:45:10, which neither text shows while no format is set.
    d->SetAsDateTime(EncodeDateTime(2024, 3, 7, 15, 45, 10, 0));
    EXPECT_EQ(d->DisplayText(), u"07.03.2024"_s);
    EXPECT_EQ(d->Text(), u"07.03.2024"_s);
    // In this format mm is the month and nn the minutes, so 7 March, 15:45 gives "07.03 15:45".
    static_cast<TKIVDateTimeField *>(d)->SetDisplayFormat(u"dd.mm hh:nn"_s);
    EXPECT_EQ(d->DisplayText(), u"07.03 15:45"_s);
    d->Clear();
    EXPECT_EQ(d->DisplayText(), QString());
}

TEST_F(KivFields, MemoShowsItsText)
{
    // The whole content is shown with its line break, not a placeholder or the first line alone.
    field(u"M")->SetAsString(u"Первая строка\nвторая"_s);
    EXPECT_EQ(field(u"M")->DisplayText(), u"Первая строка\nвторая"_s);
}

// The string classes behave alike; each case runs on both.
class KivStringFields : public KivFields, public testing::WithParamInterface<const char16_t *>
{
protected:
    // The test parameter is the field's name, "S" or "W".
    TField *text() { return field(GetParam()); }
    // Each class has its own SetDisplayValues, so the field is cast to its real class: the checked
    // cast yields null for the wide field, which then takes the second branch.
    void setDisplayValues(const QString &value)
    {
        if (auto *plain = AsClassOrNil<TKIVStringField>(text()))
            plain->SetDisplayValues(value);
        else
            static_cast<TKIVWideStringField *>(text())->SetDisplayValues(value);
    }
};

TEST_P(KivStringFields, FirstCharacterReadsAsBoolean)
{
    // Only the first character matters and its case does not: "Да" and "да" are both true. A
    // character that is not one of the true ones, such as "x", reads as false, and so do an empty
    // text and Null.
    const std::pair<QString, bool> cases[] = {{u"+"_s, true}, {u"1"_s, true}, {u"True"_s, true},
        {u"yes"_s, true}, {u"Да"_s, true}, {u"да"_s, true}, {u"0"_s, false}, {u"Нет"_s, false},
        {u"F"_s, false}, {u""_s, false}, {u"x"_s, false}};
    for (const auto &[value, expected] : cases) {
        SCOPED_TRACE(value.toStdString());
        text()->SetAsString(value);
        EXPECT_EQ(text()->AsBoolean(), expected);
    }
    text()->Clear();
    EXPECT_FALSE(text()->AsBoolean());
}

TEST_P(KivStringFields, NullReadsAsTheNumberZero)
{
    // Null gives 0 rather than a conversion error, while a stored text is still converted.
    text()->Clear();
    EXPECT_EQ(text()->AsInteger(), 0);
    EXPECT_EQ(text()->AsFloat(), 0.0);
    text()->SetAsString(u"12"_s);
    EXPECT_EQ(text()->AsInteger(), 12);
}

TEST_P(KivStringFields, DisplayValuesShowAndTakeThePair)
{
    setDisplayValues(u"Да;Нет"_s);
    struct Case
    {
        const char *name;
        Variant stored;
        QString shown;
    };
    const Case shown[] = {{"one", Variant(u"1"_s), u"Да"_s}, {"zero", Variant(u"0"_s), u"Нет"_s},
        {"null", Null(), u""_s}};
    for (const Case &c : shown) {
        SCOPED_TRACE(c.name);
        // The qualified call bypasses an override in the field's class, so "1" and "0" are stored
        // as they are and only the reading side is tested.
        text()->TField::SetAsVariant(c.stored);
        EXPECT_EQ(text()->DisplayText(), c.shown);
        EXPECT_EQ(text()->Text(), c.shown);
    }
    struct Typed
    {
        QString typed;
        bool isNull;
        QString shown;
    };
    // The beginning of either text is enough, in any case: "н" and "НЕТ" both select "Нет". An
    // empty text becomes Null. "может" matches neither text, is stored unchanged and shows "Нет"
    // because its first letter is not a true one.
    const Typed typed[] = {{u"н"_s, false, u"Нет"_s}, {u"Д"_s, false, u"Да"_s},
        {u"НЕТ"_s, false, u"Нет"_s}, {u""_s, true, u""_s}, {u"может"_s, false, u"Нет"_s}};
    for (const Typed &t : typed) {
        SCOPED_TRACE(t.typed.toStdString());
        text()->SetEditText(t.typed);
        EXPECT_EQ(text()->IsNull(), t.isNull);
        EXPECT_EQ(text()->DisplayText(), t.shown);
    }
    // Any other text is kept as typed.
    EXPECT_EQ(text()->AsString(), u"может"_s);
}

TEST_P(KivStringFields, DisplayValuesWithoutSemicolonShowNothingForFalse)
{
    // Without a semicolon the whole string is the text for true and the text for false is empty,
    // so "N" displays as nothing.
    setDisplayValues(u"Отмечено"_s);
    text()->SetAsString(u"Y"_s);
    EXPECT_EQ(text()->DisplayText(), u"Отмечено"_s);
    text()->SetAsString(u"N"_s);
    EXPECT_EQ(text()->DisplayText(), QString());
    // An empty text is false when the false text is empty.
    text()->SetEditText(QString());
    EXPECT_FALSE(text()->IsNull());
    EXPECT_FALSE(text()->AsBoolean());
}

TEST_P(KivStringFields, VariantsWithDisplayValuesGoThroughTheBooleanLetters)
{
    setDisplayValues(u"Да;Нет"_s);
    text()->SetValue(Variant(u"Yes"_s));
    EXPECT_TRUE(text()->AsBoolean());
    text()->SetValue(Variant(u"н"_s));
    EXPECT_FALSE(text()->AsBoolean());
    // An unknown character is stored and reads as false; it does not turn into Null.
    text()->SetValue(Variant(u"?"_s));
    EXPECT_FALSE(text()->AsBoolean());
    EXPECT_FALSE(text()->IsNull());
    text()->SetValue(Variant(1));
    EXPECT_TRUE(text()->AsBoolean());
    text()->SetValue(Variant(u""_s));
    EXPECT_TRUE(text()->IsNull());
    // A required field may not fall back to Null, so the same empty text that gave Null just above
    // is now stored as a false value.
    text()->SetRequired(true);
    text()->SetValue(Variant(u""_s));
    EXPECT_FALSE(text()->IsNull());
    EXPECT_FALSE(text()->AsBoolean());
    // Without display values a variant is stored as its text.
    setDisplayValues(QString());
    text()->SetValue(Variant(42));
    EXPECT_EQ(text()->AsString(), u"42"_s);
}

// A text column answers what AsString answers, row after row: Null stays a null text, an empty
// text an empty one that is not null, whether or not an earlier answer is still held.
TEST_P(KivStringFields, ATextColumnReadsWhatAsStringReads)
{
    // One column serves all the cases and reads the field's current value each time, so it need
    // not be made again per row.
    const TTextColumn column(text());
    struct Case
    {
        const char *name;
        std::optional<QString> stored; // nullopt: Null
        // The expected textSize: -1 for Null, otherwise the number of characters, as with the four
        // in "漢字 €".
        qsizetype size;
    };
    const QString longText(1500, u'ж');
    // The order is part of the test: an empty text and a Null each come after longer ones, where a
    // remainder of the earlier answer would show.
    const Case cases[] = {
        {"null", std::nullopt, -1},
        {"empty", u""_s, 0},
        {"ascii", u"F1"_s, 2},
        {"empty after a text", u""_s, 0},
        {"cyrillic with a break mark", u"Поле~'1"_s, 7},
        {"outside one byte", u"漢字 €"_s, 4},
        {"longer than the kept buffer", longText, 1500},
        {"null after a text", std::nullopt, -1},
        {"empty after null", u""_s, 0},
    };
    // Earlier answers are kept while later rows are read, so the checks after the loop show that
    // reading on does not overwrite a string already handed out.
    std::vector<QString> held;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored)
            text()->SetAsString(*c.stored);
        else
            text()->Clear();
        const QString expected = text()->AsString();
        const QString read = column.text();
        EXPECT_EQ(read, expected);
        // QString treats a null and an empty string as equal, so nullness needs its own
        // comparison.
        EXPECT_EQ(read.isNull(), expected.isNull());
        EXPECT_EQ(read.isNull(), !c.stored.has_value());
        EXPECT_EQ(static_cast<TStringField *>(text())->textSize(), c.size);
        held.push_back(read);
    }
    EXPECT_EQ(held[2], u"F1"_s);
    EXPECT_EQ(held[4], u"Поле~'1"_s);
}

// A shared read answers what AsString answers, row after row; a text met before is the string
// made for it then (one string however many rows repeat it), a converted one is converted once,
// and a text that differs from a filed one in any character, in length or in form is not taken
// for it.
TEST_P(KivStringFields, ASharedTextColumnReadsWhatAsStringReads)
{
    const TTextColumn column(text());
    TSharedTexts shared;
    TSharedTexts convertedTexts;
    // Keeps Null as a null text and puts anything else in angle brackets, so an empty text becomes
    // "<>" and a converted answer cannot be mistaken for a plain one.
    const auto mark
        = [](const QString &read) { return read.isNull() ? QString() : u"<"_s + read + u">"_s; };
    int conversions = 0;
    const auto convert = [&conversions, &mark](const QString &read) {
        ++conversions;
        return mark(read);
    };
    // One character over the limit, so this text is read correctly but not filed.
    const QString longText(TSharedTexts::kMaxLength + 1, u'ж');
    // Near misses stand close together: F1 and F2 differ in the last character, F and F10 in
    // length, f1 in case. Some come back later, F2 only after many other rows.
    const std::optional<QString> rows[] = {std::nullopt, u""_s, u"F1"_s, u"F2"_s, u"F1"_s, u"F"_s,
        u"F10"_s, u"f1"_s, u"Поле 1"_s, u"Поле 1"_s, u"Поле 2"_s, u"漢字"_s, u"漢字"_s, longText,
        longText, u"F2"_s, std::nullopt, u""_s};
    // Holds the first string read for each text. Keeping it alive matters: a freed buffer's
    // address could be used again and make two different strings look like one.
    std::map<QString, QString> first;
    std::map<QString, QString> firstConverted;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        if (rows[i])
            text()->SetAsString(*rows[i]);
        else
            text()->Clear();
        const QString expected = text()->AsString();
        const QString read = column.sharedText(shared);
        EXPECT_EQ(read, expected);
        EXPECT_EQ(read.isNull(), expected.isNull());
        const int before = conversions;
        const QString converted = column.sharedText(convertedTexts, convert);
        EXPECT_EQ(converted, mark(expected));
        // Empty and Null texts are checked for their value only; they are not filed, as the counts
        // at the end show.
        if (expected.isEmpty())
            continue;
        const bool repeated = first.count(expected) > 0;
        const bool filed = expected.size() <= TSharedTexts::kMaxLength;
        if (!repeated) {
            first[expected] = read;
            firstConverted[expected] = converted;
        }
        // A text filed before is that string again; a long one is made every time.
        if (repeated) {
            // Equal data pointers mean the same shared string. The second F1 must match its first
            // reading, while the second long text must have a buffer of its own.
            EXPECT_EQ(read.constData() == first[expected].constData(), filed);
            EXPECT_EQ(converted.constData() == firstConverted[expected].constData(), filed);
        }
        // A new text costs one conversion, a repeated filed one none, and the long text one each
        // time.
        EXPECT_EQ(conversions - before, repeated && filed ? 0 : 1);
    }
    EXPECT_EQ(shared.count(), 8u); // F1, F2, F, F10, f1, two captions, the wide text
    EXPECT_EQ(convertedTexts.count(), 8u);
}

// A table that has filed its most starts afresh and still answers every text right.
TEST_P(KivStringFields, ASharedTextTableStaysBounded)
{
    const TTextColumn column(text());
    TSharedTexts shared;
    // Ten rows more than the table can hold, enough to make it start afresh once.
    const std::size_t total = TSharedTexts::kMaxTexts + 10;
    for (std::size_t i = 0; i < total; ++i) {
        // The values repeat after kMaxTexts + 5. The first kMaxTexts rows fill the table, the next
        // five are new and begin the fresh one, and the last five bring back texts 0 to 4, which
        // are filed a second time. That leaves 10 texts, which is total minus kMaxTexts.
        const QString value = u"Текст "_s + QString::number(i % (TSharedTexts::kMaxTexts + 5));
        text()->SetAsString(value);
        ASSERT_EQ(column.sharedText(shared), value) << i;
        ASSERT_LE(shared.count(), TSharedTexts::kMaxTexts);
    }
    // The first texts were filed again after the table started afresh.
    EXPECT_EQ(shared.count(), total - TSharedTexts::kMaxTexts);
    text()->SetAsString(u"Текст 3"_s);
    const QString again = column.sharedText(shared);
    EXPECT_EQ(again, u"Текст 3"_s);
    // Text 3 is among those filed again, so two readings give one and the same string.
    EXPECT_EQ(again.constData(), column.sharedText(shared).constData());
}

// Names the two runs by the first letter of the field name. Test names within a suite must be
// unique, so a third field would need a branch of its own.
std::string stringFieldClassName(const testing::TestParamInfo<const char16_t *> &param)
{
    return param.param[0] == u'S' ? "String" : "WideString";
}

INSTANTIATE_TEST_SUITE_P(
    Classes, KivStringFields, testing::Values(u"S", u"W"), stringFieldClassName);

TEST(KivStringFieldSelection, CalculatedSpIdsReadsTheMasterOwnersSelection)
{
    OwnedPtr<TComponent> owner(TComponent::Create(nullptr));
    auto *grid = TKivFieldsTestSelectingOwner::Create(owner.get());
    // The grid owns the source, and this ownership is the only link from the detail data set to
    // the selection.
    auto *masterSource = TDataSource::Create(grid);
    auto *detail = TKivFieldsTestDataSet::Create(owner.get());
    auto *ids = TKIVStringField::Create(detail);
    // Name, kind and size are set before the field joins the data set, and both fields are in
    // place before it opens.
    ids->SetFieldName(u"SP_IDS"_s);
    ids->SetFieldKind(fkCalculated);
    ids->SetSize(100);
    ids->SetDataSet(detail);
    auto *other = TKIVStringField::Create(detail);
    other->SetFieldName(u"OTHER"_s);
    other->SetFieldKind(fkCalculated);
    other->SetDataSet(detail);
    detail->Open();
    // With no master source there is no owner to ask, and the field reads as empty.
    EXPECT_EQ(ids->AsString(), QString());
    // The data set is closed while its master source changes and opened again, so the calculated
    // field gets its value anew.
    detail->Close();
    detail->SetMasterSource(masterSource);
    detail->Open();
    EXPECT_EQ(ids->AsString(), u"3,5,8"_s);
    EXPECT_EQ(ids->DisplayText(), u"3,5,8"_s);
    // This field is calculated too and sits in the same data set; it stays empty because the
    // selection goes by the field name SP_IDS.
    EXPECT_EQ(other->AsString(), QString());
}

} // namespace
} // namespace kiv
