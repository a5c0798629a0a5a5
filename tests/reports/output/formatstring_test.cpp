/*
 * Compiles format strings into command lists, evaluates them and compares the expanded text for
 * text, HTML, RTF and flat ODS reports. CompileFormatString does the parsing, and Apply then fills
 * a result from three context widths, which the strings call P, T and C. Most tests are tables of
 * input and expected text run through one shared helper; others call the escaping, colour and span
 * functions directly. Two fixtures install hooks, one for field references and one for the script
 * compiler behind formulas, and remove them after each test. Tests that need variables or error
 * reports attach a TVornPars to the run and detach it before it is destroyed.
 */
#include "env/trootenv.h"
#include "platform/core/codepage.h"
#include "platform/core/exceptions.h"
#include "reports/language/kivvornerrors.h"
#include "reports/language/kivvornmain.h"
#include "reports/language/kivvornpars.h"
#include "reports/language/kivvornreports.h"
#include "reports/output/kivvorncells.h"
#include "reports/output/kivvornformatstring.h"
#include "script/compiler/tclscompiler.h"
#include "script/compiler/tcodecompiler.h"
#include "script/declarations/trootcls.h"

#include <QTemporaryDir>

#include <algorithm>
#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;

namespace {

// A plain pair of strings shared by many tables. In some of them the first member is not a format
// string but a width or a cut text.
struct Case
{
    const char *text;
    const char *expected;
};

// Compiles and evaluates with P 30, T 20, C 10.
std::string expand(TRF &run, const AnsiString &text, bool escape)
{
    const auto commands = CompileFormatString(text, &run, escape);
    // The seed must disappear: Apply replaces the result, so a string that expands to nothing has
    // to give an empty text and not this word.
    AnsiString result = "untouched";
    // An empty format string compiles to a null pointer, so the result has to be tested before
    // Apply is called through it.
    if (!commands)
        return "<none>";
    // False and -1 are the arguments for a list that was not prepared for a column: everything is
    // worked out again in this call.
    commands->Apply(result, 30, 20, 10, false, -1);
    return result;
}

void runTable(int repFormat, bool escape, const std::vector<Case> &cases)
{
    // One run serves the whole table. The report type is set before the first string is compiled,
    // because escaping and markup depend on it.
    TRF run;
    run.RepFormat = repFormat;
    for (const Case &c : cases)
        EXPECT_EQ(expand(run, c.text, escape), c.expected) << "format string: " << c.text;
}

// A bracket is a command only if its name is known, its arguments are complete and it is closed;
// otherwise the characters stay as written. The last argument takes everything up to the bracket's
// end, so [R10;a;b] pads the three characters a;b with seven blanks. A width given by a nested
// text command or variable counts as 0, which leaves [L[T2;ab];x] empty.
TEST(FormatString, TextReportCommandsAndSyntax)
{
    // Some results follow from counting. [C5;ab] has three spare columns, one goes left and two
    // right. [MID0;3;abcdef] covers positions 0 to 2, of which only 1 and 2 exist, giving ab. W
    // cuts a text at words and V after a fixed number of characters; each later & with the same
    // name takes the next line. With seven letters, V3 yields abc, def and a padded g, and the
    // third & finds nothing left and is filled with stars.
    runTable(rtText, true,
        {
            // Syntax: what is a command and what stays text.
            {"abc", "abc"},
            {"[", "["},
            {"x]", "x]"},
            {"a;b", "a;b"},
            {"[L10]", "[L10]"},
            {"[IFEMPTY a;b]", "[IFEMPTY a;b]"},
            {"[L10;x", "[L10;x"},
            {"[l5;x]", "x    "},
            {"[TRIMAX]", "X"},
            {"[TRIMA  x ]", "x"},
            {"[R10;a;b]", "       a;b"},
            {"[[L5;x]]", "[x    ]"},
            {"[Total x]", "[Total x]"},
            {"\\[L10;x\\]", "[L10;x]"},
            {"a\\\\b", "a\\b"},
            {"a\\nb", "a\\nb"},
            {"ab\\", "ab\\"},
            {"pre[L3;x]mid[R3;y]post", "prex  mid  ypost"},
            {"[L[T2;ab];x]", ""},
            {"[L[=W];x]", ""},
            // Context widths: P 30, T 20, C 10.
            {"[Lc;x]", "x         "},
            {"[MT;ab]", "abababababababababab"},
            {"[Rp;z]", "                             z"},
            // The layout commands.
            {"[T3;abcdef]", "abc"},
            {"[T10;abc]", "abc"},
            {"[T0;abc]", ""},
            {"[L5;ab]", "ab   "},
            {"[R5;ab]", "   ab"},
            {"[C5;ab]", " ab  "},
            {"[L2;abcdef]", "ab"},
            {"[M5;ab]", "ababa"},
            {"[L4;[R2;a]]", " a  "},
            // Texts.
            {"[RIGHT2;abcdef]", "ef"},
            {"[RIGHT10;abc]", "abc"},
            {"[RIGHT0;abc]", ""},
            {"[MID2;3;abcdef]", "bcd"},
            {"[MID0;3;abcdef]", "ab"},
            {"[MID9;3;abc]", ""},
            {"[MID 2;2;abcd]", "bc"},
            {"[IFEMPTY;yes;no]", "yes"},
            {"[IFEMPTY x;yes;no]", "no"},
            {"[ISNULL;dash]", "dash"},
            {"[ISNULL 5;dash]", " 5"},
            {"[.12,50]", "12.50"},
            {"[.-3]", "-3"},
            {"[.abc]", ".bc"},
            {"[+abc]", "ABC"},
            {"[-ABC]", "abc"},
            {"[TRIML  a ]", "a "},
            {"[TRIMR  a ]", "  a"},
            {"[LOAD no-such-file]", ""},
            {"[E5;aaa bbb;]", "aaa\r\nbbb"},
            {"[A9;l;c;r]", "l   c   r"},
            // Flowing text.
            {"[W5;n;L;-;aaa bbb ccc][&5;n][&5;n][&5;n]", "aaa  bbb  ccc  -----"},
            {"[V3;n;L;*;abcdefg][&3;n][&3;n][&3;n]", "abcdefg  ***"},
            {"[W5;n;R;-;aa bbb][&5;n]", "   aa  bbb"},
            // Paragraphs and fonts give nothing of their own in a text report.
            {"[PC]", ""},
            {"[F'Arial' 10;text]", "text"},
        });
}

// A page without PAGE WIDTH gives the largest integer as P (and a caption's column as C): a
// command that pads, fills or repeats to it keeps the text's own width.
TEST(FormatString, AnUnlimitedWidthPadsNothing)
{
    // The angle brackets around each command make stray padding visible at either end of the
    // result.
    const std::vector<Case> cases = {
        {"<[RP;x]>", "<x>"},
        {"<[LP;ab]>", "<ab>"},
        {"<[CP;ab]>", "<ab>"},
        {"<[MP;ab]>", "<ab>"},
        {"<[TP;abc]>", "<abc>"},
        {"<[EP;aaa bbb;]>", "<aaa bbb>"},
        {"<[AP;l;c;r]>", "<l c r>"},
        {"<[WP;n;L;-;aaa bbb][&P;n]>", "<aaa bbb>"},
        {"<[Rc;x]>", "<x>"},
        // A limited width still pads.
        {"<[RT;x]>", "<         x>"},
    };
    TRF run;
    run.RepFormat = rtText;
    for (const Case &c : cases) {
        const auto commands = CompileFormatString(c.text, &run, true);
        ASSERT_TRUE(commands) << c.text;
        AnsiString result;
        // P and C get the largest integer while T stays 10. Code that allocated or added up to the
        // width would overflow or run out of memory here. The RT case is the counterpart: nine
        // blanks and the x.
        commands->Apply(result, INT_MAX, 10, INT_MAX, false, -1);
        EXPECT_EQ(result, c.expected) << "format string: " << c.text;
    }
}

TEST(FormatString, HtmlEscapesEveryTextOnce)
{
    // Where the length is measured decides the result. A written width counts the plain text: L10
    // over a&b adds seven nbsp entities. A context width counts the escaped text: a&amp;b has
    // seven characters, so LC adds three ordinary blanks, and TC cuts after ten, in the middle of
    // an entity. In the M10 case the repeated text is cut after a&amp;ba&a, and the broken entity
    // at its end is completed, so the result is longer than ten.
    runTable(rtHTML, true,
        {
            {"a<b", "a&lt;b"},
            {"[L10;a&b]", "a&amp;b&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;"},
            // With a context width the text is escaped first: "&amp;" counts five.
            {"[LC;a&b]", "a&amp;b   "},
            {"[T2;a&b]", "a&amp;"},
            {"[TC;a&b<c]", "a&amp;b&lt"},
            {"x&[L2;y]&z", "x&amp;y&nbsp;&amp;z"},
            {"[IFEMPTY;<;>]", "&lt;"},
            {"[+a<b]", "A&lt;B"},
            {"[PC]", "<Center>"},
            {"[PR]", "<p Align=Right>"},
            {"[P C]", "<p Align=Left>"},
            // M over a nested text: an entity cut by the length is repaired.
            {"[M10;[T5;a&b]]", "a&amp;ba&amp;"},
            {"[F'Times New Roman' 12 BI $0000FF;a&b]",
                "<span style=\"color:#FF0000;font-family:Times New Roman;font-size:12pt;\">"
                "<b><i>a&amp;b</i></b></span>"},
            {"[Fbi red;x]", "<span style=\"color:#FF0000;\">x</span>"},
            {"[F;a&b]", "a&amp;b"},
            {"[F 10;[+a&b]]", "<span style=\"font-size:10pt;\">A&amp;B</span>"},
            {"[F[T2;12];y]", "<span style=\"font-size:12pt;\">y</span>"},
        });
    // F escapes its literal text once even without Escape.
    runTable(rtHTML, false, {{"[F 9;<]", "<span style=\"font-size:9pt;\">&lt;</span>"}});
    // Without Escape the texts stay as written.
    runTable(rtHTML, false, {{"[L5;a&b]", "a&b  "}, {"a<b", "a<b"}});
}

TEST(FormatString, RtfEscapesAndAlignment)
{
    // In the L4 case the format string's own double backslash stands for one character, so the
    // text is two long and gets two blanks. Only then does RTF escaping double the backslash
    // again. An unknown align letter gives left alignment.
    runTable(rtRTF, true,
        {
            {"{x}", "\\{x\\}"},
            {"[L4;a\\\\]", "a\\\\  "},
            {"[PC]", "\\qc "},
            {"[PJ]", "\\qj "},
            {"[Px]", "\\ql "},
        });
}

TEST(FormatString, CaretEscapeAndEmptyText)
{
    TRF run;
    run.RepFormat = rtText;
    EXPECT_EQ(CompileFormatString("", &run, false), nullptr);
    // With the last argument true the caret escapes and the backslash is ordinary text, so the
    // backslash before the final bracket survives. That bracket has no end and stays text as well.
    const auto caret = CompileFormatString("^[L3;x^]\\[", &run, false, false, true);
    ASSERT_NE(caret, nullptr);
    AnsiString result;
    caret->Apply(result, 10, 10, 10, false, -1);
    EXPECT_EQ(result, "[L3;x]\\[");
}

// Names match as prefixes without regard to case, and the first hit in the table wins. The long
// names must therefore stand before the single letters: TRIMX fits none of the TRIM names and
// falls through to T, and cap would become a centring command if C were tried first.
TEST(FormatString, CommandNamesMatchByPrefixInTableOrder)
{
    const struct
    {
        const char *text;
        TComTypes type;
    } cases[] = {
        {"TRIMAX", ctTrimA},
        {"TRIMX", ctTrunc},
        {"cap", ctCap},
        {"conv", ctConv},
        {"Cx", ctCenter},
        {"LOAD", ctLoad},
        {"MID", ctCutMid},
        {"Mx", ctM},
        {"RIGHT", ctCutRight},
        {"FRAME", ctFrame},
        {"Fx", ctFont},
        {"&", ctWVAnd},
        {"=", ctVar},
        {"x", ctNone},
        {"", ctNone},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IdentifyCommand(c.text, 0), c.type) << c.text;
}

TEST(FormatString, BadIntegersRaiseTheConversionError)
{
    TRF run;
    run.RepFormat = rtText;
    // T takes the rest of the word Total as its width, which is no number. The same word without a
    // semicolon stayed text in the syntax cases, because T then lacks an argument. Written counts
    // are checked while compiling, so the error comes before any evaluation.
    for (const char *text : {"[Total;x]", "[RIGHTx;abc]", "[MID1;y;abc]", "[L1x;a]"})
        EXPECT_THROW(CompileFormatString(text, &run, false), EConvertError) << text;
    // A nested count is read at the evaluation.
    const auto nested = CompileFormatString("[RIGHT[+x];abc]", &run, false);
    AnsiString result;
    // The nested command gives X, which is no integer. RIGHT raises the error for this, unlike the
    // layout commands, where a nested text as width silently counts as 0.
    EXPECT_THROW(nested->Apply(result, 10, 10, 10, false, -1), EConvertError);
}

TEST(FormatString, ErrorsEndTheRunWithTheirTexts)
{
    const struct
    {
        // The first text has no flowing text at all, and the second has one under another name: &
        // looks for its start by name, so both end in the same error. The third puts a command
        // inside a formula.
        const char *text;
        TVornErrCode code;
        const char16_t *message;
    } cases[] = {
        {"[&5;x]", recNoStartForAnd,
            u"В форматированной строке не найдено начало для конструкции [&...]"},
        {"[W5;y;L;-;a][&5;x]", recNoStartForAnd,
            u"В форматированной строке не найдено начало для конструкции [&...]"},
        {"[?[+x]]", recNoConstrInFormula,
            u"В формулах форматированной строки не может быть вложенных конструкций"},
    };
    for (const auto &c : cases) {
        TRF run;
        run.RepFormat = rtText;
        TVornPars pars(nullptr, &run);
        run.Pars = &pars;
        // The handler copies each error, so code and text can still be compared after the
        // exception has unwound the compiler.
        std::vector<TVornErr> seen;
        run.OnError = [&seen](const TVornErr *error) { seen.push_back(*error); };
        // An error takes two ways out: the handler gets it once with code and text, and then
        // EAbort leaves the compiler. The test needs both.
        EXPECT_THROW(CompileFormatString(c.text, &run, false), EAbort) << c.text;
        ASSERT_EQ(seen.size(), 1u) << c.text;
        EXPECT_EQ(seen[0].Code, c.code);
        EXPECT_EQ(fromAnsi(seen[0].Text), QString::fromUtf16(c.message));
        // The run was declared before pars and outlives it, so the pointer is taken back while
        // pars still exists.
        run.Pars = nullptr;
        // The stop flag belongs to no single run. It is cleared here so that one expected error
        // does not reach into the next case or a later test.
        VornStopped = false;
    }
}

TEST(FormatString, VariablesLoadAndEvaluationsRepeat)
{
    TRF run;
    run.RepFormat = rtText;
    TVornPars pars(nullptr, &run);
    run.Pars = &pars;
    // Variables are found through the run's Pars, so the pointer has to be set before a string
    // that uses them is evaluated. An unknown name gives an empty text and no error.
    pars.Defs.SetVar("W", "abc", vkUser, true);
    EXPECT_EQ(expand(run, "<[=W]>", false), "<abc>");
    EXPECT_EQ(expand(run, "[=NONE]", false), "");

    QTemporaryDir dir;
    const QString path = dir.filePath(u"t.txt"_qs);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("loaded");
    // The file is closed first so that its bytes are on disk when LOAD opens it by name.
    file.close();
    // The path becomes part of the format string, where a backslash would escape the next
    // character. Qt paths separate folders with forward slashes, so the path can be put in
    // unchanged.
    EXPECT_EQ(expand(run, "[LOAD " + toAnsi(path) + "]", false), "loaded");

    // A flowing text starts again at each evaluation, folded or not.
    for (const char *text : {"[W5;n;L;-;aaa bbb][&5;n][&5;n]", "[WC;n;L;-;aaa bbb][&5;n][&5;n]"}) {
        // The first string has a written width, the second takes C, which is known only in Apply;
        // with C at 5 both must give the same three pieces.
        const auto commands = CompileFormatString(text, &run, false);
        // The second round evaluates the same list. If the position in the flowing text were kept
        // from the first round, nothing would be left and the output would be dashes only.
        for (int round = 0; round < 2; ++round) {
            AnsiString result;
            commands->Apply(result, 5, 5, 5, false, -1);
            EXPECT_EQ(result, "aaa  bbb  -----") << text << " round " << round;
        }
    }
    run.Pars = nullptr;
}

// References are indices, so a long list of commands compiles and evaluates cleanly.
TEST(FormatString, ManyCommandsAndDeepBrackets)
{
    TRF run;
    run.RepFormat = rtText;
    AnsiString text;
    std::string expected;
    // Each piece is a layout command with a nested one, so the list grows by thousands of items
    // that refer to each other while it is being built. Each gives A and one blank.
    for (int i = 0; i < 2000; ++i) {
        text += "[L2;[+a]]";
        expected += "A ";
    }
    EXPECT_EQ(expand(run, text, false), expected);
    // Text between commands: one list per argument, joined in one pass.
    AnsiString joined;
    std::string joinedExpected;
    for (int i = 0; i < 20000; ++i) {
        joined += "x[+a]";
        joinedExpected += "xA";
    }
    EXPECT_EQ(expand(run, "<" + joined + ">", false), "<" + joinedExpected + ">");
    // Text and nested commands alternate inside one argument and are joined before the width
    // applies: a, B, c and d fill L4 exactly, then e follows, and R3 puts two blanks before f.
    EXPECT_EQ(expand(run, "[L4;a[+b]c[-D]]e[R3;f]", false), "aBcde  f");
    // Ten thousand open brackets without an end are all text. The parser has to get through them
    // without a nesting limit and give them back unchanged.
    const AnsiString deep(10000, '[');
    EXPECT_EQ(expand(run, deep + "x", false), deep + "x");
    // A literal of 1048576 characters in front of a command: the size of the text must not disturb
    // the command behind it.
    const AnsiString big = AnsiString(1 << 20, 'a') + "[L2;b]";
    EXPECT_EQ(expand(run, big, false), AnsiString(1 << 20, 'a') + "b ");
}

// Each switch of the HTML escaping on its own, where the special character falls first, last
// and after Cyrillic bytes (above 127: never special); texts with nothing to do stay as they are.
TEST(MarkupEscaping, HtmlEscapingBySwitchAndPosition)
{
    const struct
    {
        const char *text;
        const char *lineBreak;
        // Blanks become nbsp entities only with this switch set; the ampersand and the less-than
        // sign are replaced either way. The greater-than sign and quotes stay, as the last case
        // shows.
        bool nbsp;
        const char *expected;
    } cases[] = {
        {"\xCA\xEE\xE4 \xB9 5", "<BR>", false, "\xCA\xEE\xE4 \xB9 5"},
        {"\xCA\xEE\xE4 \xB9 5", "<BR>", true, "\xCA\xEE\xE4&nbsp;\xB9&nbsp;5"},
        {"&\xFF", "<BR>", false, "&amp;\xFF"},
        {"\xFF<", "<BR>", false, "\xFF&lt;"},
        {"\xE0\r\n", "<BR>", false, "\xE0<BR>"},
        {"\xE0\r\n", "", false, "\xE0\r\n"},
        {"a b\n", "", true, "a&nbsp;b\n"},
        {"\n", "<BR>", false, "<BR>"},
        {"", "<BR>", true, ""},
        {"a>b\"c'", "<BR>", true, "a>b\"c'"},
    };
    for (const auto &c : cases) {
        AnsiString text = c.text;
        // The text is changed in place, so every case works on its own copy. A carriage return
        // with a line feed counts as one line end and gives one break.
        EscapeHtml(text, c.lineBreak, c.nbsp);
        EXPECT_EQ(text, c.expected) << c.text << " / " << c.lineBreak << " / " << c.nbsp;
    }
}

TEST(MarkupEscaping, HtmlRtfAndCutEntities)
{
    // All three kinds of line end appear in one text, and each gives exactly one break. In RTF the
    // word par is followed by a blank, which ends the control word so that the next letter is not
    // read as part of it. Each format escapes its own special characters and leaves those of the
    // other alone.
    const struct
    {
        const char *text;
        const char *html;
        const char *rtf;
    } cases[] = {
        {"a\r\nb\rc\nd", "a<br/>b<br/>c<br/>d", "a\\par b\\par c\\par d"},
        {"a < b & c > d", "a&nbsp;&lt;&nbsp;b&nbsp;&amp;&nbsp;c&nbsp;>&nbsp;d", "a < b & c > d"},
        {"{\\}", "{\\}", "\\{\\\\\\}"},
    };
    for (const auto &c : cases) {
        AnsiString html = c.text;
        EscapeHtml(html, "<br/>", true);
        EXPECT_EQ(html, c.html);
        AnsiString rtf = c.text;
        EscapeRtf(rtf);
        EXPECT_EQ(rtf, c.rtf);
    }
    // With no line-break text (no markup escaping) the line ends are kept, not dropped.
    AnsiString kept = "a\r\nb\rc\nd <&";
    EscapeHtml(kept, "", false);
    EXPECT_EQ(kept, "a\r\nb\rc\nd &lt;&amp;");
    // Only an entity that lacks its end is touched. If the characters after the last ampersand
    // begin a known entity, it is completed, so &am becomes &amp;. A lone ampersand or an unknown
    // start is dropped. The text can therefore grow past the length it was cut to.
    const Case cuts[] = {
        {"xy&am", "xy&amp;"},
        {"xy&q", "xy"},
        {"xy&lt;", "xy&lt;"},
        {"xy&", "xy"},
        {"xy&nb", "xy&nbsp;"},
        {"abcdefgh", "abcdefgh"},
    };
    for (const Case &c : cuts) {
        AnsiString text = c.text;
        RepairCutEntity(text);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}

} // namespace

namespace {

// Field references through a resolver that counts its calls.
class ResolverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The resolver captures the fixture, so it must not stay installed longer than the fixture
        // lives; TearDown removes it. In integer mode a name without a W comes back whole, because
        // the search result plus one wraps round to 0.
        SetFormatFieldResolver([this](TFormatCommands &, const TFormatCommand &command,
                                   const AnsiString &arg, bool intMode) {
            // The running count is also appended to each text value, so an expected string tells
            // which call produced it and whether a stored value was used.
            ++calls;
            // A width asked of a reference: what its name has after "W".
            if (intMode)
                return AnsiString(arg.substr(std::min(arg.size(), arg.find('W') + 1)));
            // A star reference is marked v and the other kind, a caption in these tests, is marked
            // c, so the result shows which command asked.
            return AnsiString(command.Type == ctStar ? "v" : "c") + arg + std::to_string(calls);
        });
        run.RepFormat = rtText;
    }
    void TearDown() override { SetFormatFieldResolver(nullptr); }

    TRF run;
    int calls = 0;
};

// A field reference as the width of its parent gives an integer; a caption, a variable or a
// reference that is no integer counts as 0.
TEST_F(ResolverTest, NestedWidthsComeOnlyFromFieldReferences)
{
    // A.W3 answers 3 in integer mode, so L pads x to three columns. Blanks around the number are
    // ignored, as A.W 4 shows. An answer of x counts as 0, and L with width 0 gives an empty text,
    // not an error.
    const Case cases[] = {
        {"[L[*A.W3];x]", "x  "},
        {"[R[*A.W5];ab]", "   ab"},
        {"[L[*A.Wx];x]", ""},
        {"[L[*A.W 4 ];x]", "x   "},
        {"[L[CAP A.W3];x]", ""},
        {"[L[=W];x]", ""},
    };
    for (const Case &c : cases) {
        const auto commands = CompileFormatString(c.text, &run, false);
        AnsiString result;
        commands->Apply(result, 10, 10, 10, false, -1);
        EXPECT_EQ(result, c.expected) << c.text;
    }
}

TEST_F(ResolverTest, PreparedColumnValuesStayThroughLaterWidths)
{
    const auto commands = CompileFormatString("[LC;[*A.X]]", &run, false);
    // Preparing asks the resolver once and keeps its answer, vA.X1, in the list. The width C is
    // not fixed at this point and may differ in each later evaluation.
    commands->PrepareForColumn(true, 1);
    EXPECT_EQ(calls, 1);
    // The first member is the width for C here. The kept value has five characters: width 3 cuts
    // it to vA., width 6 adds one blank and width 8 adds three.
    const Case widths[] = {{"3", "vA."}, {"6", "vA.X1 "}, {"8", "vA.X1   "}};
    for (const Case &c : widths) {
        AnsiString result;
        commands->ApplyPrepared(result, 1, 1, std::stoi(c.text));
        EXPECT_EQ(result, c.expected) << "width " << c.text;
        // Apply with true and the prepared column must read the same kept value as ApplyPrepared,
        // so both give equal texts and the call count stays at 1.
        commands->Apply(result, 1, 1, std::stoi(c.text), true, 1);
        EXPECT_EQ(result, c.expected) << "width " << c.text;
    }
    EXPECT_EQ(calls, 1);
    // Unprepared, every evaluation asks again.
    const auto fresh = CompileFormatString("[CAP A.Y]", &run, false);
    AnsiString result;
    fresh->Apply(result, 1, 1, 1, false, -1);
    // The counter stood at 1, so the two evaluations are calls 2 and 3, and the result keeps only
    // the later one. The blank after CAP belongs to the argument and shows up in the text.
    fresh->Apply(result, 1, 1, 1, false, -1);
    EXPECT_EQ(result, "c A.Y3");
}

TEST_F(ResolverTest, AddTextAndAssignKeepReferencesInTheirOwnList)
{
    const struct
    {
        const char *text;
        const char *expected;
    } cases[] = {{"abc", "<abc>"}, {"[L4;x]", "<x   >"}, {"[L4;[*A]]", "<vA1 >"}};
    for (const auto &c : cases) {
        // The count restarts in each case because it is part of the expected text vA1.
        calls = 0;
        auto commands = CompileFormatString(c.text, &run, false);
        commands->AddText(">", false);
        // The list is handed over and comes back with the new text in front, as the true argument
        // asks. The reference nested inside L4 must still find its command after texts were added
        // on both sides.
        commands = AddFormatText(std::move(commands), "<", &run, true);
        TFormatCommands copy(&run);
        copy.Assign(*commands);
        // The source is destroyed before the copy is evaluated, so a copy that still leaned on the
        // source's items would fail here.
        commands.reset();
        AnsiString result;
        copy.Apply(result, 10, 10, 10, false, -1);
        EXPECT_EQ(result, c.expected) << c.text;
    }
    // Without a list to add to, the text is compiled into a new one, commands included.
    const auto fresh = AddFormatText(nullptr, "[+x]", &run, true);
    AnsiString result;
    fresh->Apply(result, 10, 10, 10, false, -1);
    EXPECT_EQ(result, "X");
}

// A copy evaluates as its source: the escaping, the markup's blanks and line break, UTF-8 case
// changes and the rich string's own font and colour tables go with the commands.
TEST(FormatString, AssignedCopyEvaluatesAsItsSource)
{
    // Each row switches on another part of the state that Assign has to carry over. A new option
    // of the command list needs a row here, since a forgotten field shows only as a difference
    // between source and copy.
    const struct
    {
        int repFormat;
        bool escape;
        bool rich;
        bool utf8;
        const char *text;
    } cases[] = {
        {rtHTML, true, false, false, "x&[L4;y]&z"},
        {rtHTML, true, true, false, "[F 'Arial' B $0000FF;f&] [+a<b]"},
        {rtFlatODS, true, true, false, "[F 'Arial' B $0000FF;f&] [L4;y]"},
        {rtRTF, true, false, false, "[F 'Arial' B $0000FF;f&] [L4;{x}]"},
        {rtRTF, true, true, false, "[F 'Arial' B $0000FF;f&] [F 'Courier' 9;g]"},
        {rtRTF, true, true, false, "[F $00FF00;x]"},
        {rtRTF, false, true, false, "[F 'Arial';x]"},
        {rtText, false, false, true, "[+\xd0\xb0\xd0\xb1 ab]"},
    };
    for (const auto &c : cases) {
        TRF run;
        run.RepFormat = c.repFormat;
        const auto source
            = CompileFormatString(c.text, &run, c.escape, c.rich, false, true, c.utf8);
        ASSERT_NE(source, nullptr) << c.text;
        AnsiString expected;
        // The expected text comes from the source itself and not from a literal, so this test
        // checks equality only; what the commands produce is pinned down elsewhere.
        source->Apply(expected, 30, 20, 10, false, -1);
        TFormatCommands copy(&run);
        copy.Assign(*source);
        AnsiString copied;
        copy.Apply(copied, 30, 20, 10, false, -1);
        EXPECT_EQ(copied, expected) << c.text;
    }
}

TEST(FormatString, Utf8CaseChangesCyrillicToo)
{
    TRF run;
    run.RepFormat = rtText;
    const struct
    {
        // With this set, a letter of two bytes changes as a whole: d0 b0 becomes d0 90. The ASCII
        // letters in the same text change too, and the blank stays.
        bool utf8;
        const char *text;
        const char *expected;
    } cases[] = {
        {true, "[+\xd0\xb0\xd0\xb1 ab]", "\xd0\x90\xd0\x91 AB"},
        {true, "[-\xd0\x90\xd0\x91 AB]", "\xd0\xb0\xd0\xb1 ab"},
        {false, "[+ab]", "AB"},
    };
    for (const auto &c : cases) {
        const auto commands = CompileFormatString(c.text, &run, false, false, false, true, c.utf8);
        AnsiString result;
        commands->Apply(result, 10, 10, 10, false, -1);
        EXPECT_EQ(result, c.expected) << c.text;
    }
}

} // namespace

namespace {

TEST(MarkupPieces, FontDescriptionsAndTheirSpans)
{
    const struct
    {
        const char *description;
        bool reads;
        const char *name;
        // Sizes are kept in half points, cut to an integer: 10.25 points give 20, which is printed
        // as 10pt. The value -1 means no size. 1073741823 is the largest whole size that fits,
        // since its double, 2147483646, is just below the limit of an int.
        int size;
        std::int32_t color;
        int style;
        // True as soon as a word of style letters was read, even in lower case, where no bit is
        // set. A word that is neither style, size nor colour leaves it false and is not an error.
        bool styleSet;
        const char *opening;
        const char *closing;
    } cases[] = {
        {"'Times New Roman' 12 BI $0000FF", true, "Times New Roman", 24, 0x0000FF, 3, true,
            "<span style=\"color:#FF0000;font-family:Times New Roman;font-size:12pt;\"><b><i>",
            "</i></b></span>"},
        {"bi", true, "", -1, 0x1FFFFFFF, 0, true, "<span style=\"\">", "</span>"},
        {"10.25 U", true, "", 20, 0x1FFFFFFF, 8, true, "<span style=\"font-size:10pt;\"><u>",
            "</u></span>"},
        {"nocolour", true, "", -1, 0x1FFFFFFF, 0, false, "<span style=\"\">", "</span>"},
        {"$00FF00", true, "", -1, 0x00FF00, 0, false, "<span style=\"color:#00FF00;\">", "</span>"},
        // A size whose half points no integer holds is no size (nor a colour).
        {"1e30", true, "", -1, 0x1FFFFFFF, 0, false, "<span style=\"\">", "</span>"},
        {"-3e12 B", true, "", -1, 0x1FFFFFFF, 1, true, "<span style=\"\"><b>", "</b></span>"},
        {"1073741823", true, "", 2147483646, 0x1FFFFFFF, 0, false,
            "<span style=\"font-size:1073741823pt;\">", "</span>"},
        {"   ", false, "", -1, 0x1FFFFFFF, 0, false, "", ""},
    };
    for (const auto &c : cases) {
        TCellProp font;
        EXPECT_EQ(ParseSpanStyle(font, c.description, nullptr, rtHTML), c.reads) << c.description;
        EXPECT_EQ(font.FontName, c.name) << c.description;
        EXPECT_EQ(font.FontSize, c.size) << c.description;
        EXPECT_EQ(font.FontColor, c.color) << c.description;
        EXPECT_EQ(font.FontStyle, c.style) << c.description;
        EXPECT_EQ(font.StyleSet, c.styleSet) << c.description;
        // Only a blank description reads as nothing. Every other one, even with no usable word,
        // counts as read and gives a span tag, if need be with an empty style.
        if (!c.reads)
            continue;
        AnsiString opening;
        AnsiString closing;
        HtmlSpan(opening, closing, font);
        EXPECT_EQ(opening, c.opening) << c.description;
        EXPECT_EQ(closing, c.closing) << c.description;
    }
}

TEST(MarkupPieces, StyleLettersColoursAndRtfWords)
{
    // The bits are 1 for bold, 2 for italic and 8 for underline, so BIU gives 11. Only capitals
    // count, and letters that mean nothing are passed over.
    EXPECT_EQ(ParseStyleLetters("BIU"), 11);
    EXPECT_EQ(ParseStyleLetters("biu"), 0);
    EXPECT_EQ(ParseStyleLetters("bIu"), 2);
    EXPECT_EQ(ParseStyleLetters("xUx"), 8);
    EXPECT_EQ(ColorToHtmlRGB(0x0000FF), "FF0000");
    // The bytes are turned round, because the lowest one is red: 123456 is written as 563412.
    EXPECT_EQ(ColorToHtmlRGB(0x123456), "563412");
    AnsiString words;
    RtfStyleWords(words, 11);
    EXPECT_EQ(words, "\\b\\i\\ul");
    const struct
    {
        // Numbers outside the word table, such as 20 and -1, must give the plain single line and
        // not read past either end of it.
        int style;
        const char *word;
    } borders[] = {{0, "s"}, {1, "s"}, {2, "dot"}, {7, "dashdotstr"}, {12, "tnthsg"},
        {17, "tnthtnlg"}, {19, "engrave"}, {20, "s"}, {-1, "s"}};
    for (const auto &c : borders)
        EXPECT_EQ(RtfBorderStyleWord(c.style), c.word) << c.style;
    const struct
    {
        // The first letter decides, so c and right both work. An empty word writes nothing, and an
        // unknown one means left. HTML writes justified text as left, while RTF has its own word
        // for it.
        const char *word;
        const char *html;
        const char *rtf;
    } aligns[] = {{"right", "<p Align=Right>", "\\qr "}, {"justify", "<p Align=Left>", "\\qj "},
        {"c", "<Center>", "\\qc "}, {"", "", ""}, {"x", "<p Align=Left>", "\\ql "}};
    for (const auto &c : aligns) {
        // The old content shows that both functions replace the text, also for the empty word,
        // where it has to vanish.
        AnsiString html = "old";
        AnsiString rtf = "old";
        HtmlAlignTag(html, c.word);
        RtfAlignWord(rtf, c.word);
        EXPECT_EQ(html, c.html) << c.word;
        EXPECT_EQ(rtf, c.rtf) << c.word;
    }
}

} // namespace

namespace {

// Formulas run through the script engine.
class FormulaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The environment comes up first, then the declarations, then the compiler that formulas
        // are created with. TearDown goes the opposite way, so no compiler can be created once the
        // declarations it works with are gone.
        InitRootEnv();
        InitDeclarationModel();
        SetCompilerClass(&TCodeCompiler::Create);
    }
    void TearDown() override
    {
        SetCompilerClass(nullptr);
        DoneDeclarationModel();
        DoneRootEnv();
    }
};

TEST_F(FormulaTest, FormulasGiveTextsAndIntegerWidths)
{
    TRF run;
    run.RepFormat = rtText;
    // A formula can give a width as well as a text: 2+1 makes L three columns wide. In the last
    // case both arguments are formulas, and the 5 is set right in four columns.
    const Case cases[] = {
        {"[?1+2]", "3"},
        {"<[?'a'+'b']>", "<ab>"},
        {"[L[?2+1];x]", "x  "},
        {"[R[?4];[?5]]", "   5"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(expand(run, c.text, false), c.expected) << c.text;
    // A formula evaluates again at each evaluation unless the string is prepared.
    const auto commands = CompileFormatString("[?1]", &run, false);
    // A formula's item is marked as bound to the column. PrepareForColumn is then called before
    // ApplyPrepared, which reads the stored value.
    ASSERT_TRUE(commands->Items.back().ColumnBound);
    commands->PrepareForColumn(true, 0);
    AnsiString result;
    commands->ApplyPrepared(result, 1, 1, 1);
    EXPECT_EQ(result, "1");
}

} // namespace

namespace {

// Random texts of brackets, separators, escapes and command letters: each compiles to text and
// commands, or stops with a conversion error or a report error; nothing else escapes, and an
// escaped copy of the text is always its own literal.
TEST(FormatString, RandomTextsCompileOrFailCleanly)
{
    // Brackets and separators stand in the list twice, so they are drawn twice as often as the
    // other characters and more texts come close to real commands. The question mark is left out,
    // so no text starts a formula and no script engine is needed.
    static constexpr char kAlphabet[] = "[[]];;\\LRTM5x &W=+.";
    // A fixed seed and wrapping unsigned arithmetic give the same texts in every run, so a failure
    // can be repeated. The upper bits are used because the lower bits of such a generator repeat
    // after a short cycle.
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int round = 0; round < 3000; ++round) {
        AnsiString text;
        // Lengths run from 1 to 24. An empty text would compile to a null pointer, which the
        // assertion below does not accept.
        const int length = 1 + int(next() % 24);
        for (int i = 0; i < length; ++i)
            text += kAlphabet[next() % (sizeof(kAlphabet) - 1)];
        TRF run;
        run.RepFormat = rtText;
        TVornPars pars(nullptr, &run);
        run.Pars = &pars;
        // An empty handler receives the reports of bad references, and the exception that follows
        // is caught below.
        run.OnError = [](const TVornErr *) {};
        try {
            const auto commands = CompileFormatString(text, &run, false);
            ASSERT_NE(commands, nullptr) << text;
            AnsiString result;
            commands->Apply(result, 7, 7, 7, false, -1);
        } catch (const EConvertError &) {
        } catch (const EAbort &) {
            // In this alphabet only a & without its start can end in a report error, so an abort
            // on a text without that character is a failure.
            EXPECT_NE(text.find('&'), AnsiString::npos) << text;
        }
        AnsiString escaped;
        for (const char c : text) {
            // These four characters make up the syntax. With each of them escaped nothing can be
            // read as a command, and the expansion must return the very text, also when the
            // unescaped one failed before.
            if (c == '[' || c == ']' || c == ';' || c == '\\')
                escaped += '\\';
            escaped += c;
        }
        EXPECT_EQ(expand(run, escaped, false), text) << escaped;
        run.Pars = nullptr;
        VornStopped = false;
    }
}

} // namespace

namespace {

// Each command run as its definition gives it, first with every argument written out (the
// command is folded at compile time), then with each combination of its arguments given by
// nested commands (a variable for a text, a formula for a width): every evaluation routine must
// give the same result.
// The commands whose first argument is a width.
bool widthFirst(std::string_view name)
{
    // Names are compared whole, so TRIML does not count as T or L. RIGHT and MID are not listed
    // although they begin with a number: they read it from any nested text, so a variable works
    // for them.
    for (const std::string_view w : {"T", "L", "C", "R", "M", "E", "A", "W", "V", "&"})
        if (name == w)
            return true;
    return false;
}

TEST_F(FormulaTest, EveryCommandWithEveryCombinationOfNestedArguments)
{
    struct CommandCase
    {
        const char *name;
        std::vector<const char *> args;
        const char *expected;
        // Positions listed here cannot be given by a nested command: the formula of ?, the
        // variable name of = and the name of a flowing text.
        std::vector<int> fixed = {}; // argument positions that must stay written out
    };
    QTemporaryDir dir;
    const AnsiString file = toAnsi(dir.filePath(u"piece.txt"_qs));
    {
        // The inner block closes the file before the cases run, so LOAD finds the complete
        // content.
        QFile out(fromAnsi(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("file text");
    }
    // The letters are converted to the ANSI code page first, because the CONV cases compare single
    // bytes. An unknown conversion name gives the same bytes as ANSI2DOS, and blanks around a name
    // are ignored.
    const AnsiString cyrillic = toAnsi(u"Ая"_qs);
    const CommandCase cases[] = {
        {"FRAME", {"", "body"}, "body"},
        {"LOAD", {file.c_str()}, "file text"},
        {"TRIML", {" \t a b "}, "a b "},
        {"TRIMR", {" a b \t"}, " a b"},
        {"TRIMA", {"  a b  "}, "a b"},
        {"IFEMPTY", {"", "yes", "no"}, "yes"},
        {"IFEMPTY", {" ", "yes", "no"}, "no"},
        {"ISNULL", {"", "dash"}, "dash"},
        {"ISNULL", {"5", "dash"}, "5"},
        {"RIGHT", {"2", "abcdef"}, "ef"},
        {"RIGHT", {"10", "abc"}, "abc"},
        {"RIGHT", {"0", "abc"}, ""},
        {"MID", {"2", "3", "abcdef"}, "bcd"},
        {"MID", {"0", "3", "abcdef"}, "ab"},
        {"MID", {"5", "3", "abc"}, ""},
        {"CONV", {"ANSI2DOS", cyrillic.c_str()}, "\x80\xEF"},
        {"CONV", {"nonsense", cyrillic.c_str()}, "\x80\xEF"},
        {"CONV", {"ANSI2KOI8R", cyrillic.c_str()}, "\xE1\xD1"},
        {"CONV", {" KOI8R2ANSI ", "\xE1\xD1"}, cyrillic.c_str()},
        {"T", {"3", "abcdef"}, "abc"},
        {"T", {"0", "abc"}, ""},
        {"L", {"5", "ab"}, "ab   "},
        {"L", {"2", "abcdef"}, "ab"},
        {"C", {"5", "ab"}, " ab  "},
        {"R", {"5", "ab"}, "   ab"},
        {"M", {"5", "ab"}, "ababa"},
        {"-", {"AbC"}, "abc"},
        {"+", {"abc"}, "ABC"},
        {".", {"12,50"}, "12.50"},
        {".", {"-3"}, "-3"},
        {".", {"abc"}, ".bc"},
        {"?", {"2*3"}, "6", {0}},
        {"E", {"5", "aaa bbb", ""}, "aaa\r\nbbb"},
        {"E", {"6", "ab", " "}, "ab ___"},
        {"E", {"4", "ab", "cdef"}, "abcd\r\nef"},
        {"A", {"9", "l", "c", "r"}, "l   c   r"},
        {"W", {"5", "n", "R", "-", "ab"}, "   ab", {1}},
        {"W", {"5", "n", "C", "-", "ab"}, " ab  ", {1}},
        {"W", {"5", "n", "x", "-", "ab"}, "ab", {1}},
        {"W", {"4", "n", "L", "-", "ab cd ef"}, "ab  ", {1}},
        {"V", {"3", "n", "L", "*", "abcdefg"}, "abc", {1}},
        {"F", {"'Arial' 10", "text"}, "text"},
        {"P", {"C"}, ""},
        {"=", {"NAME"}, "value", {0}},
    };
    TRF run;
    run.RepFormat = rtText;
    TVornPars pars(nullptr, &run);
    run.Pars = &pars;
    pars.Defs.SetVar("NAME", "value", vkUser, true);
    for (const CommandCase &c : cases) {
        const int n = int(c.args.size());
        // Each bit stands for one argument: set means nested, clear means written out. Mask 0 is
        // the plain command, and the three arguments of MID give eight strings, all with one
        // expected text.
        for (int mask = 0; mask < (1 << n); ++mask) {
            AnsiString text = AnsiString("[") + c.name;
            bool skip = false;
            for (int i = 0; i < n; ++i) {
                AnsiString arg = c.args[std::size_t(i)];
                if (mask & (1 << i)) {
                    skip = skip || std::find(c.fixed.begin(), c.fixed.end(), i) != c.fixed.end();
                    // A width from a variable would count as 0 for the layout commands, so their
                    // first argument is wrapped in a formula. Every other argument goes through a
                    // variable, which also keeps its blanks and separators away from the parser.
                    if (i == 0 && widthFirst(c.name)) {
                        arg = "[?" + arg + "]";
                    } else {
                        // The variable is named by the argument's position and set anew for each
                        // string, so a value of an earlier case is overwritten before it is read.
                        const AnsiString var = "ARG" + AnsiString(1, char('0' + i));
                        pars.Defs.SetVar(var, arg, vkUser, true);
                        arg = "[=" + var + "]";
                    }
                }
                // The first argument follows the name without a separator, and only the later ones
                // get a semicolon.
                text += (i ? ";" : "") + arg;
            }
            if (skip)
                continue;
            text += "]";
            EXPECT_EQ(expand(run, text, false), c.expected)
                << "format string: " << text << ", nested arguments " << mask;
        }
    }
    run.Pars = nullptr;
}

} // namespace

namespace {

// Which commands escape their literal output in a markup report, command by command: those that
// do escape their written texts once, those that do not pass them through, and a nested text
// is always taken as its command produced it.
TEST_F(FormulaTest, EachCommandEscapesItsLiteralOutputOrNot)
{
    TRF run;
    TVornPars pars(nullptr, &run);
    run.Pars = &pars;
    // The variable holds an unescaped less-than sign. Where a command gets its text from it, the
    // sign must arrive unchanged, even in commands that escape a written text.
    pars.Defs.SetVar("V", "a<b", vkUser, true);
    const struct
    {
        int repFormat;
        std::vector<Case> cases;
    } formats[] = {
        {rtHTML,
            {
                // Escaped.
                {"[IFEMPTY;a<b;c]", "a&lt;b"},
                {"[IFEMPTY x;a;c<d]", "c&lt;d"},
                {"[ISNULL;c<d]", "c&lt;d"},
                {"[ISNULL a<b;c]", "&nbsp;a&lt;b"},
                {"[T3;a<b]", "a&lt;b"},
                {"[L4;a<b]", "a&lt;b&nbsp;"},
                {"[C3;a<b]", "a&lt;b"},
                {"[R4;a<b]", "&nbsp;a&lt;b"},
                {"[M4;a<]", "a&lt;a&lt;"},
                {"[-A<B]", "a&lt;b"},
                {"[+a<b]", "A&lt;B"},
                {"[.a<b]", ".&lt;b"},
                {"[F;a<b]", "a&lt;b"},
                // Not escaped.
                {"[TRIMA a<b ]", "a<b"},
                {"[RIGHT3;a<b]", "a<b"},
                {"[MID1;2;a<b]", "a<"},
                {"[CONV x;a<b]", "a<b"},
                {"[E5;a<b;]", "a<b__"},
                {"[A5;<;;>]", "<   >"},
                {"[W5;n;L;-;a<b]", "a<b  "},
                {"[V5;n;L;<;]", "<<<<<"},
                {"[=V]", "a<b"},
                {"[?'a<b']", "a<b"},
                {"[PC]", "<Center>"},
                {"[PJ]", "<p Align=Left>"},
                {"[P]", ""},
                // Nested texts as produced.
                {"[IFEMPTY;[=V];c]", "a<b"},
                {"[ISNULL;[=V]]", "a<b"},
                {"[T3;[=V]]", "a<b"},
                {"[-[=V]]", "a<b"},
            }},
        {rtRTF,
            {
                {"[T3;{a}]", "\\{a\\}"},
                {"[RIGHT3;{a}]", "{a}"},
                {"[E5;{a};]", "{a}__"},
                {"[PC]", "\\qc "},
                {"[PJ]", "\\qj "},
                {"[PR]", "\\qr "},
                {"[Px]", "\\ql "},
                {"[P]", ""},
            }},
        {rtFlatODS,
            {
                {"[T3;a<b]", "a&lt;b"},
                {"[PR]", "<p Align=Right>"},
            }},
    };
    for (const auto &format : formats) {
        // The groups share the run and its variable and differ in the report type, which has to be
        // set before their strings are compiled. Escaping is switched on for all of them, so an
        // unescaped sign in a result comes from the command itself.
        run.RepFormat = format.repFormat;
        for (const Case &c : format.cases)
            EXPECT_EQ(expand(run, c.text, true), c.expected)
                << "format string: " << c.text << ", report type " << format.repFormat;
    }
    run.Pars = nullptr;
}

} // namespace
