/*
 * Checks the data styles and cell formats that reports write, mostly by comparing generated
 * strings character by character, so a changed attribute order or line break fails here. Patterns
 * and number specs become XML bodies, and registering a body in a TRepStyles gives the name a cell
 * refers to. Generated names such as "cf0" and "cf1" follow the order of registration, so the
 * calls inside a test cannot be reordered freely. The last test joins the pieces into a whole flat
 * ODS document and has an office suite read it back.
 */
#include "reports/build/kivvorn_cellformats.h"
#include "reports/build/kivvorn_docheads.h"
#include "reports/build/kivvorn_odsstyles.h"
#include "reports/build/kivvorn_stylesections.h"
#include "reports/build/kivvorn_virrow.h"
#include "reports/language/kivvornargparsers.h"
#include "reports/language/kivvornreports.h"
#include "reports/output/kivvorncells.h"
#include "reports/output/kivvornstyles.h"
#include "reports/readers/readerrun.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;

namespace {

// Expected body for DD.MM.YYYY. The doubled day and month letters and the four-letter year give
// number:style="long", and the dots between them become literal text elements. Two tests compare
// against it.
const std::string kDayMonthYear
    = "<number:day number:style=\"long\" /><number:text>.</number:text>"
      "<number:month number:style=\"long\" /><number:text>.</number:text>"
      "<number:year number:style=\"long\" />";

TEST(OdsDataStyles, DatePatterns)
{
    // Upper-case D, M and Y and lower-case h, n and s are fields; in the other case they stay
    // text. The number of letters picks the form: M is a plain number, MMM a textual month and
    // MMMM a long textual one, while YY and YYY both give the short year. Quoted letters are
    // literal, a doubled quote inside quotes gives one quote, and a quote that is never closed
    // runs to the end of the pattern. Neighbouring literal characters share one text element.
    const struct
    {
        const char *pattern;
        std::string body;
    } cases[] = {
        {"DD.MM.YYYY", kDayMonthYear},
        {"dd.mm.yy", "<number:text>dd.mm.yy</number:text>"}, // lower case: text only
        {"HH:NN:SS", "<number:text>HH:NN:SS</number:text>"},
        {"D 'de' MMMM",
            "<number:day /><number:text> de </number:text>"
            "<number:month number:style=\"long\" number:textual=\"true\" />"},
        {"M|MMM|YY|YYY",
            "<number:month /><number:text>|</number:text><number:month "
            "number:textual=\"true\" /><number:text>|</number:text><number:year "
            "/><number:text>|</number:text><number:year />"},
        {"'it''s' h:nn:ss",
            "<number:text>it's </number:text><number:hours /><number:text>:</number:text>"
            "<number:minutes number:style=\"long\" /><number:text>:</number:text>"
            "<number:seconds number:style=\"long\" />"},
        {"'DMY'", "<number:text>DMY</number:text>"},
        // Text with a meaning in XML is escaped, Cyrillic written as UTF-8.
        {"D'<&>\"' \xe3.",
            "<number:day /><number:text>&lt;&amp;&gt;&quot; \xd0\xb3.</number:text>"},
        {"'unclosed", "<number:text>unclosed</number:text>"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DatePatternToOdsXml(c.pattern), c.body) << c.pattern;
}

TEST(OdsDataStyles, TheIntegerDefaultAndOneSectionOfTwoDecimals)
{
    // A fresh registry, so the first style registered takes the number 0 and its sub-styles are
    // named from "cf0".
    TRepStyles styles(rtFlatODS, true);
    EXPECT_EQ(FloatStyleName(styles, kDefaultIntegerSpec), "cf0");
    ASSERT_EQ(styles.Count(), 1);
    const std::string grouped = "<number:number number:min-integer-digits=\"1\" "
                                "number:decimal-places=\"0\" loext:min-decimal-places=\"0\" "
                                "number:grouping=\"true\"/>";
    // One registered entry holds four styles. The last, "cf0", is the one a cell names, and its
    // three maps choose P, N or Z by the sign of the value. The sub-styles come before the style
    // that maps to them. The negative sub-style writes its own minus as text and colours it red,
    // and the zero sub-style asks for one integer digit without decimals or grouping.
    EXPECT_EQ(styles.GetStyle(0).Text,
        "<number:number-style style:name=\"cf0P\">" + grouped + "</number:number-style>\r\n"
            + "<number:number-style style:name=\"cf0N\"><style:text-properties "
              "fo:color=\"#FF0000\"/>"
            + "<number:text>-</number:text>" + grouped + "</number:number-style>\r\n"
            + "<number:number-style style:name=\"cf0Z\"><number:number "
              "number:min-integer-digits=\"1\"/></number:number-style>\r\n"
            + "<number:text-style style:name=\"cf0\"><number:text-content/>\r\n"
              "<style:map style:condition=\"value()&gt;0\" style:apply-style-name=\"cf0P\"/>\r\n"
              "<style:map style:condition=\"value()&lt;0\" style:apply-style-name=\"cf0N\"/>\r\n"
              "<style:map style:condition=\"value()=0\" style:apply-style-name=\"cf0Z\"/>"
              "</number:text-style>");

    // No sub-style serves negative values.
    EXPECT_EQ(BuildNumberStyleSet("dec=2", "X"),
        "<number:number-style style:name=\"XP\"><number:number number:min-integer-digits=\"1\" "
        "number:decimal-places=\"2\" loext:min-decimal-places=\"2\"/></number:number-style>\r\n"
        "<number:number-style style:name=\"XZ\"><number:number "
        "number:min-integer-digits=\"1\"/></number:number-style>\r\n"
        "<number:text-style style:name=\"X\"><number:text-content/>\r\n"
        "<style:map style:condition=\"value()&gt;0\" style:apply-style-name=\"XP\"/>\r\n"
        "<style:map style:condition=\"value()=0\" style:apply-style-name=\"XZ\"/>"
        "</number:text-style>");
}

TEST(OdsDataStyles, SectionParameters)
{
    // Shows what one section of a spec turns into. Without parameters of its own a number gets one
    // integer digit and no decimals; leadZero and dec replace these, and dec sets both decimal
    // attributes. With num=0 the number element is dropped and just the texts remain. The output
    // order is fixed: "textBefore=<&,dec=2" still puts the text before the number. Spaces around
    // "dec=1" are ignored, but the space after "textAfter=" belongs to the text. In "decade" the
    // search finds "dec", steps over the "a" where "=" would stand, and reads "de" as the number
    // of decimals.
    const struct
    {
        const char *section;
        std::string content;
    } cases[] = {
        {"leadZero=3",
            "<number:number number:min-integer-digits=\"3\" number:decimal-places=\"0\" "
            "loext:min-decimal-places=\"0\"/>"},
        {"num=0,textBefore=n/a", "<number:text>n/a</number:text>"},
        {" dec=1 ,textAfter= \xf0\xf3\xe1",
            "<number:number number:min-integer-digits=\"1\" number:decimal-places=\"1\" "
            "loext:min-decimal-places=\"1\"/><number:text> \xd1\x80\xd1\x83\xd0\xb1</number:text>"},
        {"textBefore=<&,dec=2",
            "<number:text>&lt;&amp;</number:text><number:number "
            "number:min-integer-digits=\"1\" number:decimal-places=\"2\" "
            "loext:min-decimal-places=\"2\"/>"},
        {"color=$00FF00,sep=0",
            "<style:text-properties fo:color=\"#00FF00\"/><number:number "
            "number:min-integer-digits=\"1\" number:decimal-places=\"0\" "
            "loext:min-decimal-places=\"0\"/>"},
        // A word that names no colour writes none.
        {"color=Mauve,num=0", ""},
        // Names are searched as plain text: "dec" is found inside the text before.
        {"textBefore=decade",
            "<number:text>decade</number:text><number:number "
            "number:min-integer-digits=\"1\" number:decimal-places=\"de\" "
            "loext:min-decimal-places=\"de\"/>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BuildNumberPart(c.section, "S", "number", false, false), c.content) << c.section;
    // An empty section gives no content at all, not a number with the default digits.
    EXPECT_EQ(BuildNumberPart("", "S", "number", true, false), "");
}

TEST(OdsDataStyles, EqualStylesAreRegisteredOnce)
{
    // Number and date styles share this registry and its numbering, which is why the first date
    // style below becomes "cf1" and not "cf0".
    TRepStyles styles(rtFlatODS, true);
    EXPECT_EQ(FloatStyleName(styles, "dec=2,sep=1"), "cf0");
    // The second request finds the equal style and returns its name, so the count below is 2 after
    // four calls.
    EXPECT_EQ(FloatStyleName(styles, "dec=2,sep=1"), "cf0");
    EXPECT_EQ(DateStyleName(styles, "DD.MM.YYYY"), "cf1");
    EXPECT_EQ(DateStyleName(styles, "DD.MM.YYYY"), "cf1");
    EXPECT_EQ(styles.Count(), 2);
    EXPECT_EQ(styles.GetStyle(1).Text,
        "<number:date-style style:name=\"cf1\">" + kDayMonthYear + "</number:date-style>");
    EXPECT_EQ(FloatStyleName(styles, "dec=3"), "cf2");
    // An empty number spec gives an empty name and registers nothing: the count stays at 3. An
    // empty date pattern behaves differently, as the next lines show.
    EXPECT_EQ(FloatStyleName(styles, ""), "");
    EXPECT_EQ(styles.Count(), 3);
    // An empty pattern registers an empty date style.
    EXPECT_EQ(DateStyleName(styles, ""), "cf3");
    EXPECT_EQ(
        styles.GetStyle(3).Text, "<number:date-style style:name=\"cf3\"></number:date-style>");
    // A name passed by the caller is used instead of a numbered one. Equality is decided by the
    // content, not by the name: asking for the same "<x/>" as "other" returns "fixed", so callers
    // must use the returned name and not the one they passed.
    EXPECT_EQ(RegisterNumberStyle(styles, "<x/>", "number", "fixed"), "fixed");
    EXPECT_EQ(RegisterNumberStyle(styles, "<x/>", "number", "other"), "fixed");
}

TEST(CellFormats, EscapedExcelFormats)
{
    // Punctuation gets a backslash, while digits, letters and spaces stay bare. A double quote
    // becomes the code \0022 instead, and the byte \xf0 between the quotes passes through
    // unchanged.
    EXPECT_EQ(EscapeCssString("#,##0"), "\\#\\,\\#\\#0");
    EXPECT_EQ(EscapeCssString("0.00;[Red](0.00)"), "0\\.00\\;\\[Red\\]\\(0\\.00\\)");
    EXPECT_EQ(EscapeCssString("dd/mm \"\xf0\" \\@"), "dd\\/mm \\0022\xf0\\0022 \\\\@");
}

TEST(CellFormats, NumberFormatsPerReportTypeAndLayer)
{
    // The layer numbers handed to ResolveCellFormat. The bare 4 in later tests is this body layer.
    constexpr std::int32_t head = 1, total = 2, body = 4;
    // The next two lists hold the same formats in opposite order, to show that the report type
    // picks the key and not its position. They also show that a key without a prefix counts as an
    // Excel format and that the prefix may be in lower case.
    const std::vector<std::string> excelAndXml {"XML:N9,<number:number-style/>", "EXCEL:#,##0"};
    const std::vector<std::string> xmlAndExcel {"#,##0", "xml:N9,<number:number-style/>"};
    const std::vector<std::string> excelOnly {"EXCEL:0.0"};
    const std::vector<std::string> none;
    // The function name FOO is unknown, so the search must go on to FLOAT, whose argument has
    // spaces around it. The DATE key after it is not reached.
    const std::vector<std::string> functions {
        "FORMAT:FOO(1)", "FORMAT:FLOAT( dec=1 )", "FORMAT:DATE(DD.MM.YYYY)"};
    const std::vector<std::string> unknownOnly {"FORMAT:NOPE", "FORMAT:"};
    // Expected results by report type, value type and layer. When no key fits, flat ODS falls back
    // to a registered default for integers and dates and to an empty name for floats and strings.
    // Excel falls back to "General" for a float in the body, "0" for an integer total and the
    // escaped "@" in the head. A key for the other output does not count as a fit: an integer
    // total in ODS with just "EXCEL:0.0" still takes the integer default.
    const struct
    {
        int type;
        TFieldType value;
        std::int32_t layer;
        // A reference, so the key lists above must outlive the table.
        const std::vector<std::string> &keys;
        const char *expected;
    } cases[] = {
        {rtHExcel, ftInteger, body, excelAndXml, "\\#\\,\\#\\#0"},
        {rtFlatODS, ftInteger, body, excelAndXml, "N9"},
        {rtHExcel, ftInteger, body, xmlAndExcel, "\\#\\,\\#\\#0"},
        {rtFlatODS, ftInteger, body, xmlAndExcel, "N9"},
        {rtFlatODS, ftInteger, total, excelOnly, "cf0"}, // the integer default
        {rtFlatODS, ftFloat, body, excelOnly, ""},
        {rtFlatODS, ftString, body, none, ""},
        {rtFlatODS, ftDateTime, head, none, "cf0"}, // the date default
        {rtHExcel, ftFloat, head, none, "\\@"},
        {rtHExcel, ftInteger, head, none, "\\@"},
        {rtHExcel, ftFloat, body, none, "General"},
        {rtHExcel, ftInteger, total, none, "0"},
        {rtHExcel, ftDateTime, body, none, "\\@"},
        {rtHExcel, ftInteger, head, excelOnly, "0\\.0"}, // a HEAD key decides for the head
        {rtFlatODS, ftFloat, body, functions, "cf0"}, // FOO passed over, FLOAT decides
        {rtFlatODS, ftString, body, unknownOnly, ""},
        {rtFlatODS, ftInteger, body, unknownOnly, "cf0"},
    };
    for (const auto &c : cases) {
        // A new registry for each case, so "cf0" means that this very case registered a style.
        TRepStyles textStyles(rtFlatODS, true);
        int asked = 0;
        // The callback hands out the key at index skip and returns false once the list is used up,
        // which ends the search.
        const AnsiString format = ResolveCellFormat(
            c.type, textStyles, c.value, c.layer, [&](int skip, AnsiString &value) {
                ++asked;
                if (skip >= int(c.keys.size()))
                    return false;
                value = c.keys[std::size_t(skip)];
                return true;
            });
        EXPECT_EQ(format, c.expected) << c.type << " " << c.keys.size() << " " << c.layer;
        // At most one call per key plus the one that returns false, so the resolver may neither
        // ask for a key twice nor go on after the end.
        EXPECT_LE(asked, int(c.keys.size()) + 1);
    }
}

TEST(CellFormats, XmlStylesAndFunctionStylesLandInTheTextStyles)
{
    TRepStyles textStyles(rtFlatODS, true);
    // Offers a single key: skip 0 gives it, and a higher skip reports the end.
    const auto resolve = [&](const std::string &key) {
        return ResolveCellFormat(
            rtFlatODS, textStyles, ftFloat, 4, [&](int skip, AnsiString &value) {
                value = key;
                return skip == 0;
            });
    };
    // The part before the comma is the name the cell gets, the rest is stored as the style's text.
    // Repeating the same key returns the same name and adds no entry.
    EXPECT_EQ(resolve("XML:N1,<number:number-style style:name=\"N1\"/>"), "N1");
    EXPECT_EQ(resolve("XML:N1,<number:number-style style:name=\"N1\"/>"), "N1");
    EXPECT_EQ(textStyles.Count(), 1);
    EXPECT_EQ(resolve("XML:Bare"), "Bare"); // no comma: the whole value names an empty style
    ASSERT_EQ(textStyles.Count(), 2);
    EXPECT_EQ(textStyles.GetStyle(1).Text, "");
    EXPECT_FALSE(textStyles.GetStyle(1).IsClass);
    // The function name matches in lower case too. The generated number is 2 because "N1" and
    // "Bare" already take up two entries.
    EXPECT_EQ(resolve("FORMAT:date(YYYY)"), "cf2");
    EXPECT_EQ(textStyles.GetStyle(2).Text,
        "<number:date-style style:name=\"cf2\"><number:year number:style=\"long\" "
        "/></number:date-style>");
}

TEST(CellFormats, FrameWidthLists)
{
    // An entry left empty keeps its place with Given false, so "W:10,,20" gives three widths and
    // not two. Given tells a written 0 from a missing width. The numbers are scaled on reading: 10
    // becomes 4, 5 becomes 2 and 7 becomes 3. The list ends at a space, and leading spaces and a
    // lower-case "w" are accepted. "W: " is a list with one empty entry, "W:" alone is no list,
    // and an empty style returns true without widths.
    const struct
    {
        const char *style;
        std::vector<std::pair<int, bool>> widths;
        bool hasList;
    } cases[] = {
        {"W:10,,20", {{4, true}, {0, false}, {8, true}}, true},
        {"  w:0,5 .a{}", {{0, true}, {2, true}}, true},
        {"W: ", {{0, false}}, true},
        {"W:,7", {{0, false}, {3, true}}, true},
        {"W:", {}, false},
        {".a{color:red}", {}, false},
        {"", {}, true},
    };
    for (const auto &c : cases) {
        // Starts with a leftover entry to prove that the parser clears the vector, also when it
        // returns false.
        std::vector<TFrameWidth> widths {{1, true}};
        EXPECT_EQ(ParseFrameWidths(c.style, widths), c.hasList) << c.style;
        std::vector<std::pair<int, bool>> read;
        // Pairs bring the comparison and the printing that EXPECT_EQ needs.
        for (const TFrameWidth &w : widths)
            read.emplace_back(w.Width, w.Given);
        EXPECT_EQ(read, c.widths) << c.style;
    }
}

// True only if the file opened and the whole length was accepted. The QFile closes when the
// function returns, so its content is flushed before another process opens it.
bool writeFile(const QString &name, const AnsiString &bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly)
        && file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

// A flat ODS document whose cells carry the data styles: an office suite shows dates and
// numbers in their formats, also with "<" and "&" in a number's text, and keeps the styles on
// the cells when it saves the document again.
TEST(ReaderOdsDataStyles, DatesAndNumbersShowInTheirFormats)
{
    // A missing office suite fails the test instead of skipping it, so the check cannot drop out
    // unnoticed.
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_FAIL() << "soffice is not installed (scripts/setup-deps.sh installs it)";
    // Two registries: this one goes to the row and the cells, the next one collects the data
    // styles. They meet in WriteStyleSection, which gets the second through env.DataStyles.
    TRepStyles styles(rtFlatODS);
    TRepStyles textStyles(rtFlatODS, true);
    TCellProp date;
    date.ValueType = ftDateTime;
    date.ValueText = "2024-03-05";
    // No callback means no keys, so the date takes the default format for dates.
    date.NumberFormat = ResolveCellFormat(rtFlatODS, textStyles, ftDateTime, 4, nullptr);
    TCellProp money;
    money.ValueType = ftFloat;
    // Three sections split by "|" serve positive, negative and zero values. They turn 1234.5 into
    // "<&1,234.50", -7 into "(7.00)" and 0 into "-", the last from a section that writes text and
    // no number.
    money.NumberFormat = FloatStyleName(textStyles,
        "dec=2,sep=1,textBefore=<&|dec=2,textBefore=(,"
        "textAfter=),color=Red|num=0,textBefore=-");
    TCellProp count;
    count.ValueType = ftFloat;
    // Resolved as an integer although the cell's value type is float, because a float without keys
    // would get no format. The integer default shows -12345 as "-12,345".
    count.NumberFormat = ResolveCellFormat(rtFlatODS, textStyles, ftInteger, 4, nullptr);
    TCellProp positive = money, negative = money, zero = money, many = count;
    positive.ValueText = "1234.5";
    negative.ValueText = "-7";
    zero.ValueText = "0";
    many.ValueText = "-12345";

    // Five columns for the five cells written below; the two counts must stay equal.
    TMaskSubCols mask;
    for (int i = 0; i < 5; ++i)
        mask.AddCol(1440, true, 0);
    AnsiString table = "<table:table table:name=\"S\">";
    AnsiString columns;
    OdsTableColumns(columns, &mask, "");
    table += columns + "\r\n";
    TOdsRowState state;
    TRowProp prop;
    AnsiString line;
    // Opens the row element, which the literal closing tag after the loop ends.
    OdsRowStart(line, prop, state, 0, &styles);
    for (const TCellProp *p : {&date, &positive, &negative, &zero, &many})
        OdsCell(line, "x", "", 0, *p, styles, 0, true, false);
    table += line + "</table:table-row>\r\n</table:table>";

    TStyleSectionEnv env;
    env.MaskCols = &mask;
    env.DataStyles = &textStyles;
    env.SheetNames = {"S"};
    AnsiString section;
    // Runs after the row and cells have been given the registry, and its result goes into the
    // document head, ahead of the table built earlier.
    WriteStyleSection(styles, section, rtFlatODS, env);
    std::vector<AnsiString> lines;
    OdsDocumentHead(lines, TOdsHeadSettings {}, TOdsDocLists {}, section);
    AnsiString document;
    for (const AnsiString &head : lines)
        document += head + "\r\n";
    document += table + "\r\n" + DocumentTail(rtFlatODS);

    QTemporaryDir folder;
    const QString name = folder.filePath(QStringLiteral("formats.fods"));
    ASSERT_TRUE(writeFile(name, document));
    // The reader's profile path lies in the temporary folder as well, so it goes away with the
    // document when the test ends.
    const auto result = kivtest::RunReader(KIV_REPORT_READERS, "ods_shown.py",
        folder.filePath(QStringLiteral("profile")), {folder.path(), name});
    ASSERT_EQ(result.exitCode, 0) << result.output.toStdString();
    const QStringList read = QString::fromUtf8(result.output).split(u'\n', Qt::SkipEmptyParts);
    // One line with the shown texts, then one line per cell about its style after saving. The date
    // keeps a plain date style, and the four numbers keep a text style with three maps, one for
    // each sign.
    const QStringList expected {u"row: 05.03.2024 | <&1,234.50 | (7.00) | - | -12,345"_qs,
        u"typed date: date-style maps=0"_qs, u"typed float: text-style maps=3"_qs,
        u"typed float: text-style maps=3"_qs, u"typed float: text-style maps=3"_qs,
        u"typed float: text-style maps=3"_qs};
    EXPECT_EQ(read, expected) << result.output.toStdString();
}

} // namespace
