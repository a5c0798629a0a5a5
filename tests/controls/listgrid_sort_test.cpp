// The sort text a title click makes, and the glyphs read back from it.
#include "controls/grids/kivflatdbgrid.h"

#include <gtest/gtest.h>

namespace kiv::listgrid_sort_test {
using namespace Qt::StringLiterals;

struct Transition
{
    const char16_t *current;
    const char16_t *name;
    bool ascending;
    bool ctrl;
    const char16_t *expected;
};

// The data set's own sort as the target: each row starts from the text the previous one left.
TEST(ListGridSort, titleClicksWalkThroughTheSortTexts)
{
    const Transition steps[] = {
        {u"", u"CODE", false, false, u" CODE "},
        {u" CODE ", u"PRICE", false, true, u" CODE , PRICE "},
        {u" CODE , PRICE ", u"PRICE", true, true, u" CODE , PRICE DESC"},
        {u" CODE , PRICE DESC", u"PRICE", false, true, u" CODE , PRICE "},
        {u" CODE , PRICE ", u"QTY", false, false, u" QTY "},
        {u" QTY ", u"QTY", true, false, u" QTY DESC"},
        // The third plain click leaves the list unsorted.
        {u" QTY DESC", u"QTY", false, false, u""},
        // Ctrl on the first of two columns moves it to the end, descending now.
        {u" A , B ", u"A", true, true, u" B , A DESC"},
        // Names go upper case, whatever case the current text has.
        {u" code ", u"price", false, true, u" CODE , PRICE "},
    };
    for (const Transition &step : steps) {
        TSortClick click;
        click.name = QString::fromUtf16(step.name);
        click.ascending = step.ascending;
        click.ctrl = step.ctrl;
        click.currentSort = QString::fromUtf16(step.current);
        const TSortChange change = SortTextAfterClick(click);
        EXPECT_TRUE(change.apply) << QString::fromUtf16(step.current).toStdString();
        EXPECT_FALSE(change.toParam);
        EXPECT_EQ(change.text, QString::fromUtf16(step.expected))
            << "from '" << QString::fromUtf16(step.current).toStdString() << "' clicking "
            << QString::fromUtf16(step.name).toStdString();
    }
}

TEST(ListGridSort, anUnsortableColumnChangesNothing)
{
    TSortClick click;
    click.currentSort = u" CODE "_s;
    click.ctrl = true;
    EXPECT_EQ(SortTextAfterClick(click), TSortChange {});
}

// The ORDER parameter keeps the data set's own sort empty, so plain clicks alternate; Ctrl takes
// the parameter's text as the prefix and makes the parameter the target.
TEST(ListGridSort, theOrderParameterAlternatesAndTakesCtrlClicks)
{
    TSortClick click;
    click.name = u"NAME"_s;
    click.hasParam = true;
    click.toParam = true;
    click.paramValue = u" NAME "_s;
    click.ascending = true;
    EXPECT_EQ(SortTextAfterClick(click), (TSortChange {true, u" NAME DESC"_s, true}));
    click.ascending = false;
    click.paramValue = u" NAME DESC"_s;
    EXPECT_EQ(SortTextAfterClick(click), (TSortChange {true, u" NAME "_s, true}));

    TSortClick ctrl;
    ctrl.name = u"CODE"_s;
    ctrl.ctrl = true;
    ctrl.hasParam = true;
    ctrl.paramValue = u" name "_s;
    EXPECT_EQ(SortTextAfterClick(ctrl), (TSortChange {true, u" NAME , CODE "_s, true}));
    // A blank parameter is no prefix and no target.
    ctrl.paramValue = u"  "_s;
    EXPECT_EQ(SortTextAfterClick(ctrl), (TSortChange {true, u" CODE "_s, false}));
}

TEST(ListGridSort, glyphsFollowTheTermsOfTheTextReadBack)
{
    const QStringList names {u"ID"_s, u"CODE"_s, u""_s, u"PRICE"_s, u"code"_s};
    EXPECT_EQ(SortGlyphsOf(names, u" CODE , PRICE DESC"_s), (std::vector<int> {-1, 8, -1, 9, -1}));
    EXPECT_EQ(SortGlyphsOf(names, u"price"_s), (std::vector<int> {-1, -1, -1, 8, -1}));
    EXPECT_EQ(SortGlyphsOf(names, u""_s), (std::vector<int> {-1, -1, -1, -1, -1}));
    EXPECT_EQ(SortGlyphsOf(names, u" NOSUCH DESC, ,"_s), (std::vector<int> {-1, -1, -1, -1, -1}));
    EXPECT_EQ(SortTermsOf(u" a , b desc,c DESC "_s),
        (std::vector<TSortTerm> {{u"A"_s, false}, {u"B"_s, true}, {u"C"_s, true}}));
}

} // namespace kiv::listgrid_sort_test
