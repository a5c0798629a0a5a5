/*
 * Checks the levels of titles above a grid's title row: how spans map vector positions to titles,
 * how a higher title derives its count and span from the level below, and how moving titles or
 * vectors keeps the two in step. Each test gets a fresh grid of seven vectors and builds its
 * levels from the bottom up, because a level is accepted only on top of an existing one. Level 0
 * lies directly above the title row; in CaptionAt's row numbers it is -2 and the title row is -1.
 */
#include "platform/core/exceptions.h"
#include "simplegrid_probe.h"

namespace kiv::simplegrid_titles_test {
using namespace Qt::StringLiterals;

// Seven vectors named v0 … v6 under a grid with three fixed rows (two levels over the title row).
class ExtendedTitles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The classes are registered before the form is made and unregistered after it is gone, so
        // the components live wholly in between.
        RegisterControlsClasses();
        form.reset(TCustomForm::CreateNew<TForm>(nullptr));
        grid = TProbeSimpleGrid::Create(static_cast<TComponent *>(form.get()));
        grid->SetParent(form.get());
        for (int i = 0; i < 7; ++i)
            grid->Vectors()->Add()->SetDisplayName(u"v%1"_s.arg(i));
        grid->SetRowCount(6);
        grid->SetFixedRows(3);
        titles = grid->ExtendedTitles();
    }
    void TearDown() override
    {
        // The form owns the grid, so grid and titles must not be used after this.
        form.reset();
        UnregisterControlsClasses();
    }
    // Level 0 with spans 1, 4 and 2.
    void addLevel0()
    {
        int index = 0;
        // t0 covers v0, t1 covers v1 to v4 and t2 covers v5 and v6, which accounts for all seven
        // vectors.
        for (const int span : {1, 4, 2}) {
            TExtendedTitle *title = TExtendedTitle::Create(u"t%1"_s.arg(index), taCenter, -1);
            title->Span = span;
            // A failed ASSERT leaves only this helper; the calling test runs on with the level
            // incomplete.
            ASSERT_TRUE(titles->AddTitle(0, index++, title));
        }
    }
    QString order() const
    {
        QStringList names;
        for (int i = 0; i < grid->Vectors()->Count(); ++i)
            names.append(grid->Vectors()->Items(i)->GetDisplayName());
        return names.join(u' ');
    }
    QString captions(int level) const
    {
        QStringList names;
        // MaxIndex is the last index, not a count, and is -1 for an absent level, which then gives
        // an empty string.
        for (int i = 0; i <= titles->MaxIndex(level); ++i)
            names.append(titles->GetTitle(level, i)->Caption);
        return names.join(u' ');
    }

    OwnedPtr<TForm> form;
    TProbeSimpleGrid *grid = nullptr;
    TExtendedTitles *titles = nullptr;
};

TEST_F(ExtendedTitles, spansMapPositionsToTitlesAndBack)
{
    addLevel0();
    // Position 7 is one past the last vector and still maps to the last title.
    const int expected[] {0, 1, 1, 1, 1, 2, 2, 2};
    for (int position = 0; position <= 7; ++position)
        EXPECT_EQ(titles->TitleIndex(0, position), expected[position]) << position;
    EXPECT_EQ(titles->TitleIndex(0, -1), -1);
    // FieldIndex gives the last position under a title: 1 - 1 = 0, then 1 + 4 - 1 = 4, then 1 + 4
    // + 2 - 1 = 6.
    EXPECT_EQ(titles->FieldIndex(0, 0), 0);
    EXPECT_EQ(titles->FieldIndex(0, 1), 4);
    EXPECT_EQ(titles->FieldIndex(0, 2), 6);
    EXPECT_EQ(titles->FieldIndex(0, 5), 6) << "the index is clamped to MaxIndex";
    // Levels count upwards and rows downwards: of the three fixed rows the title row is 2, so
    // level 0 is row 1 and level 1 is row 0.
    EXPECT_EQ(titles->LevelRow(0), 1);
    EXPECT_EQ(titles->LevelRow(1), 0);
    EXPECT_EQ(titles->MaxLevel(), 0);
    EXPECT_EQ(titles->MaxIndex(1), -1);
    // Asking for an absent title or level is allowed here and answers null, unlike FieldIndex and
    // TitleIndex, which raise for an absent level.
    EXPECT_EQ(titles->GetTitle(0, 3), nullptr);
    EXPECT_EQ(titles->GetTitle(-1, 0), nullptr);
    EXPECT_EQ(titles->LevelHeight(4), 0);
}

TEST_F(ExtendedTitles, aHigherTitleWithCountMinusOneCoversTheWholeLevelBelow)
{
    addLevel0();
    TExtendedTitle *top = TExtendedTitle::Create(u"Всё"_s, taCenter, -1);
    ASSERT_TRUE(titles->AddTitle(1, 0, top));
    // A count of -1 takes what is left of the level below: three titles, with a span of 1 + 4 + 2
    // = 7.
    EXPECT_EQ(top->Count, 3);
    EXPECT_EQ(top->Span, 7);
    EXPECT_EQ(top->FontSize, 0);
    EXPECT_EQ(titles->LevelHeight(1), 0);
    // Level 0 titles added with -1 cover one title each, their span left as given.
    EXPECT_EQ(titles->GetTitle(0, 1)->Count, 1);
}

TEST_F(ExtendedTitles, aSecondHigherTitleCoversWhatTheFirstLeft)
{
    addLevel0();
    ASSERT_TRUE(titles->AddTitle(1, 0, TExtendedTitle::Create(u"Перв"_s, taCenter, 2)));
    TExtendedTitle *rest = TExtendedTitle::Create(u"Ост"_s, taCenter, -1);
    ASSERT_TRUE(titles->AddTitle(1, 1, rest));
    // The first title takes t0 and t1, 1 + 4 = 5 vectors; of the three titles one is left, t2 with
    // its span of 2.
    EXPECT_EQ(titles->GetTitle(1, 0)->Span, 5);
    EXPECT_EQ(rest->Count, 1);
    EXPECT_EQ(rest->Span, 2);
}

TEST_F(ExtendedTitles, captionAtGivesTheTitleAndTheOffsetInsideItsSpan)
{
    addLevel0();
    TExtendedTitle *title = nullptr;
    // The call also writes Offset into the title it finds, counted from 1: t1 starts at position
    // 1, so position 3 is its third vector.
    EXPECT_EQ(titles->CaptionAt(-2, 1, title), u"t1"_s);
    ASSERT_EQ(title, titles->GetTitle(0, 1));
    EXPECT_EQ(title->Offset, 1);
    EXPECT_EQ(titles->CaptionAt(-2, 3, title), u"t1"_s);
    EXPECT_EQ(title->Offset, 3);
    EXPECT_EQ(titles->CaptionAt(-2, 0, title), u"t0"_s);
    EXPECT_EQ(title->Offset, 1) << "position + 1 for the first title";
    for (const auto &[row, position] :
        {std::pair {-3, 0}, std::pair {-1, 0}, std::pair {-2, 7}, std::pair {-2, -1}}) {
        // Set to a real title before each call, so that the null below shows the call itself
        // cleared it.
        title = titles->GetTitle(0, 0);
        EXPECT_EQ(titles->CaptionAt(row, position, title), QString()) << row << "," << position;
        EXPECT_EQ(title, nullptr);
    }
}

TEST_F(ExtendedTitles, aDashCaptionIsClearedAndAnsweredEmpty)
{
    TExtendedTitle *dash = TExtendedTitle::Create(u"-"_s, taCenter, -1);
    dash->Span = 7;
    ASSERT_TRUE(titles->AddTitle(0, 0, dash));
    TExtendedTitle *title = nullptr;
    EXPECT_EQ(titles->CaptionAt(-2, 4, title), QString());
    EXPECT_EQ(title, dash);
    // The stored caption is empty as well, not just the answer.
    EXPECT_EQ(dash->Caption, QString());
    EXPECT_EQ(titles->MergedLevelCount(4), 1) << "an empty place merges with the title row";
}

TEST_F(ExtendedTitles, addTitleRefusesSkippedLevelsAndPlacesInsideALevel)
{
    addLevel0();
    const QString before = captions(0);
    // In turn: level 2 while level 1 is absent; index 1 where level 0 already has a title; index 1
    // on a level that has no index 0 yet; a negative level.
    EXPECT_FALSE(titles->AddTitle(2, 0, TExtendedTitle::Create(u"x"_s, taCenter, -1)));
    EXPECT_FALSE(titles->AddTitle(0, 1, TExtendedTitle::Create(u"x"_s, taCenter, -1)));
    EXPECT_FALSE(titles->AddTitle(1, 1, TExtendedTitle::Create(u"x"_s, taCenter, -1)));
    EXPECT_FALSE(titles->AddTitle(-1, 0, TExtendedTitle::Create(u"x"_s, taCenter, -1)));
    EXPECT_EQ(titles->MaxLevel(), 0);
    EXPECT_EQ(captions(0), before);
    EXPECT_EQ(titles->LevelHeight(1), 0);
}

TEST_F(ExtendedTitles, outOfBoundsLevelsRaiseWithTheirMessages)
{
    addLevel0();
    try {
        titles->FieldIndex(2, 0);
        // Without this, a call that returned normally would let the test pass.
        ADD_FAILURE() << "FieldIndex did not raise";
    } catch (const Exception &e) {
        EXPECT_EQ(
            e.message(), u"TExtendedTitles.FieldIndex: TitleIndex or Level out of bounds(2, 0)"_s);
    }
    try {
        titles->TitleIndex(1, 5);
        ADD_FAILURE() << "TitleIndex did not raise";
    } catch (const Exception &e) {
        // The number in this message is the position asked for, 5, not the level, 1.
        EXPECT_EQ(e.message(), u"TExtendedTitles.TitleIndex: Level out of bounds(5)"_s);
    }
    TExtendedTitle *title = nullptr;
    EXPECT_EQ(titles->CaptionAt(-5, 0, title), QString()) << "CaptionAt does not raise";
}

TEST_F(ExtendedTitles, movingAHigherTitleMovesItsChildrenAndTheirVectorsAsOneBlock)
{
    addLevel0();
    ASSERT_TRUE(titles->AddTitle(1, 0, TExtendedTitle::Create(u"X"_s, taCenter, 2)));
    ASSERT_TRUE(titles->AddTitle(1, 1, TExtendedTitle::Create(u"Y"_s, taCenter, -1)));
    ASSERT_FALSE(titles->Moved());
    // X holds t0 and t1 with v0 to v4, Y holds t2 with v5 and v6; moving X behind Y carries all
    // five vectors along in their own order.
    titles->MoveTitles(1, 0, 1);
    EXPECT_TRUE(titles->Moved());
    EXPECT_EQ(order(), u"v5 v6 v0 v1 v2 v3 v4"_s);
    EXPECT_EQ(captions(0), u"t2 t0 t1"_s);
    EXPECT_EQ(captions(1), u"Y X"_s);
    // And back to the left.
    titles->MoveTitles(1, 1, 0);
    EXPECT_EQ(order(), u"v0 v1 v2 v3 v4 v5 v6"_s);
    EXPECT_EQ(captions(0), u"t0 t1 t2"_s);
    // Clear drops the levels and resets the moved flag with them.
    titles->Clear();
    EXPECT_FALSE(titles->Moved());
    EXPECT_EQ(titles->MaxLevel(), -1);
}

TEST_F(ExtendedTitles, moveVectorMovesWithinTheLowestCommonTitleElseAtTheTop)
{
    addLevel0();
    ASSERT_TRUE(titles->AddTitle(1, 0, TExtendedTitle::Create(u"X"_s, taCenter, 2)));
    ASSERT_TRUE(titles->AddTitle(1, 1, TExtendedTitle::Create(u"Y"_s, taCenter, -1)));
    OwnedPtr<TSimpleGridHandlers> handlers(TSimpleGridHandlers::Create(nullptr));
    handlers->connect(grid);
    // Inside t1: the vectors themselves.
    grid->MoveVector(4, 1);
    // Positions 4 and 1 both lie under t1, so v4 moves alone and the titles stay as they are.
    EXPECT_EQ(order(), u"v0 v4 v1 v2 v3 v5 v6"_s);
    EXPECT_EQ(captions(0), u"t0 t1 t2"_s);
    // Inside X, across t0 and t1: the level-0 titles with their vectors.
    grid->MoveVector(0, 3);
    // Position 0 lies under t0 and position 3 under t1, so the whole titles change places and v0
    // lands at 4, behind all of t1, not at 3.
    EXPECT_EQ(order(), u"v4 v1 v2 v3 v0 v5 v6"_s);
    EXPECT_EQ(captions(0), u"t1 t0 t2"_s);
    // Across X and Y: the top level.
    grid->MoveVector(6, 0);
    // Position 6 lies under Y and position 0 under X, so v5 comes along although only v6 was
    // named.
    EXPECT_EQ(order(), u"v5 v6 v4 v1 v2 v3 v0"_s);
    EXPECT_EQ(captions(1), u"Y X"_s);
    // The event reports the positions asked for, once per call, even where a whole block moved: v0
    // landed at 4 but 3 is logged.
    EXPECT_EQ(handlers->log, (QStringList {u"moved 4 1"_s, u"moved 0 3"_s, u"moved 6 0"_s}));
}

TEST_F(ExtendedTitles, adjustRowHeightsRaisesALevelRowForALargerFontAndApplyRowHeightsSetsIt)
{
    const int row = titles->LevelRow(0);
    // A row this low cannot hold the title's text, so the height found below has to come from the
    // font.
    grid->SetRowHeights(row, 10);
    TExtendedTitle *small = TExtendedTitle::Create(u"Малый"_s, taCenter, -1);
    small->Span = 7;
    small->FontSize = 8;
    ASSERT_TRUE(titles->AddTitle(0, 0, small));
    titles->AdjustRowHeights();
    const int smallHeight = titles->LevelHeight(0);
    EXPECT_GT(smallHeight, 10);
    small->FontSize = 14;
    // Forgets the height found for the smaller font, so that the second one is worked out anew for
    // size 14.
    titles->SetLevelHeight(0, 0);
    titles->AdjustRowHeights();
    const int largeHeight = titles->LevelHeight(0);
    EXPECT_GT(largeHeight, smallHeight);
    EXPECT_EQ(grid->RowHeights(row), 10) << "only remembered until applied";
    titles->ApplyRowHeights();
    EXPECT_EQ(grid->RowHeights(row), largeHeight);
    // A negative height is stored as 0.
    titles->SetLevelHeight(0, -5);
    EXPECT_EQ(titles->LevelHeight(0), 0);
}

} // namespace kiv::simplegrid_titles_test
