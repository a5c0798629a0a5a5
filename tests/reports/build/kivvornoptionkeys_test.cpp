/*
 * Checks how the sub-keys of -OPTIONS turn words into document options. The DocOptions tests call
 * the parsers for frozen and repeated rows and columns directly, on option objects filled
 * beforehand with marker values, so a field the parser fails to reset shows up. The OptionKeys
 * tests run whole report texts through the fixture and read the options back in a probe. Those
 * options live in two places: the column settings belong to the current part, the row settings and
 * the rest to the run.
 */
#include "layoutkeysfixture.h"
#include "platform/core/codepage.h"
#include "platform/core/exceptions.h"
#include "reports/build/kivvornoptionkeys.h"
#include "reports/build/kivvornparts.h"
#include "reports/language/kivvornkeys.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;
using namespace kiv::reporttest;

namespace optionkeystest {

const std::vector<TKeyProcRegistration> kFamilies {RegisterOptionKeys};

// Prints "section,level"; a level of -1 means that none was given.
std::string at(const TSectionLevel &s)
{
    return std::to_string(s.Section) + "," + std::to_string(s.Level);
}

TEST(OptionKeyFamily, EveryRowHasItsMarkedProcedures)
{
    const TKeyProcRegistration family[] = {RegisterOptionKeys};
    EXPECT_EQ(KeyProcFaults(BuildKeyProcs(family), OptionKeyRows()), std::vector<std::string>());
}

// A number is a row count and sets the section to 11, a name sets a section and leaves the count
// at 0. Clamping changes the section alone: "TTotal,2" becomes 4 but keeps its level 2. An empty
// text gives section 1.
TEST(DocOptions, FreezeRowsIsACountOrAHeadSectionOfALevel)
{
    const struct
    {
        const char *text;
        int rows;
        const char *section;
    } cases[] = {
        {"", 0, "1,-1"}, {"3", 3, "11,-1"}, {"HHead,1", 0, "1,1"}, {"HText1", 0, "0,-1"},
        {"Body", 0, "4,-1"}, // clamped to HTEXT2
        {"TTotal,2", 0, "4,2"}, {"nonsense", 0, "4,-1"}, // the unknown section too
    };
    for (const auto &c : cases) {
        TDocOptions options;
        // A value none of the cases expects, so the parser must have written the count itself.
        options.FreezeRows = 99;
        ParseFreezeRows(c.text, options);
        EXPECT_EQ(options.FreezeRows, c.rows) << c.text;
        EXPECT_EQ(at(options.FreezeRowsAt), c.section) << c.text;
    }
    TDocOptions options;
    // Here a level that is no number throws, unlike in ParseThroughRows, where "HTotal,x" gives
    // level -1.
    EXPECT_THROW(ParseFreezeRows("HHead,x", options), EConvertError);
}

// With dollar signs the numbers become the first and last row and the text is kept; a single "$2"
// serves as both, and the unreadable "$a" counts as 0. Section names fill the from and to pair
// instead, and no text is kept.
TEST(DocOptions, ThroughRowsAreSectionsOrDollarRows)
{
    const struct
    {
        const char *text;
        const char *from, *to;
        int first, last;
        const char *kept;
    } cases[] = {
        {"$1:$3", "11,-1", "11,-1", 1, 3, "$1:$3"},
        {"HText1:HHead", "0,-1", "1,-1", 0, 0, ""},
        {"HHead,1:HTotal,x", "1,1", "3,-1", 0, 0, ""},
        {"$2", "11,-1", "11,-1", 2, 2, "$2"},
        {"$a:$4", "11,-1", "11,-1", 0, 4, "$a:$4"},
    };
    for (const auto &c : cases) {
        TDocOptions options;
        // The 7 marks both counters. After the call the count must still be 7 for dollar rows and
        // 0 for sections.
        options.PrintTitleRowsStart = options.PrintTitleRowsCount = 7;
        ParseThroughRows(c.text, options);
        EXPECT_EQ(at(options.PrintTitleRowsFrom), c.from) << c.text;
        EXPECT_EQ(at(options.PrintTitleRowsTo), c.to) << c.text;
        EXPECT_EQ(options.PrintTitleRowsFirstRow, c.first) << c.text;
        EXPECT_EQ(options.PrintTitleRowsLastRow, c.last) << c.text;
        EXPECT_EQ(AnsiText(options.PrintTitleRowsText), c.kept) << c.text;
        // The writers' counters restart only with known sections.
        EXPECT_EQ(options.PrintTitleRowsCount, *c.kept ? 7 : 0) << c.text;
    }
}

// A frozen column that is not wholly a number gives -1, so "2x" is treated like a name, while an
// empty text gives 0; the text itself is kept in all cases. For the repeated columns, a dollar
// range stays one reference, a pair of names is split at the colon, and a single name is both
// first and last.
TEST(DocOptions, FreezeAndThroughColumns)
{
    const struct
    {
        const char *freeze;
        int cols;
        const char *through;
        bool on;
        const char *ref, *first, *last;
    } cases[] = {
        {"2", 2, "$A:$D", true, "$A:$D", "", ""},
        {"NAME", -1, "A.NAME:A.SUM", true, "", "A.NAME", "A.SUM"},
        {"", 0, "", false, "", "", ""},
        {"2x", -1, "ID", true, "", "ID", "ID"},
    };
    for (const auto &c : cases) {
        TPartDocOptions options;
        // Old contents must disappear: a reference clears the names, and names clear the
        // reference.
        options.PrintTitleColsFirst = "old";
        options.PrintTitleColsRef = "old";
        ParseFreezeCols(c.freeze, options);
        ParseThroughCols(c.through, options);
        EXPECT_EQ(options.FreezeCols, c.cols) << c.freeze;
        EXPECT_EQ(AnsiText(options.FreezeColsText), c.freeze);
        EXPECT_EQ(options.PrintTitleColsOn, c.on) << c.through;
        EXPECT_EQ(AnsiText(options.PrintTitleColsRef), c.ref) << c.through;
        EXPECT_EQ(AnsiText(options.PrintTitleColsFirst), c.first) << c.through;
        EXPECT_EQ(AnsiText(options.PrintTitleColsLast), c.last) << c.through;
    }
}

class OptionKeys : public LayoutKeysTest
{ };

TEST_F(OptionKeys, SubKeysSetTheRunsOptions)
{
    // A word a sub-key does not know leaves its option alone, as in "GRID x". LEVELS may be
    // repeated, since hide, down and right set different flags, while of two VIEW words the later
    // known one holds. BLACKANDWHITE reacts to "yes" but not to "TRUE". PROTECT adds up flags
    // without regard to case and skips unknown names: 1114113 is 1048576 + 65536 + 1, one flag for
    // each of the three known names.
    const struct
    {
        const char *text;
        const char *expected;
    } cases[] = {
        {"-OPTIONS GRID x",
            "grid=1 head=1 outline=1,1,0 tabs=0,1 scroll=1,1 fit=-1,-1 "
            "scale=-1,-1 bw=0 view=-1 protect=0 title="},
        {"-OPTIONS GRID hide HEADINGS HIDE LEVELS hide LEVELS down LEVELS right TABS hide "
         "SCROLL VER FIT 1 2 PRINTSCALE 80 ZOOM 150 BLACKANDWHITE yes VIEW web TITLE T",
            "grid=0 head=0 outline=0,0,1 tabs=1,0 scroll=0,1 fit=1,2 scale=80,150 bw=1 "
            "view=5 protect=0 title=T"},
        {"-OPTIONS SCROLL HIDE BLACKANDWHITE TRUE VIEW other VIEW Master",
            "grid=1 head=1 outline=1,1,0 tabs=0,1 scroll=0,0 fit=-1,-1 scale=-1,-1 bw=0 view=2 "
            "protect=0 title="},
        {"-OPTIONS SCROLL horvert PROTECT \"Contents,Bogus,AllowSort,allowscenarios\"",
            "grid=1 head=1 outline=1,1,0 tabs=0,1 scroll=1,1 fit=-1,-1 scale=-1,-1 bw=0 "
            "view=-1 protect=1114113 title="},
    };
    for (const auto &c : cases) {
        std::string seen;
        ASSERT_TRUE(run(kFamilies, c.text,
            [&](TRF &rf) {
                const TDocOptions &o = BuildRun(rf).DocOptions;
                // One string holds all the options, so an option changed by mistake fails a case
                // that does not mention it.
                seen = "grid=" + std::to_string(o.ShowGrid) + " head="
                    + std::to_string(o.ShowHeadings) + " outline=" + std::to_string(o.ShowOutline)
                    + "," + std::to_string(o.OutlineAbove) + "," + std::to_string(o.OutlineRight)
                    + " tabs=" + std::to_string(o.TabsGiven) + "," + std::to_string(o.ShowTabs)
                    + " scroll=" + std::to_string(o.ShowHScroll) + ","
                    + std::to_string(o.ShowVScroll) + " fit=" + std::to_string(o.FitWide) + ","
                    + std::to_string(o.FitTall) + " scale=" + std::to_string(o.PrintScale) + ","
                    + std::to_string(o.Zoom) + " bw=" + std::to_string(o.BlackAndWhite) + " view="
                    + std::to_string(o.ViewMode) + " protect=" + std::to_string(o.ProtectFlags)
                    + " title=" + AnsiText(rf.RepTitle);
            }))
            << c.text << messages.join(u'|').toStdString();
        EXPECT_EQ(seen, c.expected) << c.text;
    }
    // Counts that are no integers end the key.
    EXPECT_FALSE(run(kFamilies, "-OPTIONS ZOOM big", [](TRF &) {}));
}

TEST_F(OptionKeys, FrozenColumnsGoToThePartAndRowsToTheRun)
{
    // The expected row count is 0, so it starts at -1 to show that the value was really read.
    int cols = 0, rows = -1;
    std::string section, ref;
    ASSERT_TRUE(run(kFamilies,
        "-OPTIONS FREEZECOLS 2 FREEZEROWS \"HHead,1\" THROUGHCOLS \"$A:$B\" THROUGHROWS \"$1:$3\"",
        [&](TRF &rf) {
            // Columns are read from the current part and rows from the run; the two option objects
            // are separate.
            TReportPart &part = CurPart(rf);
            cols = part.DocOptions.FreezeCols;
            ref = AnsiText(part.DocOptions.PrintTitleColsRef);
            const TDocOptions &o = BuildRun(rf).DocOptions;
            rows = o.FreezeRows;
            section = at(o.FreezeRowsAt) + " " + std::to_string(o.PrintTitleRowsFirstRow) + "-"
                + std::to_string(o.PrintTitleRowsLastRow);
        }))
        << messages.join(u'|').toStdString();
    EXPECT_EQ(cols, 2);
    EXPECT_EQ(ref, "$A:$B");
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(section, "1,1 1-3");
}

} // namespace optionkeystest
