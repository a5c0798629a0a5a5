/*
 * Checks how style parts and bodies of outside HTML, RTF and flat ODS text are merged into a
 * report's own lists. The tests climb in layers: first the scanner that finds and renumbers RTF
 * words, then the importers called directly with style, colour and font lists, and last whole
 * FRAME commands compiled and applied through a run. An import adds the fragment's styles, colours
 * or fonts to the report's list, then rewrites the references in the body to the resulting names
 * or numbers. Many expected values therefore depend on what a test puts into the list before it
 * imports.
 */
#include "platform/core/codepage.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornreports.h"
#include "reports/output/kivvornformatstring.h"
#include "reports/output/kivvornfragments.h"
#include "reports/output/kivvornoutput.h"
#include "reports/output/kivvornrepclasses.h"
#include "reports/output/kivvornrtf.h"
#include "reports/output/kivvornstyles.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;

namespace {

// Result of one scan. The word is an index into RtfColourWords, and -1 stands for no match.
struct ColourRef
{
    int word = -1;
    std::string param;
    std::size_t pos = 0;
};

// Scans from the start of the text. FindRtfColourRef hands back the parameter and its position
// through its arguments, so they are gathered here into one value that the table-driven test can
// compare.
ColourRef firstColourRef(std::string_view text)
{
    ColourRef found;
    AnsiString param;
    std::size_t pos = 0;
    found.word = FindRtfColourRef(param, text, pos, rsText, RtfColourWords);
    found.param = param;
    found.pos = pos;
    return found;
}

// Turns a word into its place in RtfColourWords, so expectations hold whatever the order of that
// table. A word the table lacks gives -1, the same value as a failed search.
int wordIndex(std::string_view word)
{
    for (std::size_t i = 0; i < RtfColourWords.size(); ++i)
        if (RtfColourWords[i] == word)
            return int(i);
    return -1;
}

TEST(RtfScanner, FindsTheNextColourWordWithItsParameter)
{
    const struct
    {
        const char *text;
        const char *word; // nullptr: none found
        const char *param;
    } cases[] = {
        // The colour table's red, green and blue are no colour words.
        {"{\\colortbl;\\red0\\green0\\blue0;}\\cf1 text", "cf", "1"}, {"\\cf-1 x", "cf", "-1"},
        {"\\Cf1 x", nullptr, ""}, // capitals: an odd word
        {"\\cf x\\cb", nullptr, ""}, // words without a number
        {"x\\cf1", nullptr, ""}, // the parameter runs to the very end
        {"x\\cf1}", "cf", "1"}, {"\\\\cf1 x", nullptr, ""}, // an escaped backslash: text
        {"\\fs24\\b\\highlight3 x", "highlight", "3"}, {"\\'e0\\clcbpatraw12 ", "clcbpatraw", "12"},
        {"\\'\\cf2 x", nullptr, ""}, // the two bytes after \' are its hex digits
        {"\\cfpat7\\par", "cfpat", "7"}, {"\\chcbpat5{", "chcbpat", "5"},
        {"\\brdrcfx5 ", nullptr, ""}, // longer than its word
    };
    for (const auto &c : cases) {
        const ColourRef found = firstColourRef(c.text);
        // When nothing is found only the word is compared; the parameter and position are left
        // unchecked.
        if (!c.word) {
            EXPECT_EQ(found.word, -1) << c.text;
            continue;
        }
        EXPECT_EQ(found.word, wordIndex(c.word)) << c.text;
        EXPECT_EQ(found.param, c.param) << c.text;
        // pos is the parameter's last byte.
        const std::string text(c.text);
        // Counts back from the last byte to the first. For "\cf-1 x" the parameter "-1" ends at
        // byte 4, so it starts at 4 + 1 - 2 = 3; the minus sign belongs to it.
        EXPECT_EQ(text.substr(found.pos + 1 - found.param.size(), found.param.size()), c.param)
            << c.text;
    }
}

TEST(RtfScanner, WordsAreLookedUpByLengthAndWholly)
{
    // Both bounds passed to FindRtfWord are inclusive. Here "cb" is bytes 1 to 2, "cfpat" 3 to 7
    // and "clcbpatraw" 8 to 17, with padding around them so that a bound off by one picks a
    // different word.
    const std::string text = "xcbcfpatclcbpatrawzz";
    EXPECT_EQ(FindRtfWord(text, 1, 2, RtfColourWords), wordIndex("cb"));
    EXPECT_EQ(FindRtfWord(text, 3, 7, RtfColourWords), wordIndex("cfpat"));
    EXPECT_EQ(FindRtfWord(text, 8, 17, RtfColourWords), wordIndex("clcbpatraw"));
    EXPECT_EQ(FindRtfWord(text, 0, 0, RtfColourWords), -1); // shorter than the shortest
    EXPECT_EQ(FindRtfWord(text, 0, 19, RtfColourWords), -1); // longer than the longest
    EXPECT_EQ(FindRtfWord(text, 0, 2, RtfColourWords), -1); // "xcb": no word of three
}

TEST(RtfScanner, RenumberingGoesOnAfterEachNumber)
{
    const std::vector<int> colours {3, 1, 5}; // 0 -> 3, 1 stays, 2 -> 5
    // The second row has numbers with no text between them, so the scan must resume right behind a
    // replaced number. In the last row the digits of \'a0 are stepped over and the reference after
    // them is still found.
    const struct
    {
        const char *text;
        const char *expected;
    } cases[] = {
        {"{\\cf0 a}{\\cb1 b}\\highlight2 c", "{\\cf3 a}{\\cb1 b}\\highlight5 c"},
        {"\\cf0\\cb0\\cf2}", "\\cf3\\cb3\\cf5}"},
        {"\\cf9 \\cf-1 \\fs0 \\cf0",
            "\\cf9 \\cf-1 \\fs0 \\cf0"}, // beyond, negative, not a colour, at the end
        {"\\\\cf0 \\'a0\\cf0 ", "\\\\cf0 \\'a0\\cf3 "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RenumberRtfWords(c.text, RtfColourWords, colours), c.expected) << c.text;
}

TEST(RtfScanner, ABodyOfSeveralMegabytesIsRenumberedWhole)
{
    // The map swaps 0 and 1, so a number rewritten twice would return to its old value and show up
    // as a mismatch. One group is 15 bytes, which makes 3,000,000 bytes in all, and the closing
    // \par checks that text after the last number is kept.
    const std::vector<int> colours {1, 0};
    AnsiString body;
    AnsiString expected;
    for (int i = 0; i < 200000; ++i) {
        body += "{\\cf0\\cb1 text}";
        expected += "{\\cf1\\cb0 text}";
    }
    body += "\\par";
    expected += "\\par";
    EXPECT_EQ(RenumberRtfWords(body, RtfColourWords, colours), expected);
}

TEST(Fragments, StylePartsSkipTheirWidthList)
{
    // The result is the offset where the styles may begin. Leading blanks are skipped, but after a
    // width list the offset stops at the blank behind it: "W:10,,20" is 8 bytes. An empty width is
    // accepted, either case of the letter works, and a W without a colon is no prefix.
    EXPECT_EQ(SkipFragmentPrefix("  .a{}"), 2u);
    EXPECT_EQ(SkipFragmentPrefix("W:10,,20 .a{}"), 8u);
    EXPECT_EQ(SkipFragmentPrefix("w:5"), 3u);
    EXPECT_EQ(SkipFragmentPrefix("Wide{}"), 0u);
}

TEST(Fragments, HtmlClassesTakeNewNamesAfterTheReportsStyles)
{
    TRepStyles report(rtHTML);
    // Twelve styles take indexes 0 to 11, so the imported ones land on 12 and 13. Their names
    // carry the index in hexadecimal, fC and fD, which a shorter list could not tell from decimal.
    for (int i = 0; i < 12; ++i) {
        // Appended piece by piece: GCC 12 at -O3 misreads a joined temporary as an overflow.
        std::string name("s");
        name += std::to_string(i);
        report.AddText(name, "x", true);
    }
    AnsiString result;
    // The element selector td is imported like a class, so class=td is renamed too. A class the
    // style part does not define keeps its name, and a semicolon ends an unquoted name.
    ImportHtmlFragment(result, "W:10 .xl65{color:red;}\r\ntd{font-size:10pt;}",
        "<td class=xl65>a<td class=td>b<td class=other>c<td class=xl65;d", nullptr, report);
    EXPECT_EQ(result, "<td class=fC>a<td class=fD>b<td class=other>c<td class=fC;d");
    ASSERT_EQ(report.Count(), 14);
    EXPECT_EQ(report.GetStyle(12).Name, "fC");
    EXPECT_EQ(report.GetStyle(12).Text, "color:red;");
    EXPECT_EQ(report.GetStyle(13).Name, "fD");
    EXPECT_EQ(report.GetStyle(13).Text, "font-size:10pt;");
    for (int i = 12; i < 14; ++i) {
        EXPECT_EQ(report.GetStyle(i).Kind, rstFrame);
        EXPECT_TRUE(report.GetStyle(i).IsClass);
    }
    // Imported styles outlive a file break's clean-up.
    report.DropNonFrame();
    EXPECT_EQ(report.Count(), 2);
}

TEST(Fragments, CssBodiesLoseTheirBackslashesAndTakeTheirParent)
{
    // An escaped brace does not close a declaration block. A known parent's text is put in front,
    // joined by a semicolon, in place of the mso-style-parent declaration; that is why
    // "font-family:Arial;" yields two semicolons in a row. The parent is found whatever the case
    // of its name, and an unknown parent leaves the declaration as it was.
    const struct
    {
        const char *style;
        const char *name;
        const char *text;
    } cases[] = {
        {".xl66{mso-number-format:\"\\#\\,\\#\\#0\";}", "xl66", "mso-number-format:\"#,##0\";"},
        {".a{content:\"\\}\";color:red}", "a", "content:\"}\";color:red"},
        {"style0{font-family:Arial;}\n.xl65{mso-style-parent: style0;color:red;}", "xl65",
            "font-family:Arial;;color:red;"},
        {"STYLE0{a:b;}\n.c{mso-style-parent:style0}", "c", "a:b;"},
        {".xl65{mso-style-parent:style0;color:red;}", "xl65", "mso-style-parent:style0;color:red;"},
        // A parent replaced earlier brings its own parent's declarations along.
        {"style0{a:b;}.p{mso-style-parent:style0;c:d}.q{mso-style-parent:p;e:f}", "q",
            "a:b;;c:d;e:f"},
    };
    for (const auto &c : cases) {
        // The body names the style of interest: its new name leads to its imported text.
        TRepStyles report(rtHExcel);
        AnsiString body;
        ImportHtmlFragment(body, c.style, AnsiString("class=") + c.name, nullptr, report);
        ASSERT_EQ(body.rfind("class=f", 0), 0u) << c.style;
        // Skips the six bytes of "class=". The style is looked up by name because a part that also
        // defines parents can import several, so its index is not fixed.
        const int index = report.IndexOfName(body.substr(6));
        ASSERT_GE(index, 0) << c.style;
        EXPECT_EQ(report.GetStyle(index).Text, c.text) << c.style;
    }
}

TEST(Fragments, MalformedStylePartsImportWhatCanBeRead)
{
    // Only complete entries count: a closed block with a selector in HTML, a closed or self-closed
    // element in ODS. An unfinished entry at the end is dropped without losing those before it.
    const struct
    {
        int type;
        const char *style;
        int imported;
    } cases[] = {
        {rtHTML, ".a{color:red;} .b{color:blue", 1},
        {rtHTML, ".a{x\\", 0},
        {rtHTML, "{}", 0},
        {rtHTML, "   ", 0},
        {rtFlatODS, "<style:style style:name=\"a\"/><style:style style:name=\"b\">", 1},
        {rtFlatODS, "style:name=\"x\"", 0},
        {rtFlatODS, "<number:number-style style:name=\"N1", 0},
    };
    for (const auto &c : cases) {
        TRepStyles report(c.type);
        std::vector<AnsiString> fonts;
        AnsiString result;
        if (c.type == rtFlatODS)
            ImportOdsFragment(result, c.style, "body", nullptr, report, fonts);
        else
            ImportHtmlFragment(result, c.style, "body", nullptr, report);
        EXPECT_EQ(report.Count(), c.imported) << c.style;
        EXPECT_EQ(result, "body") << c.style;
    }
}

TEST(Fragments, OdsStylesAndTheirReferencesAreRenamed)
{
    TRepStyles report(rtFlatODS);
    // Three existing styles make the imported ones start at f3.
    for (int i = 0; i < 3; ++i)
        report.AddText("r" + std::to_string(i), "", true);
    // The cell style refers to the number style in front of it, so the new name f3 must also
    // appear inside the stored text of f4. The line break between the two elements ends up in
    // neither text.
    const AnsiString style = "<number:number-style style:name=\"N1\"><number:number "
                             "number:decimal-places=\"2\"/></number:number-style>\r\n"
                             "<style:style style:name=\"ce1\" style:family=\"table-cell\" "
                             "style:data-style-name=\"N1\"><style:text-properties "
                             "style:font-name=\"Liberation Serif\"/></style:style>";
    std::vector<AnsiString> fonts {"Arial"};
    AnsiString result;
    // The name ce12 begins with ce1 but is a different style, so references have to match as whole
    // names.
    ImportOdsFragment(result, style,
        "<table:table-cell table:style-name=\"ce1\"/><table:table-cell table:style-name=\"ce12\"/>",
        nullptr, report, fonts);
    EXPECT_EQ(result,
        "<table:table-cell table:style-name=\"f4\"/><table:table-cell table:style-name=\"ce12\"/>");
    ASSERT_EQ(report.Count(), 5);
    EXPECT_EQ(report.GetStyle(3).Name, "f3");
    EXPECT_EQ(report.GetStyle(3).Text,
        "<number:number-style style:name=\"f3\"><number:number "
        "number:decimal-places=\"2\"/></number:number-style>");
    EXPECT_EQ(report.GetStyle(4).Name, "f4");
    EXPECT_EQ(report.GetStyle(4).Text,
        "<style:style style:name=\"f4\" style:family=\"table-cell\" "
        "style:data-style-name=\"f3\"><style:text-properties "
        "style:font-name=\"Liberation Serif\"/></style:style>");
    // A font the list lacks is appended behind those present, and its name in the style text stays
    // unchanged.
    EXPECT_EQ(fonts, (std::vector<AnsiString> {"Arial", "Liberation Serif"}));
}

// Fonts keeps a pointer to Measurer, so Measurer must stay declared first: members are built in
// this order and destroyed in reverse. GoogleTest builds a new fixture for each test, so the lists
// do not carry over.
class RtfFragments : public ::testing::Test
{
protected:
    TFixedTextMeasurer Measurer;
    TTextSizes Fonts {&Measurer};
    TRepColors Colours;
};

TEST_F(RtfFragments, ColoursMoveOnlyWhenTheirNumberChanges)
{
    const AnsiString body = "{\\cf0\\cb0\\highlight0\\fs20 red}\\cf9 x";
    AnsiString result;
    Colours.FindOrAdd(0x0000FF);
    ImportRtfFragment(result, "$0000FF", body, nullptr, Colours, Fonts);
    EXPECT_EQ(result, body); // the report holds the colour at the same number
    Colours.FindOrAdd(0x00FF00);
    TRepColors other;
    other.FindOrAdd(0x123456);
    other.FindOrAdd(0x00FF00);
    // The text before the dollar sign is skipped, then every six hex digits are one colour. The
    // result still holds the previous import and is replaced, not appended to.
    ImportRtfFragment(result, "x $00FF000000FF", body, nullptr, other, Fonts);
    // 0 -> 1 (green), 1 -> 2 (red, added); \fs and beyond-the-list numbers stay.
    EXPECT_EQ(result, "{\\cf1\\cb1\\highlight1\\fs20 red}\\cf9 x");
    EXPECT_EQ(other.Count(), 3);
}

TEST_F(RtfFragments, FontsAreRenumberedAndSizesNeverTouched)
{
    Fonts.FindOrAddName("Courier New");
    AnsiString result;
    // Courier New holds number 0, so Arial becomes 1 and Times New Roman 2. The fragment lists two
    // fonts, so its \f2 is beyond the list and stays, as does the \f0 that ends the text.
    ImportRtfFragment(result, "'Arial,Times New Roman'", "{\\f0\\fs24 a}{\\f1\\af1 b}{\\f2 c}\\f0",
        nullptr, Colours, Fonts);
    EXPECT_EQ(result, "{\\f1\\fs24 a}{\\f2\\af2 b}{\\f2 c}\\f0");
    ASSERT_EQ(Fonts.Count(), 3);
    EXPECT_EQ(Fonts.GetSize(2).Font.Name, "Times New Roman");
}

// The setup runs before a test body creates its TRF, whose output part the tests fetch with
// OutputOf. The teardown clears the extension factory so that it does not reach tests outside this
// fixture.
class FragmentRun : public ::testing::Test
{
protected:
    void SetUp() override { InstallOutputRun(); }
    void TearDown() override { SetRunExtensionFactory(nullptr); }
};

TEST_F(FragmentRun, FrameCommandsImportByReportType)
{
    // Plain text output drops the style part and passes the body through. The RTF row doubles its
    // backslash because escapes are processed there, and it adds a colour, not a style, so its
    // style count is 0.
    const struct
    {
        int type;
        const char *format;
        const char *expected;
        int styles;
        bool escape = true;
    } cases[] = {
        {rtText, "[FRAME .a{color:red};<p class=a>x]", "<p class=a>x", 0},
        {rtHTML, "[FRAME .a{color:red};<p class=a>x]", "<p class=f0>x", 1},
        // A nested body: the literal texts compiled so far are renamed at once.
        {rtHExcel, "[FRAME td{color:red};<td class=td>[L3;y]]", "<td class=f0>y  ", 1, false},
        {rtRTF, "[FRAME $00FF00;{\\\\cf0 x}]", "{\\cf1 x}", 0},
        // A nested style part imports at each evaluation.
        {rtHTML, "[FRAME[TRIMA .b{color:red}];<p class=b>z]", "<p class=f0>z", 1},
    };
    for (const auto &c : cases) {
        TRF run;
        run.RepFormat = c.type;
        TOutputRun *output = OutputOf(run);
        ASSERT_NE(output, nullptr);
        // Takes colour number 0, so the fragment's green becomes 1 and the renumbering is visible
        // in the output.
        output->RtfColors.FindOrAdd(0x0000FF);
        auto commands = CompileFormatString(c.format, &run, c.escape);
        ASSERT_NE(commands, nullptr) << c.format;
        AnsiString result;
        commands->Apply(result, 10, 10, 10, false, 0);
        EXPECT_EQ(result, c.expected) << c.format;
        // Counted after Apply, since a nested style part is imported only when the command is
        // evaluated.
        EXPECT_EQ(output->Styles.Count(), c.styles) << c.format;
    }
}

TEST_F(FragmentRun, CompiledBodiesHaveTheirLiteralTextsRewritten)
{
    TRF run;
    run.RepFormat = rtHTML;
    TOutputRun *output = OutputOf(run);
    // The nested command splits the body into two literal texts, one on either side, and both name
    // the class.
    auto body = CompileFormatString("<td class=xl65>[L3;x]</td><td class=xl65>", &run, false);
    ASSERT_NE(body, nullptr);
    AnsiString untouched = "kept";
    // With a compiled body given, its literals are rewritten in place and the text argument is
    // left alone. The caller keeps ownership of the body and applies it afterwards.
    ImportFragmentStyles(run, untouched, rtHTML, ".xl65{color:red;}", "", body.get());
    EXPECT_EQ(untouched, "kept");
    AnsiString result;
    body->Apply(result, 10, 10, 10, false, 0);
    EXPECT_EQ(result, "<td class=f0>x  </td><td class=f0>");
    // Both references share one imported style.
    EXPECT_EQ(output->Styles.Count(), 1);
}

} // namespace
