#include "reports/language/kivvornmain.h"
#include "reports/output/kivvornformatstring.h"
#include "reports/output/kivvornoutput.h"

#include <gtest/gtest.h>
#include <memory>

using namespace kiv;

namespace {

class Registry : public ::testing::Test
{
protected:
    void SetUp() override { InstallOutputRun(); }
    void TearDown() override { SetRunExtensionFactory(nullptr); }

    static int registered(TRF &run)
    {
        const TOutputRun *output = OutputOf(run);
        return output && output->FormatStrings ? output->FormatStrings->Count() : 0;
    }
};

TEST_F(Registry, StringsRegisterWhenMadeAndLeaveWhenFreed)
{
    TRF run;
    EXPECT_EQ(OutputOf(run)->FormatStrings, nullptr); // made on first use
    auto first = CompileFormatString("[L5;a]", &run, false);
    auto second = CompileFormatString("b", &run, false);
    ASSERT_EQ(registered(run), 2);
    EXPECT_EQ(OutputOf(run)->FormatStrings->Get(1), second.get());
    first.reset();
    ASSERT_EQ(registered(run), 1);
    EXPECT_EQ(OutputOf(run)->FormatStrings->Get(0), second.get());
    UnregisterFormatCommands(*second);
    EXPECT_EQ(registered(run), 0);
    EXPECT_EQ(second->Registry, nullptr);
    RegisterFormatCommands(*second);
    RegisterFormatCommands(*second); // once only
    EXPECT_EQ(registered(run), 1);
    AnsiString result;
    ExpandFormatString(result, "[R3;x]", &run, false, -1, 10, -1, false, false);
    EXPECT_EQ(result, "  x");
    EXPECT_EQ(registered(run), 1); // the one-shot string is gone again
}

TEST_F(Registry, AResetFreesTheAdoptedStringsUnlessThePartsContinue)
{
    TRF run;
    TFormatStringReestrs &registry = OutputOf(run)->Registry();
    registry.Adopt(CompileFormatString("[L5;a]", &run, false));
    registry.Adopt(CompileFormatString("[C9;b]", &run, false));
    auto kept = CompileFormatString("c", &run, false);
    ASSERT_EQ(registered(run), 3);

    run.ContinueParts = true;
    run.ResetRunState();
    EXPECT_EQ(registered(run), 3);
    AnsiString result;
    OutputOf(run)->FormatStrings->Get(1)->Apply(result, 10, 10, 10, false, -1);
    EXPECT_EQ(result, "    b    ");

    run.ResetRunState(); // ContinueParts was cleared by the first reset
    EXPECT_EQ(OutputOf(run)->FormatStrings, nullptr);
    // The string its owner holds was let go, not freed, and outlives the registry.
    EXPECT_EQ(kept->Registry, nullptr);
    kept->Apply(result, 10, 10, 10, false, -1);
    EXPECT_EQ(result, "c");
}

TEST_F(Registry, StringsOutliveTheirRunSafely)
{
    std::unique_ptr<TFormatCommands> survivor;
    {
        TRF run;
        survivor = CompileFormatString("[R4;z]", &run, false);
        OutputOf(run)->Registry().Adopt(CompileFormatString("[L4;y]", &run, false));
        ASSERT_EQ(registered(run), 2);
    }
    EXPECT_EQ(survivor->Registry, nullptr);
    survivor.reset();
}

// The run escapes for the format it has: RTF rules for RTF, else HTML rules with the format's
// markup line break and blanks; its styles carry the format.
TEST_F(Registry, TheRunEscapesForItsFormat)
{
    const struct
    {
        int format;
        const char *text;
        const char *escaped;
    } cases[] = {
        {rtHTML, "a <b> & c\r\nd\re", "a&nbsp;&lt;b>&nbsp;&amp;&nbsp;c<br/>d<br/>e"},
        {rtHExcel, "x y\nz", "x&nbsp;y<br/>z"},
        {rtFlatODS, "a <b>\nc", "a &lt;b></text:p><text:p>c"},
        {rtRTF, "{a} \\b\r\nc<&", "\\{a\\} \\\\b\\par c<&"},
        {rtText, "a <b>\r\nc\rd", "a &lt;b>\r\nc\rd"}, // no line-break text: the line ends stay
    };
    TRF run;
    for (const auto &c : cases) {
        run.SetRepFormat(c.format);
        EXPECT_EQ(OutputOf(run)->Styles.ReportType, c.format);
        AnsiString text = c.text;
        run.EscapeText(text);
        EXPECT_EQ(text, c.escaped) << c.format;
        // A reset that starts a new document takes the same settings again.
        run.ResetRunState();
        text = c.text;
        run.EscapeText(text);
        EXPECT_EQ(text, c.escaped) << c.format << " after a reset";
    }
}

TEST_F(Registry, StylesAndFontsAreClearedByAResetThatDoesNotContinue)
{
    TRF run;
    TOutputRun &output = *OutputOf(run);
    output.Styles.FindCellStyle(EmptyCellProp);
    output.SpanStyles.AddText("t0", "x", false);
    output.RtfColors.FindOrAdd(5);
    output.RtfFonts.FindOrAddName("Arial");
    output.SheetNames.AddUnique("S");
    run.ContinueNext = true;
    run.ResetRunState(); // continued: the document goes on
    EXPECT_EQ(output.Styles.Count(), 1);
    EXPECT_EQ(output.RtfColors.Count(), 1);
    EXPECT_EQ(output.SheetNames.Count(), 1);
    run.ResetRunState();
    EXPECT_EQ(output.Styles.Count(), 0);
    EXPECT_EQ(output.SpanStyles.Count(), 0);
    EXPECT_EQ(output.RtfColors.Count(), 0);
    EXPECT_EQ(output.RtfFonts.Count(), 0);
    EXPECT_EQ(output.SheetNames.Count(), 0);
}

TEST_F(Registry, TheDefaultFontIsRtfFontZero)
{
    TRF run;
    TOutputRun &output = *OutputOf(run);
    output.RtfFonts.FindOrAdd("Arial", 20, 0);
    output.RtfFonts.FindOrAddName("Courier");
    run.FontName = "Courier";
    run.FontSize = 24;
    TTextSize &font = output.DefaultFont(run);
    EXPECT_EQ(&output.RtfFonts.GetSize(0), &font);
    EXPECT_EQ(font.Font.Size, 24);
    AnsiString number;
    output.RtfFonts.RtfFontNo(number, "Courier");
    EXPECT_EQ(number, "0");
    EXPECT_EQ(&output.DefaultFont(run), &font);
    EXPECT_EQ(output.RtfFonts.Count(), 3);
    // Moved before the entry that named Courier first, it is the one the table lists.
    AnsiString table;
    output.RtfFonts.RtfFontTable(table);
    EXPECT_EQ(table, "{\\fonttbl\\f0 Courier;\\f1 Arial;\\f2 Courier;}");
    output.RtfFonts.RtfFontNo(number, "Arial");
    EXPECT_EQ(number, "1");
}

} // namespace
