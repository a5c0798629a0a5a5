/*
 * Gives data grids their shared base: data options translated into the base grid's options, a
 * layout bracket that gathers vector changes into one rebuild, and a sorted list of selected
 * records. BeginLayout locks the grid and counts a level; ApplyLayout closes a level and calls
 * BuildVectors at the outermost one, while EndLayout closes it without a rebuild, so an opened
 * level needs one of the two. The bookmark list leaves comparing, validating and deleting to its
 * descendants and keeps only the order, the search and a one-entry cache, which has to be reset
 * whenever the list changes.
 */
#include "controls/grids/kivgrid.h"

#include "controls/controlsmessages.h"
#include "controls/grids/efirstinvalidgridoperation.h"
#include "platform/classes/classbuilder.h"
#include "platform/classes/tmessage.h"

#include <algorithm>

namespace kiv {

using namespace Qt::StringLiterals;

void RaiseGridError(const QString &message)
{
    throw EFirstInvalidGridOperation(message);
}

// TKIVVector

TKIVVector::TKIVVector(TCollection *collection)
    : TGridVector(collection)
{ }

TFieldType TKIVVector::GetDataType()
{
    return ftUnknown;
}

// TKIVGridVectors

TKIVGridVectors::TKIVGridVectors(TTextGrid *grid, const ClassInfo *itemClass)
    : TGridVectors(grid, itemClass)
{ }

TKIVCustomGrid *TKIVGridVectors::Grid() const
{
    TTextGrid *grid = TGridVectors::Grid();
    return grid && grid->InheritsFrom(TKIVCustomGrid::classInfo())
        ? static_cast<TKIVCustomGrid *>(grid)
        : nullptr;
}

TKIVVector *TKIVGridVectors::Items(int index) const
{
    TGridVector *vector = TGridVectors::Items(index);
    return vector && vector->InheritsFrom(TKIVVector::classInfo())
        ? static_cast<TKIVVector *>(vector)
        : nullptr;
}

// Goes through the text vectors' own Items, so a vector of another class, for which this class's
// Items answers nil, is still filled. A nil source or a missing vector leaves things as they are.
void TKIVGridVectors::SetItem(int index, TPersistent *source)
{
    if (TTextVector *vector = TTextVectors::Items(index); vector && source)
        vector->Assign(source);
}

// TKIVCustomGrid

namespace {

// UpdateLock held for a scope.
class UpdateLockScope
{
public:
    explicit UpdateLockScope(TKIVCustomGrid *grid)
        : m_grid(grid)
    {
        m_grid->LockUpdate();
    }
    ~UpdateLockScope() { m_grid->UnlockUpdate(); }
    UpdateLockScope(const UpdateLockScope &) = delete;
    UpdateLockScope &operator=(const UpdateLockScope &) = delete;

private:
    TKIVCustomGrid *m_grid;
};

} // namespace

void TKIVCustomGrid::describe(ClassBuilder<TKIVCustomGrid> &c)
{
    c.message<&TKIVCustomGrid::LayoutMessage>(KIV_LAYOUT_MESSAGE);
}

TKIVCustomGrid::TKIVCustomGrid(TComponent *owner)
    : TSimpleGrid(owner)
{ }

TKIVCustomGrid::~TKIVCustomGrid() = default;

void TKIVCustomGrid::Init()
{
    TSimpleGrid::Init();
    // Written straight into the field: SetOptions would call ClearSelection or LayoutChanged on a
    // grid that is still being set up.
    m_options = TKIVDBGridOptions::fromBits(kDefaultOptions);
    SetBaseOptions(TGridOptions::fromBits(kDefaultBaseOptions));
    SetParentColor(false);
}

TTextVectors *TKIVCustomGrid::CreateVectors()
{
    return TKIVGridVectors::Create(static_cast<TTextGrid *>(this), TKIVVector::classInfo());
}

// Builds the base options from nothing on each change, so base options set directly through
// SetBaseOptions are lost here unless a data option brings them back.
void TKIVCustomGrid::SetOptions(TKIVDBGridOptions options)
{
    if (options == m_options)
        return;
    TGridOptions base;
    if (options.contains(dgColLines))
        base = base + TGridOptions {goFixedVertLine, goVertLine};
    if (options.contains(dgRowLines))
        base = base + TGridOptions {goFixedHorzLine, goHorzLine};
    if (options.contains(dgColumnResize))
        base = base + TGridOptions {goColSizing, goColMoving};
    if (options.contains(dgTabs))
        base.include(goTabs);
    if (options.contains(dgRowSelect)) {
        base.include(goRowSelect);
        // Row selection excludes editing. The two flags go before the tests below, so neither the
        // base options nor the stored set ever gets them together with dgRowSelect.
        options = options - TKIVDBGridOptions {dgEditing, dgAlwaysShowEditor};
    }
    if (options.contains(dgEditing))
        base.include(goEditing);
    if (options.contains(dgAlwaysShowEditor))
        base.include(goAlwaysShowEditor);
    SetBaseOptions(base);
    const TKIVDBGridOptions old = m_options;
    // Runs while m_options still holds the old set, so ClearSelection sees a grid that has
    // dgMultiSelect.
    if (old.contains(dgMultiSelect) && !options.contains(dgMultiSelect))
        ClearSelection();
    m_options = options;
    // The exclusive or leaves just the options that changed; the mask then passes over those, such
    // as dgTabs, that need no new layout.
    if (((old.bits() ^ options.bits()) & kLayoutOptionsMask) != 0)
        LayoutChanged();
}

void TKIVCustomGrid::SetBaseOptions(TGridOptions options)
{
    TSimpleGrid::SetOptions(options);
}

// Each level takes one update lock, but the vectors' BeginUpdate is called for the first level
// only. ApplyLayout and EndLayout mirror this, so the calls must stay paired.
void TKIVCustomGrid::BeginLayout()
{
    LockUpdate();
    if (m_layoutCount == 0 && Vectors())
        Vectors()->BeginUpdate();
    ++m_layoutCount;
}

// Closes one level and rebuilds only at the outermost. After two BeginLayout calls the first
// ApplyLayout takes the count from 2 to 1 without a rebuild, and the second finds 1, calls
// BuildVectors and ends at 0. Without an open level it does nothing, so it cannot release a lock
// that someone else holds.
void TKIVCustomGrid::ApplyLayout()
{
    if (m_layoutCount == 0)
        return;
    // Whatever BuildVectors does, the bracket closes: a failed rebuild must not lock the grid.
    struct Close
    {
        TKIVCustomGrid *grid;
        bool outermost;
        ~Close()
        {
            if (outermost && grid->Vectors())
                grid->Vectors()->EndUpdate();
            --grid->m_layoutCount;
            grid->UnlockUpdate();
        }
    } close {this, m_layoutCount == 1};
    // The level and its lock are still held here, so a LayoutChanged raised during the rebuild
    // cannot start another one.
    if (close.outermost)
        BuildVectors();
}

void TKIVCustomGrid::EndLayout()
{
    if (m_layoutCount == 0)
        return;
    if (m_layoutCount == 1 && Vectors())
        Vectors()->EndUpdate();
    --m_layoutCount;
    UnlockUpdate();
}

// On true the caller owns one level and must close it with ApplyLayout or EndLayout; on false
// nothing was opened.
bool TKIVCustomGrid::TryBeginLayout()
{
    if (m_updateLock != 0 || m_layoutCount != 0)
        return false;
    BeginLayout();
    return true;
}

void TKIVCustomGrid::LayoutChanged()
{
    // Live sizing or moving of lines changes the geometry only; the vectors stay.
    const TGridState state = GridState();
    const bool userGesture = state == gsColSizing || state == gsRowSizing || state == gsColMoving
        || state == gsRowMoving;
    if (!userGesture && TryBeginLayout())
        ApplyLayout();
    // The lock keeps a LayoutChanged that comes back from the base grid's handling from rebuilding
    // the vectors again.
    const UpdateLockScope lock(this);
    TSimpleGrid::LayoutChanged();
}

// With nothing open or locked the message does a full rebuild. Otherwise it closes one open level
// without rebuilding, and with only a lock held EndLayout finds a count of 0 and returns.
void TKIVCustomGrid::LayoutMessage(TMessage &)
{
    if (TryBeginLayout())
        ApplyLayout();
    else
        EndLayout();
}

void TKIVCustomGrid::LockUpdate()
{
    // The counter is one byte: it stops at 255, and at 0 in UnlockUpdate, because wrapping round
    // would turn a locked grid into an unlocked one or the reverse.
    if (m_updateLock < 255)
        ++m_updateLock;
}

void TKIVCustomGrid::UnlockUpdate()
{
    if (m_updateLock > 0)
        --m_updateLock;
}

bool TKIVCustomGrid::CellCursorVisible()
{
    return m_updateLock == 0;
}

// Copies the content into the grid's own vectors; the grid does not take over the object passed
// in.
void TKIVCustomGrid::SetVectors(TTextVectors *vectors)
{
    if (Vectors() && vectors)
        Vectors()->Assign(vectors);
}

void TKIVCustomGrid::RepaintGrid()
{
    InvalidateGrid();
}

void TKIVCustomGrid::KeyLocate(Word) { }

void TKIVCustomGrid::PostEdits() { }

void TKIVCustomGrid::CancelEdits() { }

// TKIVBookmarkList

TKIVBookmarkList::TKIVBookmarkList(TKIVCustomGrid *grid)
    : m_grid(grid)
{ }

TKIVBookmarkList::~TKIVBookmarkList() = default;

void TKIVBookmarkList::runDestruction()
{
    // Clearing a list that is not empty repaints the grid, so the grid must still exist at this
    // point.
    ClearBookmarks();
    TObject::runDestruction();
}

void TKIVBookmarkList::EnableControls() { }

void TKIVBookmarkList::UpdateCursorPos() { }

void TKIVBookmarkList::DisableControls() { }

void TKIVBookmarkList::CheckBrowseMode() { }

// The base answers an empty bookmark while the link is active, which SetCurrentRowSelected takes
// as no record to select.
QString TKIVBookmarkList::CurrentBookmark()
{
    if (!m_linkActive)
        RaiseGridError(QString::fromUtf16(controlsmsg::kNoBookmark));
    return {};
}

void TKIVBookmarkList::ResetCache()
{
    m_cacheBookmark.clear();
    m_cacheIndex = -1;
}

// An index of -1 marks the cache as empty. A bookmark that was not found is cached as well, with
// its insertion place, so true here means only that the answer is known; m_cacheFound holds the
// answer.
bool TKIVBookmarkList::cachedFind(const QString &bookmark, int &index) const
{
    if (m_cacheIndex >= 0 && bookmark == m_cacheBookmark) {
        index = m_cacheIndex;
        return true;
    }
    return false;
}

// Binary search that leaves the insertion place in index on a miss. In the list A, C, E the
// bookmark D compares with C, then E, and ends at 2, between them; C is found at 1; F goes
// straight to 3.
bool TKIVBookmarkList::search(const QString &bookmark, int &index)
{
    bool found = false;
    int low = 0;
    int high = int(m_list.size()) - 1;
    // Records are mostly selected in order: a bookmark after the last one is placed with one
    // comparison, where the search would end anyway.
    if (high >= 0 && CompareBookmarks(m_list[high], bookmark) < 0)
        low = high + 1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const int c = CompareBookmarks(m_list[mid], bookmark);
        if (c < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
            if (c == 0) {
                found = true;
                // With high already at mid - 1 this ends the loop and makes low the position of
                // the match.
                low = mid;
            }
        }
    }
    index = low;
    return found;
}

void TKIVBookmarkList::remember(const QString &bookmark, int index, bool found)
{
    m_cacheBookmark = bookmark;
    m_cacheIndex = index;
    m_cacheFound = found;
}

bool TKIVBookmarkList::FindBookmark(const QString &bookmark, int &index)
{
    if (cachedFind(bookmark, index))
        return m_cacheFound;
    const bool found = search(bookmark, index);
    remember(bookmark, index, found);
    return found;
}

int TKIVBookmarkList::IndexOfBookmark(const QString &bookmark)
{
    int index = -1;
    return FindBookmark(bookmark, index) ? index : -1;
}

bool TKIVBookmarkList::CurrentRowSelected()
{
    int index = -1;
    return FindBookmark(CurrentBookmark(), index);
}

// Raises through CurrentBookmark while the link is inactive. The index found serves both ways: as
// the insertion place that keeps the list sorted, or as the position to remove.
void TKIVBookmarkList::SetCurrentRowSelected(bool selected)
{
    const QString bookmark = CurrentBookmark();
    if (bookmark.isEmpty())
        return;
    int index = -1;
    // A change clears the cache at once, so only an unchanged list keeps what was found.
    const bool found = cachedFind(bookmark, index) ? m_cacheFound : search(bookmark, index);
    if (found == selected) {
        remember(bookmark, index, found);
        return;
    }
    if (selected)
        m_list.insert(index, bookmark);
    else
        m_list.removeAt(index);
    ResetCache();
    if (m_grid)
        m_grid->InvalidateCurrentVecLine();
}

bool TKIVBookmarkList::ClearBookmarks()
{
    if (m_list.isEmpty())
        return false;
    m_list.clear();
    ResetCache();
    if (m_grid)
        m_grid->RepaintGrid();
    return true;
}

// The selection goes even when the state stays the same, since bookmarks are not carried over from
// one link state to the next.
void TKIVBookmarkList::SetLinkActive(bool active)
{
    ClearBookmarks();
    m_linkActive = active;
}

QString TKIVBookmarkList::BookmarkItem(int index) const
{
    return index >= 0 && index < m_list.size() ? m_list[index] : QString();
}

// Does not check the index; callers pass positions from their own loops over the list.
void TKIVBookmarkList::removeAt(int index)
{
    m_list.removeAt(index);
    ResetCache();
}

void TKIVBookmarkList::DeleteSelected()
{
    DisableControls();
    struct Enable
    {
        TKIVBookmarkList *list;
        // Runs on an exception from DeleteAtBookmark too, so the controls do not stay disabled.
        ~Enable() { list->EnableControls(); }
    } enable {this};
    // Goes from the end so that a removal does not shift the positions still to come. A bookmark
    // leaves the list only after its record was deleted, so a failed deletion keeps it and those
    // before it selected.
    for (int index = int(m_list.size()) - 1; index >= 0; --index) {
        DeleteAtBookmark(m_list[index]);
        removeAt(index);
    }
}

bool TKIVBookmarkList::FollowOrder()
{
    const qsizetype before = m_list.size();
    // Invalid bookmarks go first, so that the comparisons below meet only valid ones.
    m_list.removeIf([this](const QString &bookmark) { return !BookmarkValid(bookmark); });
    const auto less
        = [this](const QString &a, const QString &b) { return CompareBookmarks(a, b) < 0; };
    // The binary search needs the list in the data set's present order; a sort left it in the
    // old one, so that selected rows read as unselected while deletion still took them.
    const bool ordered = std::is_sorted(m_list.begin(), m_list.end(), less);
    if (!ordered)
        std::sort(m_list.begin(), m_list.end(), less);
    // The size shows whether bookmarks were dropped, the order whether a sort was needed. The grid
    // is not repainted here; the caller learns of the change from the result.
    if (ordered && m_list.size() == before)
        return false;
    ResetCache();
    return true;
}

bool TKIVBookmarkList::RefreshBookmarks()
{
    CheckBrowseMode();
    bool removed = false;
    for (int index = int(m_list.size()) - 1; index >= 0; --index) {
        if (!BookmarkValid(m_list[index])) {
            removeAt(index);
            removed = true;
        }
    }
    UpdateCursorPos();
    // One repaint after the loop covers all the removals.
    if (removed && m_grid)
        m_grid->RepaintGrid();
    return removed;
}

} // namespace kiv
