/*
 * Runs key texts such as -PAGE and -CONSTRAINT through the output, style and page key families and
 * compares the settings they leave with worked-out numbers. A case hands its text to the fixture's
 * run, whose callback reads the layout from the TRF; describe flattens the page settings into one
 * line, so that a single comparison covers sizes, margins and limits. The procedure table and the
 * paper matching are tested directly, without a run. Lengths are kept in twips, 1440 to the inch,
 * with fractions cut off, and -1 is what a size, margin or limit holds until a key sets it.
 */
#include "layoutkeysfixture.h"
#include "platform/core/codepage.h"
#include "reports/build/kivvorn_hpages.h"
#include "reports/build/kivvorngroupkeys.h"
#include "reports/build/kivvornoutkeys.h"
#include "reports/build/kivvornpagekeys.h"
#include "reports/build/kivvornparts.h"
#include "reports/build/kivvornstylekeys.h"
#include "reports/language/kivvornkeys.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace kiv;
using namespace kiv::reporttest;

namespace pagekeystest {

// Margins come out as left, top, right, bottom. The through names are joined by a bar because a
// name may itself hold a comma: the names A and "B,C" give "A|B,C", which a comma could not tell
// from three names.
std::string describe(const THVornPages &pages)
{
    const TPaperListProp &s = pages.PageSetup;
    const TMargs &m = s.Margins;
    std::string through;
    for (const AnsiString &name : pages.ThroughNames) {
        if (!through.empty())
            through += '|';
        through += fromAnsi(name).toStdString();
    }
    return "paper=" + std::to_string(s.PaperWidth) + "x" + std::to_string(s.PaperHeight) + " code="
        + std::to_string(s.PaperSizeIndex) + " land=" + std::to_string(s.Landscape) + " marg="
        + std::to_string(m.Left) + "," + std::to_string(m.Top) + "," + std::to_string(m.Right) + ","
        + std::to_string(m.Bottom) + " width=" + std::to_string(pages.PageWidth)
        + " max=" + std::to_string(pages.MaxWidth) + "," + std::to_string(pages.MaxCols) + ","
        + std::to_string(pages.MaxMaskCols) + " through=" + through;
}

const std::vector<TKeyProcRegistration> kFamilies {
    RegisterOutputKeys, RegisterStyleKeys, RegisterPageKeys};

TEST(PageKeyFamily, EveryRowHasItsMarkedProcedures)
{
    const TKeyProcRegistration family[] = {RegisterPageKeys};
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // fault texts themselves.
    EXPECT_EQ(KeyProcFaults(BuildKeyProcs(family), PageKeyRows()), std::vector<std::string>());
}

TEST(PageSetup, PaperSizesMatchTheirRowInWholeMillimetres)
{
    // The twips are compared as rounded millimetres: 11900 * 25.4 / 1440 = 209.9 counts as 210,
    // and 16840 gives 297.04, so 297.
    const struct
    {
        int width, height;
        bool matched;
        int code;
        bool landscape;
    } cases[] = {
        {11905, 16837, true, 9, false}, // A4
        {11900, 16840, true, 9, false}, // rounds to 210 x 297
        {16837, 11905, false, -1, false}, // rows are portrait only
        {12240, 15840, false, -1, false}, // LETTER's 215.9 mm is no whole millimetre
        {10319, 14570, true, 13, false}, // B5
        {-1, 16837, false, -1, false},
    };
    for (const auto &c : cases) {
        // A fresh setup per case, because the -1 expected after a failed match is the default code
        // left in place.
        TPaperListProp setup;
        setup.PaperWidth = c.width;
        setup.PaperHeight = c.height;
        EXPECT_EQ(MatchPaperSize(setup, 89), c.matched) << c.width << "x" << c.height;
        EXPECT_EQ(setup.PaperSizeIndex, c.code) << c.width << "x" << c.height;
        EXPECT_EQ(setup.Landscape, c.landscape) << c.width << "x" << c.height;
    }
    TPaperListProp setup;
    // An unknown name must leave the setup untouched; "PAPER Tabloid" below keeps its A4 size for
    // that reason.
    EXPECT_FALSE(SetPaperByName(setup, "A6", 89));
    EXPECT_EQ(setup, TPaperListProp());
}

class PageKeys : public LayoutKeysTest
{ };

TEST_F(PageKeys, KeyTextsSetThePageSettings)
{
    // The text width is the paper less the left and right margins, divided by 89 and cut: 11905 -
    // 1700 - 850 = 9355, and 9355 / 89 gives 105. After -REPFORMAT HTML the width stays in twips,
    // so the same page has 9355 and WIDTH 80 becomes 80 * 89 = 7120.
    const struct
    {
        // A bare number means millimetres for PAPERWIDTH (210 gives 11905) but points for MARG (36
        // points are half an inch, 720). A unit overrides this: 10mm gives 566, 8.5in gives 12240.
        const char *text;
        // A width that fits no row keeps the earlier code, as 11 after PAPER A5. Wrap stores a
        // limit while Cut leaves it at -1, and CONSTRAINT yes stores -2 as the maximum width.
        // Without -PAGE the page width is the largest 32-bit int.
        const char *expected;
    } cases[] = {
        // A4 portrait, margins 30, 20, 15 and 20 mm, 165 mm of page width in characters.
        {"-PAGE",
            "paper=11905x16837 code=-1 land=0 marg=1700,1133,850,1133 width=105 max=-1,-1,-1 "
            "through="},
        {"-PAGE PAPER A3 LANDSCAPE On",
            "paper=23811x16837 code=8 land=1 marg=1700,1133,850,1133 width=238 max=-1,-1,-1 "
            "through="},
        // PAPER after the exchange: portrait sizes, the orientation stays.
        {"-PAGE LANDSCAPE On PAPER a3",
            "paper=16837x23811 code=8 land=1 marg=1700,1133,850,1133 width=160 max=-1,-1,-1 "
            "through="},
        {"-PAGE PAPERWIDTH 210 PAPERHEIGHT 297",
            "paper=11905x16837 code=9 land=0 marg=1700,1133,850,1133 width=105 max=-1,-1,-1 "
            "through="},
        {"-PAGE PAPER A5 PAPERWIDTH 8.5in",
            "paper=12240x11905 code=11 land=0 marg=1700,1133,850,1133 width=108 max=-1,-1,-1 "
            "through="},
        {"-PAGE PAPER Tabloid WIDTH 80",
            "paper=11905x16837 code=-1 land=0 marg=1700,1133,850,1133 width=80 max=-1,-1,-1 "
            "through="},
        {"-REPFORMAT HTML -PAGE WIDTH 80",
            "paper=11905x16837 code=-1 land=0 marg=1700,1133,850,1133 width=7120 max=-1,-1,-1 "
            "through="},
        {"-REPFORMAT HTML -PAGE",
            "paper=11905x16837 code=-1 land=0 marg=1700,1133,850,1133 width=9355 max=-1,-1,-1 "
            "through="},
        {"-PAGE MARG 10mm LEFT RIGHT",
            "paper=11905x16837 code=-1 land=0 marg=566,1133,566,1133 width=121 max=-1,-1,-1 "
            "through="},
        {"-PAGE MARG 36 CONSTRAINT yes THROUGH \"A, B\\,C\"",
            "paper=11905x16837 code=-1 land=0 marg=720,720,720,720 width=117 max=-2,-1,-1 "
            "through=A|B,C"},
        {"-CONSTRAINT MAXWIDTH 100 Wrap MAXCOLS 5 wrap MAXMASKCOLS 7 Cut",
            "paper=-1x-1 code=-1 land=0 marg=-1,-1,-1,-1 width=2147483647 max=100,5,-1 "
            "through="},
        {"-CONSTRAINT MAXWIDTH 2cm Cut MAXMASKCOLS 7 WRAP",
            "paper=-1x-1 code=-1 land=0 marg=-1,-1,-1,-1 width=2147483647 max=-1,-1,7 "
            "through="},
    };
    for (const auto &c : cases) {
        std::string seen;
        // ASSERT, because after a failed run the line may be unfilled and the messages say more
        // than the comparison would.
        ASSERT_TRUE(run(kFamilies, c.text, [&](TRF &rf) { seen = describe(LayoutPages(rf)); }))
            << c.text << messages.join(u'|').toStdString();
        EXPECT_EQ(seen, c.expected) << c.text;
    }
}

TEST_F(PageKeys, HeaderAndFooterAreKeptForTheFormatInForce)
{
    // A text with FOR is dropped when it names another known format, together with its SPACE; an
    // unknown name such as "nothing" does not drop it. SPACE is in millimetres: 25 gives 1417.
    // Zero is a real distance, unlike the -1 of a missing SPACE.
    const struct
    {
        const char *text;
        const char *header;
        int headerSpace;
        const char *footer;
        int footerSpace;
    } cases[] = {
        {"-PAGE HEADER \"Шапка\" SPACE 10 FOOTER \"Низ\"", "Шапка", 566, "Низ", -1},
        {"-PAGE HEADER x FOR RTF FOOTER y FOR Text SPACE 0", "", -1, "y", 0},
        {"-REPFORMAT RTF -PAGE HEADER a FOR RTF HEADER b FOR HTML", "a", -1, "", -1},
        {"-PAGE HEADER a FOR nothing SPACE 25", "a", 1417, "", -1},
    };
    for (const auto &c : cases) {
        TPaperListProp setup;
        ASSERT_TRUE(run(kFamilies, c.text, [&](TRF &rf) { setup = LayoutPages(rf).PageSetup; }))
            << c.text << messages.join(u'|').toStdString();
        EXPECT_EQ(fromAnsi(setup.HeaderText).toStdString(), c.header) << c.text;
        EXPECT_EQ(setup.HeaderSpace, c.headerSpace) << c.text;
        EXPECT_EQ(fromAnsi(setup.FooterText).toStdString(), c.footer) << c.text;
        EXPECT_EQ(setup.FooterSpace, c.footerSpace) << c.text;
    }
}

TEST_F(PageKeys, EmptyTogetherAndMirrorGoToThePartAndTheRun)
{
    std::string text = "-PAGE MIRROR EMPTY \"A,B\" \"0,-\" EMPTY C \"\"";
    // Three pairs more than the list holds. With the last one kept being F29, the limit is 30, and
    // F30 to F32 are dropped without an error.
    for (int i = 0; i < TLayoutKeyState::kMaxTogether + 3; ++i)
        text += " TOGETHER \"F" + std::to_string(i) + ", G" + std::to_string(i) + "\"";
    std::vector<std::string> empty;
    std::size_t together = 0;
    std::string first, last;
    bool mirror = false, rule = false;
    ASSERT_TRUE(run(kFamilies, text, [&](TRF &rf) {
        const THVornPages &pages = LayoutPages(rf);
        for (std::size_t i = 0; i < pages.EmptyFields.size(); ++i)
            empty.push_back(
                fromAnsi(pages.EmptyFields[i] + "=" + pages.EmptyValues[i]).toStdString());
        const TLayoutKeyState &state = LayoutKeys(rf);
        together = state.Together.size();
        // front and back are undefined on an empty vector; the guard leaves it to the count check
        // to report that case.
        if (together > 0) {
            first = state.Together.front().first + "-" + state.Together.front().second;
            last = state.Together.back().first + "-" + state.Together.back().second;
        }
        mirror = state.MirrorMargins;
        rule = CurPart(rf).EmptyRule;
    })) << messages.join(u'|').toStdString();
    // EMPTY keeps its field list and value list whole, commas included, and an empty value still
    // makes an entry.
    EXPECT_EQ(empty, (std::vector<std::string> {"A,B=0,-", "C="}));
    EXPECT_EQ(together, std::size_t(TLayoutKeyState::kMaxTogether));
    EXPECT_EQ(first, "F0-G0");
    EXPECT_EQ(last, "F29-G29");
    EXPECT_TRUE(mirror);
    EXPECT_TRUE(rule);
}

TEST_F(PageKeys, ANumberThatIsNoNumberEndsTheKeyWithTheConversionError)
{
    for (const char *text : {"-PAGE HEADER a SPACE ten -MES \"not reached\"",
             "-CONSTRAINT MAXCOLS some Wrap -MES \"not reached\"",
             "-PAGE WIDTH wide -MES \"not reached\""}) {
        // The second -MES key is a probe: its text would be among the messages if the run had gone
        // on past the bad number.
        run(kFamilies, text, {});
        const QString all = messages.join(u'|');
        EXPECT_TRUE(all.contains(u"Ошибка"_qs)) << text << all.toStdString();
        EXPECT_FALSE(all.contains(u"not reached"_qs)) << text << all.toStdString();
    }
}

} // namespace pagekeystest
