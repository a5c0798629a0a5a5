// What a user sees of every column type the demo database uses, edge values included, read
// through a query and through a procedure list calling a set-returning function (as the lists
// call theirs): the field's class, IsNull, the typed value, DisplayText and AsString.
#include "data/datasets/kivdshelpers.h"
#include "data/datasets/tkivzeossplist.h"
#include "data/demodbfixture.h"
#include "platform/core/exceptions.h"
#include "platform/db/tfield.h"
#include "platform/sql/tzquery.h"
#include "support/datafixture.h"

#include <QStringList>

#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace kiv {
using namespace Qt::StringLiterals;
namespace valuetable_db_test {

// How a case reads the typed value.
enum class Typed { Integer, LargeInt, Float, Currency, DateTime, Boolean, Text, Bytes };

// Control characters written as \xNN, so that a line feed or a zero byte shows in a failure.
QString visible(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c.unicode() < 0x20)
            out += u"\\x%1"_s.arg(c.unicode(), 2, 16, QChar(u'0'));
        else
            out += c;
    }
    return out;
}

// The typed value written out so that NaN, -0 and the last digits show; a refused conversion
// gives its message.
QString typedText(const TField *field, Typed typed)
{
    try {
        switch (typed) {
        case Typed::Integer:
            return QString::number(field->AsInteger());
        case Typed::LargeInt:
            return QString::number(field->AsLargeInt());
        case Typed::Float: {
            const double value = field->AsFloat();
            return std::signbit(value) && value == 0 ? u"-0"_s : QString::number(value, 'g', 17);
        }
        case Typed::Currency:
            return QString::number(field->AsCurrency().raw());
        case Typed::DateTime:
            return QString::number(field->AsDateTime(), 'g', 17);
        case Typed::Boolean:
            return field->AsBoolean() ? u"true"_s : u"false"_s;
        case Typed::Text:
            return visible(field->AsString());
        case Typed::Bytes:
            return field->IsNull()
                ? u"<null>"_s
                : QString::fromLatin1(VarArrayToBytes(field->AsVariant()).toHex());
        }
    } catch (const Exception &e) {
        return u"error: "_s + e.message();
    }
    return {};
}

// One value: the literal, its typed read, and DisplayText and AsString of the query; the
// procedure list's texts where they differ (AsString follows DisplayText unless given).
struct Value
{
    QString literal;
    QString typed;
    QString queryShown;
    std::optional<QString> queryString = std::nullopt;
    std::optional<QString> listShown = std::nullopt;
    std::optional<QString> listString = std::nullopt;
};

struct Column
{
    QString sqlType;
    QString timeZone;
    Typed typed;
    QString queryClass;
    QString listClass;
    std::vector<Value> values;
    // When set, neither opens and this is the message.
    QString openError = {};
};

const QString kUtc = u"UTC"_s;
const QString kFar = u"Asia/Vladivostok"_s;

// The rows of literals in order.
QString valuesText(const Column &column)
{
    QStringList rows;
    for (std::size_t i = 0; i < column.values.size(); ++i)
        rows << u"(%1, %2::%3)"_s.arg(i + 1).arg(column.values[i].literal, column.sqlType);
    return u"SELECT t.v FROM (VALUES %1) AS t(n, v) ORDER BY t.n"_s.arg(rows.join(u", "_s));
}

// Fields of 1899-12-30 based days: the demo's timestamps and dates, edge values included.
const std::vector<Column> &columns()
{
    // Dates before 1899-12-30 count down; 0001-01-01 is the first day a date field holds.
    static const std::vector<Column> table = {
        {u"integer"_s, kUtc, Typed::Integer, u"TIntegerField"_s, u"TKIVIntegerField"_s,
            {{u"0"_s, u"0"_s, u"0"_s}, {u"'-2147483648'"_s, u"-2147483648"_s, u"-2147483648"_s},
                {u"2147483647"_s, u"2147483647"_s, u"2147483647"_s}, {u"NULL"_s, u"0"_s, u""_s}}},
        {u"smallint"_s, kUtc, Typed::Integer, u"TSmallintField"_s, u"TKIVSmallintField"_s,
            {{u"'-32768'"_s, u"-32768"_s, u"-32768"_s}, {u"32767"_s, u"32767"_s, u"32767"_s},
                {u"NULL"_s, u"0"_s, u""_s}}},
        {u"bigint"_s, kUtc, Typed::LargeInt, u"TLargeintField"_s, u"TKIVLargeIntField"_s,
            {{u"'-9223372036854775808'"_s, u"-9223372036854775808"_s, u"-9223372036854775808"_s},
                {u"9223372036854775807"_s, u"9223372036854775807"_s, u"9223372036854775807"_s},
                {u"NULL"_s, u"0"_s, u""_s}}},
        // The system's float field shows four exponent digits; AsString keeps the short form.
        {u"double precision"_s, kUtc, Typed::Float, u"TFloatField"_s, u"TKIVFloatField"_s,
            {{u"'NaN'"_s, u"nan"_s, u"NAN"_s}, {u"'Infinity'"_s, u"inf"_s, u"INF"_s},
                {u"'-Infinity'"_s, u"-inf"_s, u"-INF"_s}, {u"'-0'"_s, u"-0"_s, u"0"_s},
                {u"0.1"_s, u"0.10000000000000001"_s, u"0,1"_s},
                {u"1.7976931348623157e308"_s, u"1.7976931348623157e+308"_s,
                    u"1,79769313486232E308"_s, {}, u"1,79769313486232E0308"_s,
                    u"1,79769313486232E308"_s},
                {u"2.2250738585072014e-308"_s, u"2.2250738585072014e-308"_s,
                    u"2,2250738585072E-308"_s, {}, u"2,2250738585072E-0308"_s,
                    u"2,2250738585072E-308"_s},
                {u"4.9e-324"_s, u"4.9406564584124654e-324"_s, u"4,94065645841247E-324"_s, {},
                    u"4,94065645841247E-0324"_s, u"4,94065645841247E-324"_s},
                {u"-123456789.125"_s, u"-123456789.125"_s, u"-123456789,125"_s},
                {u"NULL"_s, u"0"_s, u""_s}}},
        // A function's result loses the scale, so every numeric reads as the exact decimal.
        {u"numeric(15,2)"_s, kUtc, Typed::Currency, u"TFMTBCDField"_s, u"TFMTBCDField"_s,
            {{u"9999999999999.99"_s, u"99999999999999900"_s, u"9999999999999,99"_s},
                {u"-9999999999999.99"_s, u"-99999999999999900"_s, u"-9999999999999,99"_s},
                {u"0.01"_s, u"100"_s, u"0,01"_s}, {u"-0.00"_s, u"0"_s, u"0,00"_s},
                {u"NULL"_s, u"0"_s, u""_s}}},
        {u"numeric(12,2)"_s, kUtc, Typed::Currency, u"TFMTBCDField"_s, u"TFMTBCDField"_s,
            {{u"9999999999.99"_s, u"99999999999900"_s, u"9999999999,99"_s},
                {u"-0.5"_s, u"-5000"_s, u"-0,50"_s}}},
        {u"numeric(12,3)"_s, kUtc, Typed::Currency, u"TFMTBCDField"_s, u"TFMTBCDField"_s,
            {{u"999999999.999"_s, u"9999999999990"_s, u"999999999,999"_s},
                {u"-0.001"_s, u"-10"_s, u"-0,001"_s}, {u"NULL"_s, u"0"_s, u""_s}}},
        // NaN is shown as the server sends it; it has no number to give.
        {u"numeric"_s, kUtc, Typed::Float, u"TFMTBCDField"_s, u"TFMTBCDField"_s,
            {{u"'NaN'"_s, u"error: \"NaN\" не является числом"_s, u"NaN"_s},
                {u"12345678901234567890.123456789"_s, u"1.2345678901234567e+19"_s,
                    u"12345678901234567890,123456789"_s},
                {u"-0.000000001"_s, u"-1.0000000000000001e-09"_s, u"-0,000000001"_s},
                {u"0"_s, u"0"_s, u"0"_s},
                {u"1e-20"_s, u"9.9999999999999995e-21"_s, u"0,00000000000000000001"_s},
                {u"NULL"_s, u"0"_s, u""_s}}},
        {u"boolean"_s, kUtc, Typed::Boolean, u"TBooleanField"_s, u"TKIVBooleanField"_s,
            {{u"true"_s, u"true"_s, u"True"_s}, {u"false"_s, u"false"_s, u"False"_s},
                {u"NULL"_s, u"false"_s, u""_s}}},
        // Infinite dates read as Null.
        {u"date"_s, kUtc, Typed::DateTime, u"TDateField"_s, u"TKIVDateField"_s,
            {{u"'0001-01-01'"_s, u"-693593"_s, u"01.01.0001"_s},
                {u"'1899-12-30'"_s, u"0"_s, u"30.12.1899"_s},
                {u"'1899-12-29'"_s, u"-1"_s, u"29.12.1899"_s},
                {u"'1900-03-01'"_s, u"61"_s, u"01.03.1900"_s},
                {u"'9999-12-31'"_s, u"2958465"_s, u"31.12.9999"_s},
                {u"'infinity'"_s, u"0"_s, u""_s}, {u"'-infinity'"_s, u"0"_s, u""_s},
                {u"NULL"_s, u"0"_s, u""_s}}},
        // Beyond what a date field holds: the open fails with the value named.
        {u"date"_s, kUtc, Typed::DateTime, {}, {}, {{u"'10000-01-01'"_s, {}, {}}},
            u"Значение \"10000-01-01\", полученное от сервера, не читается как значение типа "
            u"ftDate"_s},
        {u"date"_s, kUtc, Typed::DateTime, {}, {}, {{u"'0044-03-15 BC'"_s, {}, {}}},
            u"Значение \"0044-03-15 BC\", полученное от сервера, не читается как значение типа "
            u"ftDate"_s},
        // Fractions are rounded to milliseconds; a time rounded up to 24:00 is the day's end (1).
        {u"time"_s, kUtc, Typed::DateTime, u"TTimeField"_s, u"TKIVTimeField"_s,
            {{u"'00:00'"_s, u"0"_s, u"00:00:00"_s},
                {u"'12:34:56.789'"_s, u"0.52426839120370372"_s, u"12:34:56"_s},
                {u"'23:59:59.999'"_s, u"0.99999998842592597"_s, u"23:59:59"_s},
                {u"'23:59:59.999999'"_s, u"1"_s, u"00:00:00"_s},
                {u"'24:00'"_s, u"1"_s, u"00:00:00"_s}, {u"NULL"_s, u"0"_s, u""_s}}},
        // The system's date-time field shows the date alone. A time zone of the session does
        // not move a timestamp without one.
        {u"timestamp"_s, kFar, Typed::DateTime, u"TDateTimeField"_s, u"TKIVDateTimeField"_s,
            {{u"'1899-12-30 00:00'"_s, u"0"_s, u"30.12.1899"_s},
                {u"'0001-01-01 12:00'"_s, u"-693593.5"_s, u"01.01.0001 12:00:00"_s, {},
                    u"01.01.0001"_s},
                {u"'1600-06-15 06:30'"_s, u"-109405.27083333333"_s, u"15.06.1600 06:30:00"_s, {},
                    u"15.06.1600"_s},
                {u"'2024-02-29 13:45:10.5'"_s, u"45351.573038194445"_s, u"29.02.2024 13:45:10"_s,
                    {}, u"29.02.2024"_s},
                {u"'9999-12-31 23:59:59.999'"_s, u"2958465.9999999884"_s, u"31.12.9999 23:59:59"_s,
                    {}, u"31.12.9999"_s},
                // Rounded up into the next day, on either side of 1899-12-30.
                {u"'2024-12-31 23:59:59.9999'"_s, u"45658"_s, u"01.01.2025"_s},
                {u"'1899-12-28 23:59:59.9999'"_s, u"-1"_s, u"29.12.1899"_s},
                {u"'1899-12-29 23:59:59.9999'"_s, u"0"_s, u"30.12.1899"_s},
                {u"NULL"_s, u"0"_s, u""_s}}},
        // A timestamp with a zone reads as the session's wall time (before 1919 Vladivostok
        // kept its local mean time, +08:47:31).
        {u"timestamptz"_s, kUtc, Typed::DateTime, u"TDateTimeField"_s, u"TKIVDateTimeField"_s,
            {{u"'2024-03-31 01:30+00'"_s, u"45382.0625"_s, u"31.03.2024 01:30:00"_s, {},
                 u"31.03.2024"_s},
                {u"'1900-01-01 00:00+00'"_s, u"2"_s, u"01.01.1900"_s},
                {u"'9999-12-31 12:00+00'"_s, u"2958465.5"_s, u"31.12.9999 12:00:00"_s, {},
                    u"31.12.9999"_s},
                {u"NULL"_s, u"0"_s, u""_s}}},
        {u"timestamptz"_s, kFar, Typed::DateTime, u"TDateTimeField"_s, u"TKIVDateTimeField"_s,
            {{u"'2024-03-31 01:30+00'"_s, u"45382.479166666664"_s, u"31.03.2024 11:30:00"_s, {},
                 u"31.03.2024"_s},
                {u"'1900-01-01 00:00+00'"_s, u"2.3663310185185185"_s, u"01.01.1900 08:47:31"_s, {},
                    u"01.01.1900"_s},
                {u"'9999-12-31 12:00+00'"_s, u"2958465.9166666665"_s, u"31.12.9999 22:00:00"_s, {},
                    u"31.12.9999"_s},
                {u"NULL"_s, u"0"_s, u""_s}}},
        // A function's varchar loses its length, so the list's field is a memo.
        {u"varchar(20)"_s, kUtc, Typed::Text, u"TStringField"_s, u"TKIVMemoField"_s,
            {{u"'Счёт № 1'"_s, u"Счёт № 1"_s, u"Счёт № 1"_s}, {u"''"_s, u""_s, u""_s},
                {u"'  пробелы  '"_s, u"  пробелы  "_s, u"  пробелы  "_s},
                {u"'ЁЖЩЪ€😀'"_s, u"ЁЖЩЪ€😀"_s, u"ЁЖЩЪ€😀"_s}, {u"NULL"_s, u""_s, u""_s}}},
        // The platform's memo field shows its marker; the system's shows the text.
        {u"text"_s, kUtc, Typed::Text, u"TMemoField"_s, u"TKIVMemoField"_s,
            {{u"'строка' || chr(10) || 'вторая'"_s, u"строка\\x0aвторая"_s, u"(MEMO)"_s,
                 u"строка\\x0aвторая"_s, u"строка\\x0aвторая"_s},
                {u"''"_s, u""_s, u"(MEMO)"_s, u""_s, u""_s},
                {u"repeat('я', 5000)"_s, QString(5000, u'я'), u"(MEMO)"_s, QString(5000, u'я'),
                    QString(5000, u'я')},
                {u"NULL"_s, u""_s, u"(Memo)"_s, u""_s, u""_s}}},
        {u"bytea"_s, kUtc, Typed::Bytes, u"TBlobField"_s, u"TKIVBlobField"_s,
            {{u"'\\x00ff10'"_s, u"00ff10"_s, u"(BLOB)"_s, u"\\x00ÿ\\x10"_s},
                {u"''"_s, u""_s, u"(BLOB)"_s, u""_s},
                {u"NULL"_s, u"<null>"_s, u"(Blob)"_s, u""_s}}},
        {u"uuid"_s, kUtc, Typed::Text, u"TStringField"_s, u"TKIVStringField"_s,
            {{u"'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'"_s,
                 u"a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"_s,
                 u"a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"_s},
                {u"NULL"_s, u""_s, u""_s}}},
    };
    return table;
}

class DbValueTable : public datatest::DemoAliasTest
{
protected:
    void exec(const QString &sql)
    {
        OwnedPtr<TZQuery> run {TZQuery::Create(nullptr)};
        run->SetConnection(conn);
        run->SQL()->SetText(sql);
        run->ExecSQL();
    }

    TDataSet *query(const Column &column)
    {
        TZQuery *made = TZQuery::Create(owner.get());
        made->SetConnection(conn);
        made->SQL()->SetText(valuesText(column));
        return made;
    }

    // A function returning the same rows, called as the lists call theirs.
    TDataSet *procList(const Column &column, int index)
    {
        const QString name = u"kiv_value_table_%1"_s.arg(index);
        exec(u"CREATE FUNCTION %1() RETURNS TABLE (v %2) LANGUAGE sql AS $$ %3 $$"_s.arg(
            name, column.sqlType, valuesText(column)));
        TDataSet *made = NewProcListDataSet(owner.get());
        made->SetName(u"ValueTable%1"_s.arg(index));
        SetDataSetListID(made, u"KIV"_s);
        SetQuerySQL(made, u"SELECT * FROM %1()"_s.arg(name));
        return made;
    }
};

TEST_F(DbValueTable, EveryDemoTypeShowsTheSameThroughAQueryAndAProcedureList)
{
    int index = 0;
    for (const Column &column : columns()) {
        SCOPED_TRACE(u"%1 in %2"_s.arg(column.sqlType, column.timeZone).toStdString());
        exec(u"SET TIME ZONE '%1'"_s.arg(column.timeZone));
        TDataSet *list = procList(column, index++);
        ASSERT_EQ(list->ClassName(), u"TKIVZeosSPList"_s);
        const std::pair<TDataSet *, bool> sets[] = {{query(column), false}, {list, true}};
        for (const auto &[dataSet, isList] : sets) {
            TDataSet *set = dataSet;
            SCOPED_TRACE(isList ? "procedure list" : "query");
            if (!column.openError.isEmpty()) {
                // The procedure list names itself in its messages.
                EXPECT_EQ(datatest::messageOf([&] { set->Open(); }),
                    isList ? set->Name() + u": "_s + column.openError : column.openError);
                EXPECT_FALSE(set->Active());
                continue;
            }
            set->Open();
            TField *field = set->Fields(0);
            EXPECT_EQ(field->ClassName(), isList ? column.listClass : column.queryClass);
            ASSERT_EQ(set->RecordCount(), int(column.values.size()));
            set->First();
            for (const Value &value : column.values) {
                SCOPED_TRACE(value.literal.left(60).toStdString());
                const QString shown
                    = isList ? value.listShown.value_or(value.queryShown) : value.queryShown;
                const QString string = isList ? value.listString.value_or(value.listShown.value_or(
                                           value.queryString.value_or(value.queryShown)))
                                              : value.queryString.value_or(value.queryShown);
                EXPECT_EQ(field->IsNull(),
                    value.literal == u"NULL"_s || value.literal.contains(u"infinity"_s));
                EXPECT_EQ(typedText(field, column.typed), value.typed);
                EXPECT_EQ(visible(field->DisplayText()), shown);
                EXPECT_EQ(visible(field->AsString()), string);
                set->Next();
            }
            EXPECT_TRUE(set->Eof());
        }
    }
}

} // namespace valuetable_db_test
} // namespace kiv
