/*
 * Exercises the data-reading rules at three levels: the format parser and selector list called
 * directly, the READFILE key inside a whole report run, and ReadBytes fed damaged input without a
 * run. In the run tests, DataReadRun::read writes the bytes to a temporary file and leaves the
 * target table in a global, and a substitute REPQ handler gives that table to the run before
 * READFILE executes. Tables are built from a short field spec by addFields and compared as text
 * through dump. The error messages are shared by the run tests and the damaged-input tests, so a
 * change of wording shows in both.
 */
#include "platform/core/codepage.h"
#include "platform/core/datetimetext.h"
#include "reports/build/kivvorn_data.h"
#include "reports/build/kivvorn_dataread.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvorndriver.h"
#include "reports/language/kivvornflowkeys.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "reports/output/kivvornformatstring.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;
using namespace std::string_literals;

namespace datareadtest {

// Goes through QString to UTF-8, so results can be compared directly with the Cyrillic literals in
// these tests.
std::string text(const AnsiString &value)
{
    return fromAnsi(value).toStdString();
}

// "VALUE, NAME, 'lit'": each part as TYPE or TYPE(args) or 'literal'.
std::string describe(const TCellPartsVar &parts)
{
    // An empty format text parses successfully but leaves the holder null, so "none" tells that
    // case from a list of parts.
    if (!parts)
        return "none";
    // Indexed by PartType, so the order must follow the enum. The blank entry keeps DATA at index
    // 7; literal parts take the branch below and do not look themselves up here.
    static const char *const names[]
        = {"VALUE", "NAME", "SOMESPACE", "WHITESPACE", "SYMBS", "VALLEN", "", "DATA"};
    std::string out;
    for (const TCellPart &part : parts->Items) {
        if (!out.empty())
            out += ", ";
        // The literal is printed as stored, without escaping it again, so 'a\+b' in a format shows
        // here as 'a+b'.
        if (part.PartType == cptString)
            out += "'" + part.Literal + "'";
        else
            out += names[part.PartType] + (part.Args.empty() ? "" : "(" + part.Args + ")");
    }
    return out;
}

// A failed parse still leaves the parts read before the failure. "Name+Value(" returns false but
// keeps NAME, and a lone quote returns false with one empty literal.
TEST(DataReadRules, FormatTextsParseIntoParts)
{
    struct Case
    {
        const char *text;
        bool ok;
        const char *parts;
    };
    // A bare word that is no keyword becomes a literal without its outer spaces, as " abc " does.
    // Keywords are found in any case, while the arguments of SYMBS are kept exactly, the space in
    // "( ,)" included.
    const Case cases[] = {
        {"Name+'='+Value+';'", true, "NAME, '=', VALUE, ';'"},
        {"", true, "none"},
        {" abc + 'x' ", true, "'abc', 'x'"},
        {"SYMBS( ,)+Value", true, "SYMBS( ,), VALUE"},
        {"Symbs+WhiteSpace+SomeSpace", true, "SYMBS, WHITESPACE, SOMESPACE"},
        {"'HDR'+Data+'END'", true, "'HDR', DATA, 'END'"},
        {"ValLen+Value", true, "VALLEN, VALUE"},
        // An escaped "+" stays in the literal.
        {"'a\\+b'+Value", true, "'a+b', VALUE"},
        {"Name+Value(", false, "NAME"},
        {"'", true, "''"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TCellPartsVar parts;
        // EXPECT rather than ASSERT, because the parts are compared for failed formats too.
        EXPECT_EQ(ParseCellParts(parts, c.text), c.ok);
        EXPECT_EQ(describe(parts), c.parts);
    }
}

// The setters split a comma list into selectors and look each up by kind, upper-cased name and FOR
// state. A field selector that is found gets just the item being set and keeps its others.
TEST(DataReadRules, PropertiesFindTheirSelectorAndOverrideItemByItem)
{
    TReadDataCellProps props;
    // Makes two properties, A and B; the space after the comma is not part of the name.
    ASSERT_TRUE(SetCellFormat(props, cfkField, "a, b", "Value", naAll, ""));
    SetCellValueLength(props, cfkField, "A", 5, naAll, "");
    // Finds the same property as "A" above, so the format is replaced while the length 5 set
    // before stays.
    ASSERT_TRUE(SetCellFormat(props, cfkField, "a", "Name+Value", naAll, ""));
    // Another FOR state is another selector.
    SetCellValueLength(props, cfkField, "a", 7, naNullAble, "");
    // A, B and the NullAble A. The repeated calls for "a" with naAll added nothing.
    ASSERT_EQ(props.Count(), 3);
    EXPECT_EQ(props.GetItem(0).SelName, "A");
    EXPECT_EQ(describe(props.GetItem(0).Format), "NAME, VALUE");
    EXPECT_EQ(props.GetItem(0).ValueLength, 5);
    EXPECT_EQ(props.GetItem(1).SelName, "B");
    EXPECT_EQ(props.GetItem(2).ValueLength, 7);
    // The NullAble selector starts empty: it takes no format from the naAll selector of the same
    // name.
    EXPECT_FALSE(props.GetItem(2).HasFormat);
    // By types a new property every time.
    SetCellLenBytes(props, cfkType, "Integer", 2, naAll, "");
    SetCellLenBytes(props, cfkType, "Integer", 3, naAll, "");
    SetCellLenBytes(props, cfkType, "*", 4, naAll, "");
    ASSERT_EQ(props.Count(), 6);
    EXPECT_EQ(props.GetItem(3).SelType, int(ftInteger));
    // The wildcard has no field type, so -1 stands in SelType and IsWildcard reports it.
    EXPECT_EQ(props.GetItem(5).SelType, -1);
    EXPECT_TRUE(props.GetItem(5).IsWildcard());
    EXPECT_FALSE(props.GetItem(3).IsWildcard());
    // A format that does not parse stops the list there.
    EXPECT_FALSE(SetCellFormat(props, cfkField, "c,d", "Value(", naAll, ""));
    // Seven rather than eight: the first name of the list was added before its format failed, and
    // the second was not reached.
    EXPECT_EQ(props.Count(), 7);
}

// Kind, selector, nullability and filter must all agree for a match; each refused case breaks one
// of them.
TEST(DataReadRules, MatchesBySelectorNullabilityAndFilter)
{
    struct Case
    {
        TCellFieldKind kind;
        const char *selector;
        TNullAble nullAble;
        const char *filter;
        const char *fieldName;
        TFieldType type;
        bool nullable;
        const char *fieldFilter;
        bool matches;
    };
    // Type words cover families: Integer accepts ftSmallint and Date accepts ftDateTime, while
    // "word", which names no type, matches a string field. A selector without a filter accepts the
    // field, but a selector with one refuses a field that has none.
    const Case cases[] = {
        {cfkField, "*", naAll, "", "x", ftString, true, "", true},
        {cfkField, "Abc", naAll, "", "aBC", ftString, true, "", true},
        {cfkField, "abc", naAll, "", "abd", ftString, true, "", false},
        {cfkType, "Date", naAll, "", "d", ftDateTime, true, "", true},
        {cfkType, "Integer", naAll, "", "n", ftSmallint, true, "", true},
        {cfkType, "Float", naAll, "", "n", ftInteger, true, "", false},
        {cfkType, "word", naAll, "", "s", ftString, true, "", true},
        {cfkField, "*", naNullAble, "", "x", ftString, false, "", false},
        {cfkField, "*", naNotNullAble, "", "x", ftString, false, "", true},
        {cfkField, "*", naNotNullAble, "", "x", ftString, true, "", false},
        // FOR keeps the filter upper-cased; the field's own may be in any case.
        {cfkField, "*", naAll, "NUM", "x", ftString, true, "num", true},
        {cfkField, "*", naAll, "NUM", "x", ftString, true, "other", false},
        {cfkField, "*", naAll, "NUM", "x", ftString, true, "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.selector) + " / " + c.fieldName);
        // A new list for each case, so FindOrAdd has to build the property and cannot return one
        // left by an earlier case.
        TReadDataCellProps props;
        const TReadDataCellProp &prop = props.FindOrAdd(c.kind, c.selector, c.nullAble, c.filter);
        EXPECT_EQ(prop.Matches(c.fieldName, c.type, c.nullable, c.fieldFilter), c.matches);
    }
}

// Words are matched in any case. A word that is not recognised, the empty one included, falls back
// to deANSI with kind 0.
TEST(DataReadRules, EncodingWords)
{
    struct Case
    {
        const char *word;
        TDataEncoding encoding;
        int kind;
    };
    const Case cases[] = {{"binary", deBinary, 0}, {"Unicode", deUnicode, 0}, {"OEM", deOEM, 5},
        {"koi8r", deOEM, 3}, {"KOI8U", deOEM, 4}, {"iso", deOEM, 6}, {"cp1251", deANSI, 0},
        {"", deANSI, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        // Starts at a value no case expects, so the cases expecting 0 also prove that the call
        // writes the kind.
        std::int32_t kind = -1;
        EXPECT_EQ(EncodingOfWord(c.word, kind), c.encoding);
        EXPECT_EQ(kind, c.kind);
    }
}

// ---- the keys and the reader, through a run ------------------------------------------------

// The table READFILE reads into, made current by the test's REPQ.
TVornData *g_table = nullptr;
// Passed along with g_table. The key handler receives nothing but the run, so both reach it
// through globals; SetUp clears this one so that a test cannot affect the next.
bool g_reused = false;

// Takes REPQ's own argument, the "t" of the command line, before setting the table for the
// READFILE that follows.
void tableProbe(TRF *run)
{
    run->NextArg();
    SetReadFileTable(*run, g_table, g_reused);
}

// Replaces one handler and leaves the other rows alone. SetUp lists this family after the real
// ones.
void probeFamily(TKeyProcArray &procs)
{
    procs[keyREPQ].Start = tableProbe;
}

// "a:I,b:S4,c:D": name, type letter (I, S, F, D, B) and an optional value length; "?filter"
// after it sets the descriptor's filter, "!" makes it not nullable.
void addFields(TVornData &data, const std::string &spec)
{
    std::size_t pos = 0;
    while (pos < spec.size()) {
        // The last item has no comma after it. Using the size instead puts pos one past the end,
        // which stops the loop; an empty spec adds no field.
        std::size_t comma = spec.find(',', pos);
        if (comma == std::string::npos)
            comma = spec.size();
        std::string item = spec.substr(pos, comma - pos);
        pos = comma + 1;
        std::string filter;
        // The filter is cut off before the "!" is looked for, so the mark has to come first:
        // "b:S!?num" is a not-nullable field with filter "num", while in "b:S?num!" the mark would
        // belong to the filter.
        if (const std::size_t q = item.find('?'); q != std::string::npos) {
            filter = item.substr(q + 1);
            item.resize(q);
        }
        bool notNull = false;
        if (!item.empty() && item.back() == '!') {
            notNull = true;
            item.pop_back();
        }
        // Each item needs a colon and a type letter. "b:S4" gives name "b", letter 'S' and length
        // "4"; a letter other than I, F, D or B makes a string field.
        const std::size_t colon = item.find(':');
        const std::string name = item.substr(0, colon);
        const char letter = item[colon + 1];
        const std::string length = item.substr(colon + 2);
        const TFieldType type = letter == 'I' ? ftInteger
            : letter == 'F'                   ? ftFloat
            : letter == 'D'                   ? ftDateTime
            : letter == 'B'                   ? ftBoolean
                                              : ftString;
        TVornHField *field = data.Fields.AddHField(name, type, 10);
        // Without a length in the spec the field keeps its default, and the width has to come from
        // the rules: from VALUELEN, from a length in the data, or from the text around the value.
        if (!length.empty())
            field->ValueLength = std::stoi(length);
        field->Filter = filter;
        field->Nullable = !notNull;
    }
}

// Records as "v,v;v,v"; Null is "~", dates in ISO form.
std::string dump(const TVornData &data)
{
    std::string out;
    // A table without a record store dumps like one without records, as empty text.
    if (!data.Records)
        return out;
    for (const TVornRecord &record : data.Records->Items) {
        if (!out.empty())
            out += ';';
        for (std::size_t i = 0; i < record.Values.size(); ++i) {
            if (i)
                out += ',';
            const Variant &v = record.Values[i];
            // Null prints as "~" and an empty string as nothing, so "1,~" and "1," are different
            // results.
            if (v.isNull() || v.isEmpty())
                out += '~';
            else if (v.type() == varDate)
                out += DateTimeToISO(v.toDateTime()).toStdString();
            else
                out += VarToStr(v).toStdString();
        }
    }
    return out;
}

// Sets up what a report run needs, the key table, the format expander and the run extension, and
// offers read as the one way to execute READFILE. The key table is a member because the run gets a
// pointer to it.
class DataReadRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const TKeyProcRegistration families[]
            = {RegisterRunControlKeys, RegisterVariableKeys, RegisterDataReadKeys, probeFamily};
        m_procs = BuildKeyProcs(families);
        InstallFormatExpander();
        InstallBuildRun();
        g_reused = false;
    }
    // Undoes the global hooks. The table g_table points to is a local of the test body and is
    // already gone here, so the pointer is cleared too.
    void TearDown() override
    {
        SetFormatExpander(nullptr);
        SetRunExtensionFactory(nullptr);
        g_table = nullptr;
    }

    // Writes the bytes to "d.dat" and runs "-REPQ t READFILE <file> <keys>"; the records and
    // "LastErrText" come back.
    std::pair<std::string, std::string> read(
        TVornData &table, const std::string &bytes, const QString &keys, bool writeFile = true)
    {
        const QString file = m_dir.filePath(QStringLiteral("d.dat"));
        // A test may call read many times in the same folder. Removing the old file makes
        // writeFile = false really mean a missing file.
        QFile::remove(file);
        if (writeFile) {
            // The block ends the QFile's life, which flushes and closes it before the run opens
            // the file.
            QFile out(file);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes.data(), qint64(bytes.size()));
        }
        g_table = &table;
        // Differs from every expected message and from "", so a callback that did not run cannot
        // pass for a clean read.
        std::string lastErr = "<not set>";
        std::unique_ptr<TReports> reports;
        // The path is quoted because a temporary folder may contain spaces. Report output is
        // thrown away, and the last callback picks LastErrText out of the run's variables while
        // the run still exists.
        RunReportByKey(
            toAnsi(u"-REPQ t READFILE \""_qs + file + u"\" "_qs + keys), reports,
            [](const AnsiString &) {}, &m_procs,
            [&lastErr](TRF &run) { lastErr = text(run.Pars->Defs.GetVar("LastErrText")); });
        return {dump(table), lastErr};
    }

    QTemporaryDir m_dir;
    TKeyProcArray m_procs {};
};

// Registers the family alone, so a row it declares but leaves unfilled cannot be covered by
// another family.
TEST_F(DataReadRun, TheFamilyFillsItsRows)
{
    const TKeyProcRegistration family[] = {RegisterDataReadKeys};
    EXPECT_EQ(KeyProcFaults(BuildKeyProcs(family), DataReadKeyRows()), std::vector<std::string>());
}

// The order matters to the damaged-input test, which lists "" and then these three so that the
// index equals the error kind: 1, 2 and 3.
const std::string kOther = "Ошибка при чтении данных";
const std::string kCut = "Досрочное окончание ячейки данных";
const std::string kBadFormat = "Задан неверный формат ячейки";

// Sends each case through the key text, the way a report does. Records completed before an error
// stay in the table: "abc12xy" with widths 3 and 2 gives "abc,12" together with the message about
// a cut cell.
TEST_F(DataReadRun, FilesReadIntoRecords)
{
    const QString byName
        = u"FILEFORMAT Data CELLS RELATION ByName FORMAT * \"Name+'='+Value+';'\" "_qs;
    // The records use dump's notation and the error is the whole LastErrText. Bytes are a
    // std::string built with the s suffix where zeros occur, since a plain literal would end at
    // the first one. Some literals are split because a hex escape takes in every hex digit after
    // it: "\x03abc" would be a single escape.
    struct Case
    {
        const char *name;
        const char *fields;
        std::string bytes;
        QString keys;
        const char *records;
        std::string error;
    };
    // By name, "a=1;b=2;a=3;" starts a second record at the repeated a, giving "3,~";
    // THROUGHFIELDS b carries the 2 down into it, and MUSTFIELDS b drops it. Binary numbers are
    // little-endian, so 01 02 in two bytes is 0x0201 = 513. In the DaySec300 case day 1 after
    // 1900-01-01 is January 2, and 0x012C = 300 ticks make one second. FF FF FF 7F announces
    // 2147483647 bytes where three remain, so the cell counts as cut.
    const Case cases[] = {
        {"by name", "a:I,b:I", "a=1;b=2;", byName, "1,2", ""},
        {"a repeated field starts a record", "a:I,b:I", "a=1;b=2;a=3;", byName, "1,2;3,~", ""},
        {"through fields", "a:I,b:I", "a=1;b=2;a=3;", byName + u" THROUGHFIELDS b"_qs, "1,2;3,2",
            ""},
        {"must fields", "a:I,b:I", "a=1;b=2;a=3;", byName + u" MUSTFIELDS b"_qs, "1,2", ""},
        {"top 1", "a:I,b:I", "a=1;b=2;a=3;b=4;", byName + u" TOP 1"_qs, "1,2", ""},
        {"top 0", "a:I,b:I", "a=1;b=2;", byName + u" TOP 0"_qs, "", ""},
        {"an unknown name is read and ignored", "a:I,b:I", "a=1;x=9;b=2;", byName, "1,2", ""},
        {"names ignore case", "a:I,b:I", "A=1;B=2;", byName, "1,2", ""},
        {"names by case", "a:I,b:I", "A=1;b=2;",
            u"FILEFORMAT Data CELLS RELATION ByNameSensitive FORMAT * \"Name+'='+Value+';'\""_qs,
            "~,2", ""},
        {"replace in names", "a:I,b:I", "x_a=1;x_b=2;",
            byName + u" REPLACEIN NAME x_ \"\" REPLACEIN VALUE a b"_qs, "1,2", ""},
        {"null format first", "a:I,b:I", "a=NULL;b=2;",
            byName + u" NULLFORMAT * \"Name+'=NULL;'\""_qs, "~,2", ""},
        {"fields ordered", "a:I,b:I,c:I", "a=1;b=2;c=3;b=5;",
            byName + u" FIELDSORDERED yes THROUGHFIELDS a"_qs, "1,2,3;1,5,~", ""},
        {"fixed width by order", "a:S3,b:I2", "abc12xyz34",
            u"FILEFORMAT Data CELLS FORMATBYTYPE * Value"_qs, "abc,12;xyz,34", ""},
        {"a record cut by the end is dropped", "a:S3,b:I2", "abc12xy",
            u"FILEFORMAT Data CELLS FORMATBYTYPE * Value"_qs, "abc,12", kCut},
        {"the rest allowed by SOMESPACE", "a:S3,b:I2", "abc12xy",
            u"FILEFORMAT Data+SomeSpace CELLS FORMATBYTYPE * Value"_qs, "abc,12", ""},
        {"value lengths from VALUELEN", "a:S,b:I", "ab1cd2",
            u"FILEFORMAT Data CELLS FORMATBYTYPE * Value VALUELEN a 2 VALUELENBYTYPE Integer 1"_qs,
            "ab,1;cd,2", ""},
        {"binary integers of 4 and 2 bytes", "a:I,b:I", "\xFF\xFF\xFF\xFF\x01\x02"s,
            u"FILEFORMAT Data CELLS FORMATBYTYPE * Value VALUELEN a 4 VALUELEN b 2 "
            u"DATAENCODINGBYTYPE * Binary"_qs,
            "-1,513", ""},
        {"day and ticks of 1/300 s", "d:D8", "\x01\x00\x00\x00\x2C\x01\x00\x00"s,
            u"FILEFORMAT Data CELLS FORMAT d Value DATAENCODING d BINARY DATEBINARYFORMAT "
            u"DaySec300 DATEZERO \"1900.01.01 00:00:00\""_qs,
            "1900-01-02 00:00:01.000", ""},
        {"a binary boolean and text", "f:B1,s:S2", "\x02ok"s,
            u"FILEFORMAT Data CELLS FORMATBYTYPE * Value DATAENCODINGBYTYPE * Binary"_qs, "True,ok",
            ""},
        {"lengths read from the data", "s:S",
            "\x03"
            "abc\x02"
            "de"s,
            u"FILEFORMAT Data CELLS FORMAT s ValLen+Value LENBYTES s 1"_qs, "abc;de", ""},
        {"a length beyond the data", "s:S",
            "\xFF\xFF\xFF\x7F"
            "abc"s,
            u"FILEFORMAT Data CELLS FORMAT s ValLen+Value LENBYTES s 4"_qs, "", kCut},
        {"a binary value without a length", "a:I", "\x01\x02"s,
            u"FILEFORMAT Data CELLS FORMAT a Value DATAENCODING a Binary"_qs, "", kBadFormat},
        {"UTF-16 text", "s:S4", "\x41\x04\x42\x00"s,
            u"FILEFORMAT Data CELLS FORMAT s Value DATAENCODING s Unicode"_qs, "сB", ""},
        {"DOS text", "s:S", "s=\x8F\xE0\xA8;"s, byName + u" DATAENCODING s OEM"_qs, "При", ""},
        {"KOI8-R text", "s:S", "s=\xF0\xD2\xC9;"s, byName + u" DATAENCODING * KOI8R"_qs, "При", ""},
        {"Windows text stays as it is", "s:S", "s=\xCF\xF0\xE8;"s, byName, "При", ""},
        {"a decimal point", "f:F", "f=1.5;",
            byName + u" DATAENCODINGBYTYPE Float ANSI SEPARATORDECIMAL \".\""_qs, "1,5", ""},
        {"a comma by type", "f:F", "f=2,25;",
            byName + u" DATAENCODINGBYTYPE Float ANSI SEPARATORDECIMAL \",\""_qs, "2,25", ""},
        {"dates with their separators", "d:D", "d=2024-03-05;",
            byName
                + u" DATAENCODING d ANSI DATETYPE Date SEPARATORDATE \"-\" DATEFORMAT yyyy/mm/dd"_qs,
            "2024-03-05 00:00:00.000", ""},
        {"booleans", "b:B", "b=yes;b=no;b=ON;", byName, "True;False;True", ""},
        {"a bad format", "a:I,b:I", "a=1;", u"FILEFORMAT Data CELLS FORMAT * \"Value(\""_qs, "",
            kBadFormat},
        {"a bad file format", "a:I,b:I", "a=1;", u"FILEFORMAT \"Data+Symbs(\""_qs, "", kBadFormat},
        {"garbage after the cells", "a:I,b:I", "a=1;b=2;zz", byName, "1,2", kCut},
        {"no fields by order", "", "abc", u"FILEFORMAT Data CELLS FORMATBYTYPE * Value"_qs, "",
            kOther},
        {"empty data", "a:I,b:I", "", byName, "", ""},
        {"no file format", "a:I,b:I", "a=1;", u"CELLS RELATION ByName"_qs, "", ""},
        // Parts after the data go on where the records ended.
        {"a header and a trailer", "a:I,b:I", "HDRa=1;b=2;END",
            u"FILEFORMAT \"'HDR'+Data+'END'\" CELLS RELATION ByName FORMAT * \"Name+'='+Value+';'\""_qs,
            "1,2", ""},
        {"a wrong trailer", "a:I,b:I", "HDRa=1;b=2;ENX",
            u"FILEFORMAT \"'HDR'+Data+'END'\" CELLS RELATION ByName FORMAT * \"Name+'='+Value+';'\""_qs,
            "1,2", kOther},
        // A value that ends the cell format still reaches its field.
        {"a last open value", "a:I,b:I", "a=5",
            u"FILEFORMAT Data CELLS RELATION ByName FORMAT * \"Name+'='+Value\""_qs, "5,~", ""},
        // A cell that takes no byte ends the records instead of matching for ever.
        {"a cell of no byte", "a:S", "abc", u"FILEFORMAT Data CELLS FORMAT a WhiteSpace"_qs, "",
            kOther},
        {"a cell of no byte at the end", "a:S", "", u"FILEFORMAT Data CELLS FORMAT a WhiteSpace"_qs,
            "", ""},
        // FOR's filter meets the field's own in any case.
        {"a lower-case filter", "a:S,b:S?num", "x12y34",
            u"FILEFORMAT Data CELLS FORMATBYTYPE * Value VALUELEN * 1 VALUELEN * 2 FOR Filter:num"_qs,
            "x,12;y,34", ""},
        {"nullable selectors", "a:S,b:S!", "x12y34",
            u"FILEFORMAT Data CELLS FORMATBYTYPE * Value VALUELEN * 1 FOR NullAble "
            u"VALUELEN * 2 FOR NotNullAble"_qs,
            "x,12;y,34", ""},
        {"white space after the value", "s:S,t:S", "s=\tt=\t",
            u"FILEFORMAT Data CELLS RELATION ByName FORMAT * \"Name+'='+Value+WhiteSpace\""_qs, ",",
            ""},
        {"symbols skipped", "a:I,b:I", "a=1. ,b=2.",
            u"FILEFORMAT Data CELLS RELATION ByName FORMAT * \"Symbs( ,)+Name+'='+Value+'.'\""_qs,
            "1,2", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TVornData table;
        // The records go into a table of this kind; NoRulesWithoutAFreshRecordStore shows an
        // rdtQuery table staying empty.
        table.SetKind(rdtHandle);
        addFields(table, c.fields);
        const auto [records, error] = read(table, c.bytes, c.keys);
        EXPECT_EQ(records, c.records);
        EXPECT_EQ(error, c.error);
    }
}

// The value that cannot be converted stays Null and the record with its good values is kept. The
// message doubles the quote in the field name.
TEST_F(DataReadRun, ABadValueNamesFieldRecordAndByte)
{
    TVornData table;
    table.SetKind(rdtHandle);
    addFields(table, "a:I,it's:I");
    const auto [records, error] = read(table, "a=1;it's=x;",
        u"FILEFORMAT Data CELLS RELATION ByName FORMAT * \"Name+'='+Value+';'\""_qs);
    EXPECT_EQ(records, "1,~");
    // The field number counts from zero, so the second field is №1, while the first record is
    // already №1. The byte number counts from one: in "a=1;it's=x;" the x is the tenth byte.
    const std::string head = "Ошибка при чтении значения поля №1 \"it''s\", в записи №1, "
                             "порядковый номер байта: 10\r\n\r\nС сообщением: ";
    // What follows the head is the conversion's own message, so the test asks no more of it than
    // to mention the value.
    ASSERT_EQ(error.substr(0, head.size()), head);
    EXPECT_NE(error.find("x"), std::string::npos) << error;
}

// TOP counts the records already in the table. With one held and TOP 2, a single new record is
// added and "a=3;" is left out.
TEST_F(DataReadRun, RecordsFollowThoseTheTableHolds)
{
    TVornData table;
    table.SetKind(rdtHandle);
    addFields(table, "a:I,b:I");
    table.AppendNullRecord();
    const auto [records, error] = read(table, "a=1;b=2;a=3;",
        u"FILEFORMAT Data CELLS RELATION ByName FORMAT * \"Name+'='+Value+';'\" TOP 2"_qs);
    EXPECT_EQ(records, "~,~;1,2");
    EXPECT_EQ(error, "");
}

// A reused table and a query table are both left without records and without an error, so
// LastErrText is set but empty.
TEST_F(DataReadRun, NoRulesWithoutAFreshRecordStore)
{
    const QString keys
        = u"FILEFORMAT Data CELLS RELATION ByName FORMAT * \"Name+'='+Value+';'\""_qs;
    TVornData reused;
    reused.SetKind(rdtHandle);
    addFields(reused, "a:I");
    g_reused = true;
    EXPECT_EQ(read(reused, "a=1;", keys), std::make_pair(std::string(), std::string()));
    g_reused = false;
    TVornData query;
    query.SetKind(rdtQuery);
    EXPECT_EQ(read(query, "a=1;", keys), std::make_pair(std::string(), std::string()));
    // A missing file reads as empty data.
    TVornData fresh;
    fresh.SetKind(rdtHandle);
    addFields(fresh, "a:I");
    EXPECT_EQ(read(fresh, "", keys, false), std::make_pair(std::string(), std::string()));
}

// ---- bad input -----------------------------------------------------------------------------

struct RuleSet
{
    const char *name;
    const char *fields;
    // Called on a new rules object for each input, since ReadBytes leaves its position and error
    // text in the object.
    void (*make)(TRulesReadData &);
};

// The same rules as the byName keys above, built without a run.
void byNameRules(TRulesReadData &r)
{
    ParseCellParts(r.FileFormat, "Data");
    r.Cells.Relation = crkByName;
    SetCellFormat(r.Cells.Props, cfkField, "*", "Name+'='+Value+';'", naAll, "");
}

// Field s has no width of its own, so it needs a format that reads its length first, from four
// bytes; the others take the general format by type. SomeSpace lets bytes after the records pass.
void binaryRules(TRulesReadData &r)
{
    ParseCellParts(r.FileFormat, "'H'+Data+SomeSpace");
    SetCellFormat(r.Cells.Props, cfkType, "*", "Value", naAll, "");
    SetCellFormat(r.Cells.Props, cfkField, "s", "ValLen+Value", naAll, "");
    SetCellLenBytes(r.Cells.Props, cfkField, "s", 4, naAll, "");
    SetCellEncoding(r.Cells.Props, cfkType, "*", deBinary, 0, naAll, "");
    SetCellDateBinaryFormat(r.Cells.Props, cfkField, "d", dbfDaysSecs300, naAll, "");
}

// Puts several parts of open length next to each other, inside the cell and around the data, so
// the reader has to search for where each ends. No clean result is expected of it anywhere, just
// an orderly end.
void nestedOpenRules(TRulesReadData &r)
{
    ParseCellParts(r.FileFormat, "SomeSpace+Data+SomeSpace");
    r.Cells.Relation = crkByName;
    SetCellFormat(
        r.Cells.Props, cfkField, "*", "Name+SomeSpace+Value+WhiteSpace+Symbs(;)", naAll, "");
}

// The binary sample is 21 bytes: the H, an integer 1, day 2 with 300 ticks, the length 3 with
// "xyz", and a boolean. Any other name gets the 16-byte text, so "byname" and "open" share it.
std::string sampleBytes(const char *name)
{
    if (std::string(name) == "binary")
        return "H\x01\x00\x00\x00\x02\x00\x00\x00\x2C\x01\x00\x00\x03\x00\x00\x00xyz\x01"s;
    return "a=1;b=;a=22;b=x;"s;
}

// Whatever the damage, reading must return one of the known kinds with its matching message and a
// position within bounds. The text sample gives 17 prefixes, 200 corrupted copies and 2 uniform
// strings, 219 inputs for each set that uses it.
TEST(DataReadBadInput, TruncatedAndCorruptedFilesEndWithAKind)
{
    const RuleSet sets[] = {{"byname", "a:I,b:S", byNameRules},
        {"binary", "a:I4,d:D8,s:S,f:B1", binaryRules}, {"open", "a:I,b:S", nestedOpenRules}};
    // Indexed by the error kind. The at() below throws for a kind beyond the list, so an
    // unexpected kind fails the test too.
    const std::vector<std::string> messages = {"", kOther, kCut, kBadFormat};
    // A fixed seed makes the corrupted inputs the same in every run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    const auto next = [&seed]() {
        // Unsigned arithmetic wraps around by definition. The upper half is returned because the
        // low bits of such a generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (const RuleSet &set : sets) {
        SCOPED_TRACE(set.name);
        const std::string whole = sampleBytes(set.name);
        std::vector<std::string> inputs;
        // Runs from the empty input up to and including the whole sample.
        for (std::size_t n = 0; n <= whole.size(); ++n)
            inputs.push_back(whole.substr(0, n));
        for (int i = 0; i < 200; ++i) {
            std::string bytes = whole;
            // Overwrites up to three bytes, as positions may coincide. Since C++17 the right side
            // of an assignment is evaluated first, so the value is drawn before the position.
            for (int k = 0; k < 3; ++k)
                bytes[next() % bytes.size()] = char(next() & 0xFF);
            inputs.push_back(bytes);
        }
        inputs.push_back(std::string(300, '\0'));
        inputs.push_back(std::string(300, ';'));
        for (const std::string &bytes : inputs) {
            TVornData table;
            table.SetKind(rdtHandle);
            addFields(table, set.fields);
            TRulesReadData rules;
            set.make(rules);
            // No run is passed: the rules work on the bytes alone.
            const TReadFileErrType kind = rules.ReadBytes(nullptr, table, bytes);
            const std::string message = text(rules.ErrorText);
            // This kind's message carries field, record and byte numbers, so its beginning is
            // compared instead of the whole text.
            if (kind == etBadValue)
                EXPECT_EQ(message.rfind("Ошибка при чтении значения поля №", 0), 0u) << message;
            else
                EXPECT_EQ(message, messages.at(std::size_t(kind)));
            // A huge length read from the data must not push the position further than one past
            // the end.
            EXPECT_LE(rules.Pos, std::int64_t(bytes.size()) + 1);
        }
    }
}

TEST(DataReadBadInput, TheWholeSampleReadsCleanly)
{
    // The fuzz table's inputs start from these; they must be good before they are broken.
    struct Case
    {
        const char *name;
        const char *fields;
        void (*make)(TRulesReadData &);
        const char *records;
    };
    // "b=;" gives an empty string, not Null, hence "1,". No zero date is set here, and day 2 comes
    // out as 1900-01-01, which means days count from 1899-12-30; the 300 ticks add one second.
    const Case cases[] = {{"byname", "a:I,b:S", byNameRules, "1,;22,x"},
        {"binary", "a:I4,d:D8,s:S,f:B1", binaryRules, "1,1900-01-01 00:00:01.000,xyz,True"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TVornData table;
        table.SetKind(rdtHandle);
        addFields(table, c.fields);
        TRulesReadData rules;
        c.make(rules);
        EXPECT_EQ(rules.ReadBytes(nullptr, table, sampleBytes(c.name)), etNone)
            << text(rules.ErrorText);
        EXPECT_EQ(dump(table), c.records);
    }
}

// Guards the cost of trying the null format. If each of the 20000 cells searched to the end of the
// data for the missing literal, the work would grow with the square of their number.
TEST(DataReadBadInput, ManyCellsWithANullFormat)
{
    // Every cell tries the null format first, whose literal never comes.
    std::string bytes;
    for (int i = 0; i < 20000; ++i)
        bytes += "a=" + std::to_string(i) + ";";
    TVornData table;
    table.SetKind(rdtHandle);
    addFields(table, "a:I");
    TRulesReadData rules;
    ParseCellParts(rules.FileFormat, "Data");
    rules.Cells.Relation = crkByName;
    SetCellFormat(rules.Cells.Props, cfkField, "*", "Name+'='+Value+';'", naAll, "");
    SetCellNullFormat(rules.Cells.Props, cfkField, "*", "Name+'=NULL;'", naAll, "");
    EXPECT_EQ(rules.ReadBytes(nullptr, table, bytes), etNone);
    // With a single field every cell repeats it, so each cell starts a record of its own.
    EXPECT_EQ(table.StoredRecordCount(), 20000);
}

} // namespace datareadtest
