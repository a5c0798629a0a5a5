/*
 * Implements a data grid's columns, their titles and the list of selected records. Caption and
 * width stay unassigned until set, and meanwhile their getters work out a default from the field,
 * its name or the grid. Column setters report through Changed; the collection's Update and Notify
 * then inform the grid and maintain m_automatic, which tells columns made for the fields from the
 * grid's own. m_building holds these reactions back while automatic columns are being removed. The
 * bookmark list is kept sorted, so that a binary search finds a record, and a change to it
 * repaints the grid.
 */
#include "platform/db/tdatalink.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/grids/tdbgrid.h"

#include <algorithm>

namespace kiv {

namespace {

// Raises a flag for the length of a block and lowers it on the way out, also when an exception
// leaves the block. The destructor writes false rather than the earlier value, so scopes on the
// same flag must not be nested: the inner one would lower it too early.
class BuildingScope
{
public:
    explicit BuildingScope(bool &flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~BuildingScope() { m_flag = false; }
    BuildingScope(const BuildingScope &) = delete;
    BuildingScope &operator=(const BuildingScope &) = delete;

private:
    bool &m_flag;
};

} // namespace

// Titles

void TColumnTitle::describe(ClassBuilder<TColumnTitle> &c)
{
    c.prop(QStringLiteral("Caption"), &TColumnTitle::Caption, &TColumnTitle::SetCaption)
        .stored(&TColumnTitle::CaptionStored);
}

QString TColumnTitle::Caption() const
{
    // The default is looked up at each call, so an unassigned caption follows the column's field
    // or field name without being told of a change.
    return m_captionAssigned ? m_caption : m_column->DefaultCaption();
}

void TColumnTitle::SetCaption(const QString &caption)
{
    // Both tests are needed: setting a text equal to the default, or an empty one, still has to
    // mark the caption as assigned.
    if (m_captionAssigned && m_caption == caption)
        return;
    m_caption = caption;
    m_captionAssigned = true;
    m_column->Changed(false);
}

void TColumnTitle::Assign(TPersistent *source)
{
    if (!source || !source->InheritsFrom(TColumnTitle::classInfo())) {
        TPersistent::Assign(source);
        return;
    }
    const auto *title = static_cast<const TColumnTitle *>(source);
    m_caption = title->m_caption;
    // The flag travels with the text, so a title that showed its default goes on showing the
    // default of its new column, not a frozen copy of the old one.
    m_captionAssigned = title->m_captionAssigned;
    m_column->Changed(false);
}

TPersistent *TColumnTitle::GetOwner() const
{
    return m_column;
}

// Columns

void TColumn::describe(ClassBuilder<TColumn> &c)
{
    c.prop(QStringLiteral("FieldName"), &TColumn::FieldName, &TColumn::SetFieldName);
    c.prop(QStringLiteral("ReadOnly"), &TColumn::ReadOnly, &TColumn::SetReadOnly)
        .defaultValue(false);
    c.prop(QStringLiteral("Title"), &TColumn::Title, &TColumn::SetTitle);
    c.prop(QStringLiteral("Visible"), &TColumn::Visible, &TColumn::SetVisible).defaultValue(true);
    c.prop(QStringLiteral("Width"), &TColumn::Width, &TColumn::SetWidth)
        .stored(&TColumn::WidthStored);
}

TColumn::TColumn(TCollection *collection)
    : TCollectionItem(collection)
    , m_title(TColumnTitle::Create(this))
{ }

TColumn::~TColumn()
{
    m_title->Free();
}

TDBGrid *TColumn::Grid() const
{
    // The cast gives null both for a column without a collection and for one in another kind of
    // collection, so callers have to expect a null grid.
    auto *columns = dynamic_cast<TDBGridColumns *>(Collection());
    return columns ? columns->Grid() : nullptr;
}

void TColumn::SetFieldName(const QString &name)
{
    if (m_fieldName == name)
        return;
    m_fieldName = name;
    // The field belongs to the old name. It is dropped before Changed, so that nothing reacting to
    // the change reads it; until a field is set again, DefaultCaption answers the new name.
    m_field = nullptr;
    Changed(true);
}

void TColumn::SetTitle(TColumnTitle *title)
{
    // Copies the contents; the column keeps the title object it created and frees in its
    // destructor.
    m_title->Assign(title);
}

int TColumn::Width() const
{
    if (m_widthAssigned)
        return m_width;
    const TDBGrid *grid = Grid();
    return grid ? grid->defaultWidthOf(this) : 64;
}

void TColumn::SetWidth(int width)
{
    if (m_widthAssigned && m_width == width)
        return;
    // Negative widths become 0: SetWidth(-5) stores 0 and marks the width as assigned, after which
    // Width() no longer asks the grid.
    m_width = std::max(0, width);
    m_widthAssigned = true;
    Changed(true);
}

void TColumn::SetVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    Changed(true);
}

void TColumn::SetReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    Changed(false);
}

QString TColumn::DefaultCaption() const
{
    return m_field ? m_field->DisplayLabel() : m_fieldName;
}

QString TColumn::GetDisplayName() const
{
    return m_fieldName.isEmpty() ? TCollectionItem::GetDisplayName() : m_fieldName;
}

void TColumn::Assign(TPersistent *source)
{
    if (!source || !source->InheritsFrom(TColumn::classInfo())) {
        TCollectionItem::Assign(source);
        return;
    }
    const auto *column = static_cast<const TColumn *>(source);
    m_fieldName = column->m_fieldName;
    // The source's field is not taken over, since that column may belong to a grid on another data
    // set. The name alone is copied.
    m_field = nullptr;
    // The title reports a change of its own here, before the width and the flags below are copied;
    // the Changed(true) at the end covers those.
    m_title->Assign(column->m_title);
    m_width = column->m_width;
    m_widthAssigned = column->m_widthAssigned;
    m_visible = column->m_visible;
    m_readOnly = column->m_readOnly;
    Changed(true);
}

TDBGridColumns::TDBGridColumns(TDBGrid *grid)
    : TOwnedCollection(grid, TColumn::classInfo())
    , m_grid(grid)
{ }

void TDBGridColumns::RestoreDefaults()
{
    // No column is deleted here. The flag has to be set before the grid lays itself out, so that
    // the layout already sees the columns as automatic.
    m_automatic = true;
    m_grid->layoutChanged();
}

void TDBGridColumns::Update(TCollectionItem *)
{
    if (m_building)
        return;
    // The first column of the grid's own replaces those it made for the fields.
    if (!m_automatic) {
        // Without the scope, removing the automatic columns would run into Notify, which turns
        // m_automatic back on once the count is down to 1.
        BuildingScope building(m_building);
        // Runs from the last index down, because a deletion shifts the columns behind it.
        for (int i = Count() - 1; i >= 0; --i) {
            if (Items(i)->m_automaticColumn)
                Delete(i);
        }
    }
    m_grid->columnsChanged();
}

void TDBGridColumns::Notify(TCollectionItem *item, TCollectionNotification action)
{
    TOwnedCollection::Notify(item, action);
    // Done before the m_building test, so that columns removed during a rebuild leave m_shown as
    // well and no pointer to them stays behind. The item is merely compared by address.
    if (action != cnAdded)
        std::erase(m_grid->m_shown, static_cast<TColumn *>(item));
    // A column the grid did not make itself: the columns are the grid's own from now on. All
    // of them gone, the fields rule again.
    if (m_building)
        return;
    if (action == cnAdded)
        m_automatic = false;
    else if (Count() <= 1)
        m_automatic = true;
}

// Selected records

TDataSet *TBookmarkList::dataSet() const
{
    return m_grid->activeDataSet();
}

// Binary search over the sorted bookmarks. On a miss, index receives the place where the bookmark
// would have to be inserted. With three entries and a bookmark between the first two, mid 1 lies
// after it (high = 0), mid 0 before it (low = 1), and index becomes 1. An empty list gives 0.
bool TBookmarkList::Find(const TBookmark &bookmark, int &index) const
{
    TDataSet *data = dataSet();
    int low = 0;
    int high = Count() - 1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const TBookmark &at = m_items[std::size_t(mid)];
        const int order = data ? data->CompareBookmarks(at, bookmark) : at.compare(bookmark);
        if (order == 0) {
            index = mid;
            return true;
        }
        if (order < 0)
            low = mid + 1;
        else
            high = mid - 1;
    }
    index = low;
    return false;
}

int TBookmarkList::IndexOf(const TBookmark &bookmark) const
{
    int index = -1;
    // After a miss index holds an insertion place, not -1, so the result of Find decides.
    return Find(bookmark, index) ? index : -1;
}

bool TBookmarkList::CurrentRowSelected() const
{
    TDataSet *data = dataSet();
    if (!data || data->IsEmpty())
        return false;
    return IndexOf(data->GetBookmark()) >= 0;
}

void TBookmarkList::SetCurrentRowSelected(bool selected)
{
    TDataSet *data = dataSet();
    if (!data || data->IsEmpty())
        return;
    const TBookmark current = data->GetBookmark();
    int index = 0;
    const bool found = Find(current, index);
    // Leaves when the record is already in the wanted state, which also keeps a bookmark from
    // being entered twice. Past this point index is either the entry to erase or the place that
    // keeps the order Find relies on.
    if (found == selected)
        return;
    if (selected)
        m_items.insert(m_items.begin() + index, current);
    else
        m_items.erase(m_items.begin() + index);
    changed();
}

// Drops the bookmarks of records that are gone; true when one was dropped.
bool TBookmarkList::Refresh()
{
    TDataSet *data = dataSet();
    // Without a data set, all bookmarks count as gone. remove_if keeps the order of those that
    // stay, so the list remains sorted.
    const auto gone = std::remove_if(m_items.begin(), m_items.end(),
        [data](const TBookmark &bookmark) { return !data || !data->BookmarkValid(bookmark); });
    // Has to be worked out before the erase, which invalidates the iterator.
    const bool dropped = gone != m_items.end();
    m_items.erase(gone, m_items.end());
    if (dropped)
        changed();
    return dropped;
}

void TBookmarkList::Clear()
{
    if (m_items.empty())
        return;
    m_items.clear();
    changed();
}

// Deletes the selected records from the data set. Records whose bookmark is no longer valid are
// skipped. The loop's iterators point into m_items, so the list must not change until it ends.
void TBookmarkList::Delete()
{
    TDataSet *data = dataSet();
    if (!data)
        return;
    data->DisableControls();
    try {
        // From the last, so that the earlier bookmarks stay valid whatever the data set does.
        for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
            if (!data->BookmarkValid(*it))
                continue;
            data->GotoBookmark(*it);
            data->Delete();
        }
    } catch (...) {
        // Controls are enabled again on both ways out, to match DisableControls. After a failure,
        // Refresh drops the bookmarks of records already deleted and keeps the rest selected.
        data->EnableControls();
        Refresh();
        throw;
    }
    data->EnableControls();
    m_items.clear();
    changed();
}

void TBookmarkList::changed()
{
    m_grid->Invalidate();
}

} // namespace kiv
