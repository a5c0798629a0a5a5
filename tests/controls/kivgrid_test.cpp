/*
 * Exercises a data grid base class and its bookmark list through probe subclasses that count or
 * log what the base code calls on them. The grid tests drive options, nested layout brackets, the
 * update lock and the posted layout message, then check how often the vectors were rebuilt. The
 * bookmark tests build a list on the same grid fixture, because the list asks its grid for
 * repaints. Counters and logs add up over a test, so they have to be cleared just before the step
 * being measured.
 */
#include "controls/grids/efirstinvalidgridoperation.h"
#include "platform/classes/tmessage.h"
#include "platform/forms/kernel/postmessage.h"
#include "platform/ui/exceptionboundary.h"
#include "platform/ui/keyboard.h"
#include "simplegrid_probe.h"

#include <QCoreApplication>

namespace kiv::kivgrid_test {
using namespace Qt::StringLiterals;

// Answers its own index as its value, so a vector needs no data set behind it to be read.
class TProbeKIVVector : public TKIVVector
{
    KIV_CLASS(TProbeKIVVector, TKIVVector)

public:
    bool IsFieldEditable() override { return true; }
    Variant GetValue() override { return Variant(Index()); }

protected:
    using TKIVVector::TKIVVector;
};

// A custom grid counting its rebuilds, selection clears and repaints.
class TProbeKIVGrid : public TKIVCustomGrid
{
    KIV_CLASS(TProbeKIVGrid, TKIVCustomGrid)

public:
    int builds = 0;
    int clears = 0;
    int lineRepaints = 0;
    int gridRepaints = 0;
    // Makes BuildVectors fail after it has counted and recorded the call, so a failed rebuild is
    // still included in builds.
    bool throwOnBuild = false;
    // What the lock and bracket were while the last rebuild ran.
    int lockDuringBuild = -1;

    bool IsDataActive() override { return true; }
    int GetEditState() override { return 0; }
    void ClearSelection() override { ++clears; }
    void BuildVectors() override
    {
        ++builds;
        // Read from inside the rebuild, because the lock has already been released by the time a
        // test could look at it.
        lockDuringBuild = UpdateLock();
        if (throwOnBuild)
            throw Exception(u"сбой построения"_s);
    }
    void InvalidateCurrentVecLine() override { ++lineRepaints; }
    void RepaintGrid() override { ++gridRepaints; }
    // Zeroes the four counters only; throwOnBuild and lockDuringBuild keep their values.
    void reset()
    {
        builds = 0;
        clears = 0;
        lineRepaints = 0;
        gridRepaints = 0;
    }

protected:
    using TKIVCustomGrid::TKIVCustomGrid;
    // Hands the probe vector class to the collection, so that the vectors it creates are probes
    // too.
    TTextVectors *CreateVectors() override
    {
        return TKIVGridVectors::Create(
            static_cast<TTextGrid *>(this), TProbeKIVVector::classInfo());
    }
};

// Bookmarks compared as numbers; the comparisons, deletions and control switches are logged.
class TProbeBookmarks : public TKIVBookmarkList
{
    KIV_CLASS(TProbeBookmarks, TKIVBookmarkList)

public:
    QString current;
    // Tells a cached answer, which costs no comparisons, from a real search.
    int comparisons = 0;
    QStringList log;
    QSet<QString> invalid;
    QString throwOnDelete;

    bool BookmarkValid(const QString &bookmark) override { return !invalid.contains(bookmark); }
    void EnableControls() override { log.append(u"enable"_s); }
    void DisableControls() override { log.append(u"disable"_s); }
    void CheckBrowseMode() override { log.append(u"browse"_s); }
    void UpdateCursorPos() override { log.append(u"cursor"_s); }
    void DeleteAtBookmark(const QString &bookmark) override
    {
        // Logged before the throw, so a failed deletion shows up in the log as an attempt.
        log.append(u"delete "_s + bookmark);
        if (bookmark == throwOnDelete)
            throw Exception(u"сбой удаления"_s);
    }
    int CompareBookmarks(const QString &a, const QString &b) override
    {
        ++comparisons;
        // Numeric order, not text order: "9" comes before "10". Only the sign matters to a search,
        // for example 20 against 50 gives -30. Bookmarks in these tests must be decimal numbers,
        // since toInt turns other text into 0.
        return a.toInt() - b.toInt();
    }
    QString CurrentBookmark() override
    {
        // The inherited result is dropped, but the call stays so that whatever the base does or
        // checks still happens before the probe answers with its own bookmark.
        TKIVBookmarkList::CurrentBookmark();
        return current;
    }
    // Selects each bookmark as if the cursor stood on its row, so the list places it itself.
    // Afterwards current is the last one given, and the grid has counted line repaints that a test
    // may need to reset.
    void fill(const QStringList &bookmarks)
    {
        for (const QString &bookmark : bookmarks) {
            current = bookmark;
            SetCurrentRowSelected(true);
        }
    }
    // Gives the list's own order, which is sorted and need not be the order of selection.
    QStringList items() const
    {
        QStringList all;
        for (int i = 0; i < BookmarkCount(); ++i)
            all.append(BookmarkItem(i));
        return all;
    }

protected:
    using TKIVBookmarkList::TKIVBookmarkList;
};

class KIVGrid : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        form.reset(TCustomForm::CreateNew<TForm>(nullptr));
        grid = TProbeKIVGrid::Create(static_cast<TComponent *>(form.get()));
        grid->SetParent(form.get());
        // Creation and parenting may already have called the counted methods; each test starts
        // from zero.
        grid->reset();
    }
    void TearDown() override
    {
        // The grid was created with the form as its owner and goes with it, so the raw grid
        // pointer must not be used from here on.
        form.reset();
        ControlsTest::TearDown();
    }

    OwnedPtr<TForm> form;
    TProbeKIVGrid *grid = nullptr;
};

TEST_F(KIVGrid, startsWithTheDataGridOptionsMappedOntoTheBaseGrid)
{
    // 0xC7D sets bits 0, 2 to 6, 10 and 11. With the ordinals checked at the end of this test,
    // dgEditing (0) is therefore on and dgTabOnReturn (13) is off.
    EXPECT_EQ(grid->Options().bits(), 0xC7Du);
    EXPECT_EQ(grid->BaseOptions().bits(), 0x68Fu);
    EXPECT_FALSE(grid->ParentColor());
    EXPECT_EQ(grid->LayoutCount(), 0);
    EXPECT_EQ(grid->UpdateLock(), 0);
    EXPECT_TRUE(grid->EditingEnabled());
    EXPECT_TRUE(grid->DefaultDrawing());
    // The qualified call reads the base class's own setting, which the grid's function of the same
    // name hides. The two differ on purpose here: true above, false below.
    EXPECT_FALSE(grid->TCustomGrid::DefaultDrawing()) << "the base grid's drawing is off";
    EXPECT_EQ(grid->ButtonWidth(), 16);
    EXPECT_EQ(grid->PressedButtonCell(), (TGridCoord {-1, -1}));
    EXPECT_FALSE(grid->NullIsFalse());
    // Option sets are compared as raw bits in these tests, so a reordered enum would silently
    // change what a mask means.
    EXPECT_EQ(int(dgEditing), 0);
    EXPECT_EQ(int(dgTabOnReturn), 13);
}

TEST_F(KIVGrid, setOptionsReplacesTheBaseOptionsByExactlyTheMappedSet)
{
    struct Case
    {
        const char *name;
        TKIVDBGridOptions given;
        TKIVDBGridOptions stored;
        TGridOptions base;
    };
    // One option may switch on two base options: dgColumnResize gives goColSizing and goColMoving.
    // dgRowSelect removes dgEditing and dgAlwaysShowEditor from the stored set as well as from the
    // base set. Options without a counterpart are stored but leave the base set empty.
    const Case cases[] {
        {"col lines", {dgColLines}, {dgColLines}, {goFixedVertLine, goVertLine}},
        {"row select strips editing", {dgRowSelect, dgAlwaysShowEditor, dgTabs},
            {dgRowSelect, dgTabs}, {goRowSelect, goTabs}},
        {"row select with editing", {dgRowSelect, dgEditing}, {dgRowSelect}, {goRowSelect}},
        {"editor and resize", {dgEditing, dgAlwaysShowEditor, dgColumnResize, dgRowLines},
            {dgEditing, dgAlwaysShowEditor, dgColumnResize, dgRowLines},
            {goEditing, goAlwaysShowEditor, goColSizing, goColMoving, goFixedHorzLine, goHorzLine}},
        {"unmapped only", {dgConfirmDelete, dgMultiSelect, dgTabOnReturn},
            {dgConfirmDelete, dgMultiSelect, dgTabOnReturn}, {}},
        {"the default", TKIVDBGridOptions::fromBits(0xC7D), TKIVDBGridOptions::fromBits(0xC7D),
            TGridOptions::fromBits(0x68F)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the same different set, so base options left over from the
        // previous case would show, and no call is a mere repeat of the current options.
        grid->SetOptions({dgTitles});
        grid->SetOptions(c.given);
        EXPECT_EQ(grid->Options().bits(), c.stored.bits());
        EXPECT_EQ(grid->BaseOptions().bits(), c.base.bits());
    }
}

TEST_F(KIVGrid, onlyLayoutOptionsRebuildAndOnlyRemovingMultiSelectClearsTheSelection)
{
    const TKIVDBGridOptions start = grid->Options();
    grid->SetOptions(start + TKIVDBGridOptions {dgMultiSelect});
    EXPECT_EQ(grid->clears, 0) << "adding multi-select";
    EXPECT_EQ(grid->builds, 0) << "multi-select is no layout option";
    grid->SetOptions(start);
    EXPECT_EQ(grid->clears, 1) << "removing multi-select";
    // Each set is built from start, so a call removes one option and at the same time restores the
    // one removed before it. Neither direction may rebuild for these three.
    grid->SetOptions(start - TKIVDBGridOptions {dgCancelOnExit});
    grid->SetOptions(start - TKIVDBGridOptions {dgConfirmDelete});
    grid->SetOptions(start - TKIVDBGridOptions {dgColumnResize});
    EXPECT_EQ(grid->builds, 0);
    // This restores dgColumnResize and removes dgTitles in one call; the single rebuild comes from
    // the titles.
    grid->SetOptions(start - TKIVDBGridOptions {dgTitles});
    EXPECT_EQ(grid->builds, 1);
    grid->SetOptions(grid->Options());
    EXPECT_EQ(grid->builds, 1) << "the same options change nothing";
    EXPECT_EQ(grid->clears, 1);
}

TEST_F(KIVGrid, nestedBracketsRebuildOnceAtTheOutermostApply)
{
    // Unlike TryBeginLayout, BeginLayout nests: each call raises both the bracket count and the
    // update lock, here to 3.
    for (int i = 0; i < 3; ++i)
        grid->BeginLayout();
    EXPECT_EQ(grid->LayoutCount(), 3);
    EXPECT_EQ(grid->UpdateLock(), 3);
    EXPECT_FALSE(grid->CellCursorVisible());
    EXPECT_GT(grid->Vectors()->UpdateCount(), 0);
    grid->LayoutChanged();
    EXPECT_EQ(grid->builds, 0) << "a change inside an open bracket waits for its end";
    // The first two calls only bring the count from 3 to 1. The third closes the outermost bracket
    // and rebuilds once for everything that happened inside.
    grid->ApplyLayout();
    grid->ApplyLayout();
    EXPECT_EQ(grid->builds, 0);
    grid->ApplyLayout();
    EXPECT_EQ(grid->builds, 1);
    // The lock is still 1 while the rebuild runs and drops to 0 only afterwards.
    EXPECT_EQ(grid->lockDuringBuild, 1);
    EXPECT_EQ(grid->LayoutCount(), 0);
    EXPECT_EQ(grid->UpdateLock(), 0);
    EXPECT_EQ(grid->Vectors()->UpdateCount(), 0);
    EXPECT_TRUE(grid->CellCursorVisible());
    // With no bracket open both calls do nothing; the count must not become -1, or the next
    // bracket would be out of balance.
    grid->ApplyLayout();
    grid->EndLayout();
    EXPECT_EQ(grid->builds, 1) << "nothing to close";
    EXPECT_EQ(grid->LayoutCount(), 0);
}

TEST_F(KIVGrid, theLockRefusesNewBracketsAndNeverGoesBelowZero)
{
    // Raises the lock without opening a bracket, so there is no closing call that would rebuild
    // later.
    grid->LockUpdate();
    EXPECT_FALSE(grid->TryBeginLayout());
    EXPECT_FALSE(grid->CellCursorVisible());
    // A change under the plain lock is dropped, not postponed: builds is still 0 after the lock
    // has been released.
    grid->LayoutChanged();
    EXPECT_EQ(grid->builds, 0);
    grid->UnlockUpdate();
    // One unlock too many is ignored, and the lock stays at 0.
    grid->UnlockUpdate();
    EXPECT_EQ(grid->UpdateLock(), 0);
    ASSERT_TRUE(grid->TryBeginLayout());
    EXPECT_FALSE(grid->TryBeginLayout()) << "one bracket is already open";
    grid->EndLayout();
    EXPECT_EQ(grid->builds, 0) << "EndLayout closes without a rebuild";
    EXPECT_EQ(grid->UpdateLock(), 0);
    grid->LayoutChanged();
    EXPECT_EQ(grid->builds, 1);
}

TEST_F(KIVGrid, aFailedRebuildClosesTheBracketSoThatTheNextChangeRebuilds)
{
    grid->throwOnBuild = true;
    EXPECT_THROW(grid->LayoutChanged(), Exception);
    // A bracket left open by the exception would make every later change wait for an end that
    // never comes.
    EXPECT_EQ(grid->LayoutCount(), 0);
    EXPECT_EQ(grid->UpdateLock(), 0);
    EXPECT_EQ(grid->Vectors()->UpdateCount(), 0);
    grid->throwOnBuild = false;
    grid->LayoutChanged();
    // The failed attempt counts as the first build and the successful one as the second.
    EXPECT_EQ(grid->builds, 2);
}

TEST_F(KIVGrid, thePostedLayoutMessageClosesAnOpenBracketOrRebuilds)
{
    grid->BeginLayout();
    // Posting only queues the message; sendPostedEvents then delivers it before returning, so the
    // effects can be checked at once.
    PostMessage(grid, KIV_LAYOUT_MESSAGE);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(grid->LayoutCount(), 0);
    EXPECT_EQ(grid->UpdateLock(), 0);
    // An open bracket is closed without a rebuild. The second message finds none open and rebuilds
    // instead.
    EXPECT_EQ(grid->builds, 0);
    PostMessage(grid, KIV_LAYOUT_MESSAGE);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(grid->builds, 1);
    EXPECT_EQ(grid->LayoutCount(), 0);
}

TEST_F(KIVGrid, aRebuildFailingInThePostedMessageIsReportedOnceAndClosesTheBracket)
{
    QStringList reported;
    // The exception does not travel out of sendPostedEvents but reaches this handler, which
    // collects the message text.
    setApplicationExceptionHandler(
        [&reported](const Exception &e) { reported.append(e.message()); });
    grid->throwOnBuild = true;
    PostMessage(grid, KIV_LAYOUT_MESSAGE);
    QCoreApplication::sendPostedEvents();
    // The handler refers to a local list, so it has to be removed before the test returns.
    setApplicationExceptionHandler({});
    EXPECT_EQ(reported, QStringList {u"сбой построения"_s});
    EXPECT_EQ(grid->LayoutCount(), 0);
    EXPECT_EQ(grid->UpdateLock(), 0);
    EXPECT_TRUE(grid->CellCursorVisible());
}

TEST_F(KIVGrid, vectorsAddedInsideABracketRebuildOnceAtItsEnd)
{
    grid->Vectors()->Add();
    // Only a lower bound is checked, since the exact number of rebuilds for a lone Add is not part
    // of the contract here.
    EXPECT_GE(grid->builds, 1) << "a vector alone brackets its own creation";
    grid->reset();
    grid->BeginLayout();
    grid->Vectors()->Add();
    grid->Vectors()->Add();
    EXPECT_EQ(grid->builds, 0);
    grid->ApplyLayout();
    EXPECT_EQ(grid->builds, 1);
    auto *vectors = static_cast<TKIVGridVectors *>(grid->Vectors());
    EXPECT_EQ(vectors->Grid(), grid);
    // Three vectors exist by now, at indexes 0 to 2. Index 3 is past the end and answers null
    // instead of throwing.
    EXPECT_EQ(vectors->Items(3), nullptr);
    ASSERT_NE(vectors->Items(2), nullptr);
    EXPECT_EQ(vectors->Items(2)->GetDataType(), ftUnknown);
}

TEST_F(KIVGrid, rowsHeightAndColsWidthClampTheirRangeAndCountTheLinesBetween)
{
    grid->SetRowCount(4);
    grid->SetColCount(3);
    grid->SetDefaultRowHeight(10);
    grid->SetDefaultColWidth(30);
    // The rows are now 10, 15, 10 and 10 high, and the three columns 30 wide each.
    grid->SetRowHeights(1, 15);
    struct Case
    {
        int first;
        int last;
        bool lines;
        int rows;
        int cols;
    };
    // Rows 0 to 1 make 10 + 15 = 25, or 26 with the one line between them. A first of -3 is raised
    // to 0 and gives the same 26. A range whose first exceeds its last is 0. From row 1 to 9
    // without lines only the real rows count: 15 + 10 + 10 = 35.
    const Case cases[] {{0, 0, true, 10, 30}, {0, 1, false, 25, 60}, {0, 1, true, 26, 61},
        {-3, 1, true, 26, 61}, {2, 1, true, 0, 0}, {1, 9, false, 35, 60},
        // The last is lowered to the count, one past the last line.
        {1, 9, true, 35 + 3, 60 + 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last << " " << c.lines);
        EXPECT_EQ(grid->RowsHeight(c.first, c.last, c.lines), c.rows);
        EXPECT_EQ(grid->ColsWidth(c.first, c.last, c.lines), c.cols);
    }
}

TEST_F(KIVGrid, recordMoveKeysAreTabPagesAndUpDown)
{
    // Keys on both sides are listed, so one wrongly added fails just as one left out does.
    const std::pair<Word, bool> cases[] {{VK_TAB, true}, {VK_PRIOR, true}, {VK_NEXT, true},
        {VK_UP, true}, {VK_DOWN, true}, {VK_LEFT, false}, {VK_RIGHT, false}, {VK_HOME, false},
        {VK_END, false}, {VK_RETURN, false}};
    for (const auto &[key, move] : cases)
        EXPECT_EQ(grid->IsRecordMoveKey(key), move) << key;
}

class Bookmarks : public KIVGrid
{
protected:
    void SetUp() override
    {
        KIVGrid::SetUp();
        list.reset(TProbeBookmarks::Create(static_cast<TKIVCustomGrid *>(grid)));
        // Without an active link, asking for the current row's selection throws, so the tests need
        // it on from the start.
        list->SetLinkActive(true);
    }
    void TearDown() override
    {
        // The list was built on the grid and has to go while the grid still exists.
        list.reset();
        KIVGrid::TearDown();
    }

    OwnedPtr<TProbeBookmarks> list;
};

TEST_F(Bookmarks, theBinarySearchFindsInsertionPlacesAndTheCacheSparesARepeatedSearch)
{
    list->fill({u"20"_s, u"40"_s, u"60"_s});
    int index = -1;
    // For a missing bookmark the result is false and index is the place where it belongs: 50 goes
    // before 60, at 2.
    EXPECT_FALSE(list->FindBookmark(u"50"_s, index));
    EXPECT_EQ(index, 2);
    list->current = u"50"_s;
    list->SetCurrentRowSelected(true);
    EXPECT_EQ(list->items(), (QStringList {u"20"_s, u"40"_s, u"50"_s, u"60"_s}));
    list->comparisons = 0;
    EXPECT_TRUE(list->FindBookmark(u"50"_s, index)) << "the insertion cleared the cache";
    EXPECT_EQ(index, 2);
    EXPECT_GT(list->comparisons, 0);
    list->comparisons = 0;
    // The same question again is answered from the cache, with no comparison at all.
    EXPECT_TRUE(list->FindBookmark(u"50"_s, index));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(list->comparisons, 0);
    EXPECT_EQ(list->IndexOfBookmark(u"60"_s), 3);
    // Unlike FindBookmark, this gives no insertion place: a missing bookmark is simply -1.
    EXPECT_EQ(list->IndexOfBookmark(u"10"_s), -1);
    EXPECT_TRUE(list->FindBookmark(u"20"_s, index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(list->FindBookmark(u"99"_s, index));
    // Greater than all four bookmarks, so the place is one past the last.
    EXPECT_EQ(index, 4);
}

TEST_F(Bookmarks, selectingTheCurrentRowTwiceInsertsItOnceAndRepaintsItsLine)
{
    list->current = u"7"_s;
    list->SetCurrentRowSelected(true);
    // The row is already selected, so the second call neither inserts nor repaints; lineRepaints
    // stays at 1.
    list->SetCurrentRowSelected(true);
    EXPECT_EQ(list->BookmarkCount(), 1);
    EXPECT_EQ(grid->lineRepaints, 1);
    EXPECT_TRUE(list->CurrentRowSelected());
    list->SetCurrentRowSelected(false);
    EXPECT_EQ(list->BookmarkCount(), 0);
    EXPECT_FALSE(list->CurrentRowSelected());
    EXPECT_EQ(grid->lineRepaints, 2);
    list->current.clear();
    list->SetCurrentRowSelected(true);
    EXPECT_EQ(list->BookmarkCount(), 0) << "no bookmark, nothing selected";
}

TEST_F(Bookmarks, anInactiveLinkHasNoBookmarkAndClearsTheList)
{
    list->fill({u"1"_s, u"2"_s});
    // Filling the list repainted lines; only the effect of closing the link is to be counted.
    grid->reset();
    list->SetLinkActive(false);
    EXPECT_EQ(list->BookmarkCount(), 0);
    // Emptying the list repaints the whole grid once, not a line for each bookmark.
    EXPECT_EQ(grid->gridRepaints, 1);
    EXPECT_FALSE(list->ClearBookmarks()) << "already empty";
    EXPECT_EQ(grid->gridRepaints, 1);
    try {
        list->CurrentRowSelected();
        // Reached only when nothing was thrown. The exception is caught by hand because its text
        // is compared too.
        ADD_FAILURE() << "no exception";
    } catch (const EFirstInvalidGridOperation &e) {
        EXPECT_EQ(e.message(), u"No bookmark (data set closed)"_s);
    }
    EXPECT_THROW(RaiseGridError(u"x"_s), EFirstInvalidGridOperation);
}

TEST_F(Bookmarks, deleteSelectedGoesFromLastToFirstAndEnablesControlsOnFailure)
{
    // Selected as 3, 1, 2 but kept as 1, 2, 3, so deleting from the end gives 3, 2, 1 and leaves
    // the indexes of the remaining ones unchanged.
    list->fill({u"3"_s, u"1"_s, u"2"_s});
    list->DeleteSelected();
    EXPECT_EQ(list->log,
        (QStringList {u"disable"_s, u"delete 3"_s, u"delete 2"_s, u"delete 1"_s, u"enable"_s}));
    EXPECT_EQ(list->BookmarkCount(), 0);

    list->fill({u"3"_s, u"1"_s, u"2"_s});
    list->log.clear();
    list->throwOnDelete = u"2"_s;
    EXPECT_THROW(list->DeleteSelected(), Exception);
    // Deletion stops at 2, so 1 is never tried, yet the controls are enabled again to balance the
    // earlier disable.
    EXPECT_EQ(list->log, (QStringList {u"disable"_s, u"delete 3"_s, u"delete 2"_s, u"enable"_s}));
    // Bookmark 3 was deleted and left the list before the failure.
    EXPECT_EQ(list->items(), (QStringList {u"1"_s, u"2"_s})) << "the failed one stays";
}

TEST_F(Bookmarks, refreshDropsInvalidBookmarksAndRepaintsOnce)
{
    list->fill({u"1"_s, u"2"_s, u"3"_s, u"4"_s});
    list->invalid = {u"2"_s, u"4"_s};
    grid->reset();
    // True means that something was dropped. Two bookmarks go, but the grid is repainted once.
    EXPECT_TRUE(list->RefreshBookmarks());
    EXPECT_EQ(list->items(), (QStringList {u"1"_s, u"3"_s}));
    EXPECT_EQ(grid->gridRepaints, 1);
    // Browse mode is checked before anything else, and the cursor position is updated last.
    EXPECT_EQ(list->log.first(), u"browse"_s);
    EXPECT_EQ(list->log.last(), u"cursor"_s);
    // Nothing invalid is left, so the answer is false and no further repaint follows.
    EXPECT_FALSE(list->RefreshBookmarks());
    EXPECT_EQ(grid->gridRepaints, 1);
}

} // namespace kiv::kivgrid_test
