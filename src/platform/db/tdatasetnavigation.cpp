// TDataSet: the cursor, bookmarks, Locate and Lookup, filtering and the local sort.
#include "platform/db/dbmessages.h"
#include "platform/db/filterexpression.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/db/tfields.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace kiv {

namespace {

// Marks, in the table positionOf builds, a store row that has no place in m_order.
constexpr std::uint32_t kNoPosition = 0xFFFFFFFFu;

// One key of Locate or Lookup, converted once to the column's kind so that the scan compares
// store values directly.
class KeyMatcher
{
public:
    // A null or empty key sets m_null and skips the conversion. Otherwise the member for the
    // column's kind is filled, and matches() picks it by the same m_kind, so a new kind needs a
    // branch in both switches.
    KeyMatcher(const TField *field, const Variant &value, TLocateOptions options)
        : m_field(field)
        , m_column(field->storeColumn())
        , m_kind(field->storeKind())
        , m_null(value.isNull() || value.isEmpty())
        , m_partial(options.contains(loPartialKey))
        , m_case(options.contains(loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive)
        , m_value(value)
    {
        if (m_null)
            return;
        switch (m_kind) {
        case TStoreKind::Text:
            m_text = value.toString();
            break;
        case TStoreKind::Bool:
            m_bool = value.toBool();
            break;
        case TStoreKind::Int16:
        case TStoreKind::UInt16:
        case TStoreKind::Int32:
        case TStoreKind::Int64:
        case TStoreKind::Double:
            // An ordinal key stays a 64-bit integer, so large values compare exactly with integer
            // columns; the double copy serves a Double column.
            if (VarIsOrdinal(value)) {
                m_int = value.toInt64();
                m_double = double(m_int);
                m_integral = true;
            } else {
                m_double = value.toDouble();
                // A key of 3.0 becomes the integer 3, while 2.5 leaves m_integral false and so
                // matches no row of an integer column. The 9.0e18 bound keeps the cast within the
                // range of int64.
                m_integral = std::trunc(m_double) == m_double && std::abs(m_double) < 9.0e18;
                m_int = m_integral ? std::int64_t(m_double) : 0;
            }
            break;
        case TStoreKind::Currency:
            m_currency = value.toCurrency();
            break;
        case TStoreKind::DateTime:
            m_double = value.toDateTime();
            break;
        case TStoreKind::Bytes:
            m_bytes = value.isArray() ? VarArrayToBytes(value) : value.toString().toLatin1();
            break;
        case TStoreKind::Variant:
            break;
        }
    }

    // Store columns compare raw; calculated fields through the field's value.
    bool onStore() const
    {
        return m_field->FieldKind() == fkData || m_field->FieldKind() == fkInternalCalc;
    }

    bool matches(const TRowView &row) const
    {
        // A null in the row matches a null key and nothing else; the next test covers the reverse
        // case, so the typed comparisons below see two real values.
        if (row.isNull(m_column))
            return m_null;
        if (m_null)
            return false;
        switch (m_kind) {
        case TStoreKind::Text:
            return matchesText(row.text(m_column));
        case TStoreKind::Bool:
            return row.boolean(m_column) == m_bool;
        case TStoreKind::Int16:
        case TStoreKind::UInt16:
        case TStoreKind::Int32:
        case TStoreKind::Int64:
            return m_integral && row.asInt64(m_column) == m_int;
        case TStoreKind::Double:
            return row.float64(m_column) == m_double;
        case TStoreKind::Currency:
            return row.currency(m_column) == m_currency;
        case TStoreKind::DateTime:
            return row.dateTime(m_column) == m_double;
        case TStoreKind::Bytes:
            return row.bytes(m_column) == QByteArrayView(m_bytes);
        case TStoreKind::Variant:
            return sameValue(row.variant(m_column));
        }
        return false;
    }

    // The counterpart of matches() for a scan through field values, with the same rules for null.
    // Apart from text, it compares with the original m_value and not with the converted members.
    bool matchesValue(const Variant &value) const
    {
        if (value.isNull() || value.isEmpty())
            return m_null;
        if (m_null)
            return false;
        if (m_kind == TStoreKind::Text)
            return matchesText(value.toString());
        return sameValue(value);
    }

private:
    // m_wideText is mutable because this const method hands it to view() as working space.
    bool matchesText(const TStoredText &text) const { return matchesText(text.view(m_wideText)); }
    bool matchesText(QStringView text) const
    {
        // With loPartialKey the key "Smi" finds "Smith"; without it the whole text must be equal.
        // The case option applies to both forms.
        return m_partial ? text.startsWith(m_text, m_case) : text.compare(m_text, m_case) == 0;
    }
    bool sameValue(const Variant &value) const
    {
        return VarCompareValue(value, m_value) == vrEqual;
    }

    const TField *m_field;
    int m_column;
    TStoreKind m_kind;
    bool m_null;
    bool m_partial;
    Qt::CaseSensitivity m_case;
    mutable QString m_wideText;
    Variant m_value;
    QString m_text;
    QByteArray m_bytes;
    bool m_bool = false;
    bool m_integral = false;
    std::int64_t m_int = 0;
    double m_double = 0;
    Currency m_currency;
};

} // namespace

// The cursor ------------------------------------------------------------------------------------

void TDataSet::UpdateCursorPos()
{
    // Puts the reading row back on the cursor, for instance after SetActiveRecord has moved it
    // elsewhere.
    m_read.setRow(cursorRow());
    m_readPosition = m_cursor;
}

void TDataSet::Resync()
{
    UpdateCursorPos();
    // The change drops every calculated row: the current one is calculated after it, once.
    DataEvent(deDataSetChange, 0);
    if (hasCalcFields())
        calcRecord(cursorRow());
}

// Gives the position of the row being read, which may differ from the cursor. A negative
// m_readPosition means the position is not known, and it is then looked up from the row.
int TDataSet::ActiveRecord() const
{
    if (m_read.row() == cursorRow())
        return m_cursor;
    return m_readPosition >= 0 ? m_readPosition : positionOf(m_read.row());
}

// Moves the reading row alone: m_cursor, the end flags and the scroll events are untouched. A
// position outside m_order is ignored.
void TDataSet::SetActiveRecord(int position)
{
    if (position < 0 || std::size_t(position) >= m_order.size())
        return;
    m_read.setRow(m_order[std::size_t(position)]);
    m_readPosition = position;
}

void TDataSet::First()
{
    CheckBrowseMode();
    DoBeforeScroll();
    // An empty set gets cursor -1 and both end flags true; otherwise the start flag alone is set
    // here.
    setCursor(m_order.empty() ? -1 : 0);
    m_bof = true;
    m_eof = m_order.empty();
    DataEvent(deDataSetChange, 0);
    if (hasCalcFields())
        calcRecord(cursorRow());
    DoAfterScroll();
}

void TDataSet::Last()
{
    CheckBrowseMode();
    DoBeforeScroll();
    // With no rows this yields -1, the same cursor First() uses for an empty set.
    setCursor(int(m_order.size()) - 1);
    m_eof = true;
    m_bof = m_order.empty();
    DataEvent(deDataSetChange, 0);
    if (hasCalcFields())
        calcRecord(cursorRow());
    DoAfterScroll();
}

void TDataSet::nextByMoveBy()
{
    MoveBy(1);
}

// The position must be a valid index into m_order, as it is not checked here. m_cursor and
// m_readPosition are left for the caller to keep in step.
void TDataSet::stepToRow(int position)
{
    m_read.setRow(m_order[std::size_t(position)]);
    prefetchAhead(m_order.data(), m_order.size(), std::size_t(position));
}

int TDataSet::moveAndNotify(int distance)
{
    CheckBrowseMode();
    DoBeforeScroll();
    int moved = 0;
    // A refused step returns 0 after DoBeforeScroll has run, with no scroll event and no
    // DoAfterScroll.
    if (!stepCursor(distance, moved))
        return 0;
    // A step sends deDataSetScroll, not deDataSetChange, so the row is calculated before the
    // event; the jumps calculate it after theirs.
    calcCurrent();
    DataEvent(deDataSetScroll, moved);
    DoAfterScroll();
    return moved;
}

// Counts from 1, so a cursor of -1 gives 0.
int TDataSet::RecNo() const
{
    return m_cursor + 1;
}

void TDataSet::SetRecNo(int recNo)
{
    CheckBrowseMode();
    // With five rows, 9 becomes position 4 and 0 becomes position 0. The inner max keeps the upper
    // bound at 1 for an empty set, since std::clamp needs its bounds in order.
    const int position = std::clamp(recNo, 1, std::max(1, int(m_order.size()))) - 1;
    if (position == m_cursor || m_order.empty())
        return;
    moveToPosition(position);
}

// The shared jump of SetRecNo, GotoBookmark, Locate and the Find methods, which check the position
// first. Both end flags are cleared even when it lands on the first or last row.
void TDataSet::moveToPosition(int position)
{
    DoBeforeScroll();
    setCursor(position);
    m_bof = false;
    m_eof = false;
    DataEvent(deDataSetChange, 0);
    if (hasCalcFields())
        calcRecord(cursorRow());
    DoAfterScroll();
}

int TDataSet::RecordCount() const
{
    CheckActive();
    // Rows hidden by the filter are not in m_order and so not counted; the row of a pending insert
    // is in it and is taken off.
    return int(m_order.size()) - (m_pendingInsert ? 1 : 0);
}

// A closed dataset counts as empty, while one in dsInsert does not, even with no rows.
bool TDataSet::IsEmpty() const
{
    return !Active() || (m_order.empty() && m_state != dsInsert);
}

// Visible rows ----------------------------------------------------------------------------------

bool TDataSet::HasRecordCondition() const
{
    // Filter text made of blanks alone is no condition, which lets buildOrder avoid testing rows
    // one by one.
    return m_filtered && (!m_filterText.trimmed().isEmpty() || OnFilterRecord.isAssigned());
}

// Judges the row the fields currently read, so callers put a StateGuard on it first. The
// expression decides first; the event is called for rows it accepted and can still turn them down.
bool TDataSet::AcceptRecord()
{
    if (!m_filtered)
        return true;
    bool accept = true;
    if (TFilterExpression *filter = filterExpression())
        accept = filter->evaluate(this, m_filterOptions);
    if (accept && OnFilterRecord)
        OnFilterRecord(this, accept);
    return accept;
}

bool TDataSet::rowAccepted(RowId row)
{
    StateGuard guard(this, dsFilter, row);
    return AcceptRecord();
}

// Rebuilds the visible rows but leaves m_cursor alone. Positions may have shifted, so the callers
// here set the cursor afterwards, either by finding the old row again or through First().
void TDataSet::buildOrder()
{
    // A loader's own numbering is used once: the flag is cleared on the next line, and the order
    // is kept only if its size equals the store's row count.
    const bool loaded = m_orderLoaded && m_order.size() == m_store.rowCount();
    m_orderLoaded = false;
    const bool condition = HasRecordCondition();
    if (!condition && !m_store.hasDeletedRows()) {
        // Every row, without reading a million of them (numbered while they came, when a loader
        // appended them all).
        if (!loaded) {
            m_order.resize(m_store.rowCount());
            std::iota(m_order.begin(), m_order.end(), RowId(0));
        }
    } else {
        m_order.clear();
        m_order.reserve(m_store.rowCount());
        for (RowId row = 0; row < m_store.rowCount(); ++row) {
            // The deleted test comes first, so neither the filter nor its event is run on a
            // deleted row.
            if (!m_store.isDeleted(row) && (!condition || rowAccepted(row)))
                m_order.push_back(row);
        }
    }
    sortOrder();
    // Needed as well as the call in sortOrder, which returns early when no index fields are set.
    invalidatePositions();
}

// The keys come out in the order of the names, each one ascending.
std::vector<TDataSet::TIndexKey> TDataSet::indexKeys(const QString &names) const
{
    std::vector<TField *> fields;
    GetFieldList(fields, names);
    std::vector<TIndexKey> keys;
    for (TField *field : fields)
        keys.push_back({field, false});
    return keys;
}

void TDataSet::sortOrder()
{
    if (m_indexFieldNames.trimmed().isEmpty())
        return;
    struct Key
    {
        int column;
        std::uint32_t offset;
        TStoreKind kind;
        bool descending;
    };
    std::vector<Key> keys;
    for (const TIndexKey &index : indexKeys(m_indexFieldNames)) {
        const TField *field = index.field;
        // Sorting reads the store's columns directly, so a field of another kind is refused. The
        // error is raised before the sort moves anything, but after buildOrder has refilled
        // m_order.
        if (field->FieldKind() != fkData && field->FieldKind() != fkInternalCalc)
            DatabaseError(DbMessage::IndexField, {field->FieldName()}, this);
        keys.push_back({field->storeColumn(), m_store.layout().offset(field->storeColumn()),
            field->storeKind(), index.descending});
    }
    // Each key compared at its offset by its kind; the generic comparison only for the kinds
    // that need it.
    const auto order = [](const TRowView &a, const TRowView &b, const Key &key) {
        // Nulls come before values, and two nulls are equal. A descending key reverses the result,
        // so its nulls come last.
        const bool nullA = a.isNull(key.column);
        const bool nullB = b.isNull(key.column);
        if (nullA || nullB)
            return nullA == nullB ? 0 : (nullA ? -1 : 1);
        const auto threeWay = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
        switch (key.kind) {
        case TStoreKind::Int32:
            return threeWay(
                a.valueAt<std::int32_t>(key.offset), b.valueAt<std::int32_t>(key.offset));
        // Currency is compared as the 64-bit integer it is stored as, without conversion.
        case TStoreKind::Int64:
        case TStoreKind::Currency:
            return threeWay(
                a.valueAt<std::int64_t>(key.offset), b.valueAt<std::int64_t>(key.offset));
        case TStoreKind::Double:
        case TStoreKind::DateTime:
            return threeWay(a.valueAt<double>(key.offset), b.valueAt<double>(key.offset));
        case TStoreKind::Text:
            return compareTextNoCase(a.textAt(key.offset), b.textAt(key.offset));
        default:
            return TRowView::compare(a, b, key.column);
        }
    };
    // The first key that differs decides. For rows (1,5) and (1,3) on two ascending keys, the
    // first gives 0 and the second puts (1,3) ahead. Rows equal on all keys return false, as the
    // algorithm requires, and keep their previous order.
    std::stable_sort(m_order.begin(), m_order.end(), [&](RowId a, RowId b) {
        const TRowView rowA = m_store.view(a);
        const TRowView rowB = m_store.view(b);
        for (const Key &key : keys) {
            const int result = order(rowA, rowB, key);
            if (result != 0)
                return key.descending ? result > 0 : result < 0;
        }
        return false;
    });
    invalidatePositions();
}

// Inverts m_order on the first call after an invalidation; later calls are a plain index. With
// five store rows and an order of [4, 1], row 4 gives 0, row 1 gives 1 and the others -1. Code
// that changes m_order must invalidate the table, or stale positions are returned.
int TDataSet::positionOf(RowId row) const
{
    if (row == TRecordStore::kNoRow)
        return -1;
    if (!m_positionsValid) {
        m_positions.assign(m_store.rowCount(), kNoPosition);
        for (std::size_t i = 0; i < m_order.size(); ++i)
            m_positions[m_order[i]] = std::uint32_t(i);
        m_positionsValid = true;
    }
    // The size test covers a row id beyond the table, which gives -1 like a hidden row.
    return row < m_positions.size() && m_positions[row] != kNoPosition ? int(m_positions[row]) : -1;
}

void TDataSet::refilter(RefilterMode mode)
{
    if (mode == RefilterMode::First) {
        buildOrder();
        First();
        return;
    }
    const RowId current = cursorRow();
    const int oldCursor = m_cursor;
    buildOrder();
    const int position = positionOf(current);
    // If the current row is gone, the cursor keeps its index, limited to the last row: from 7 with
    // five rows left it goes to 4, and with none left to -1.
    setCursor(position >= 0 ? position : std::min(oldCursor, int(m_order.size()) - 1));
    // The end flags stay as they were when the current row is still visible.
    if (m_order.empty())
        m_bof = m_eof = true;
    else if (position < 0)
        m_bof = m_eof = false;
    DataEvent(deDataSetChange, 0);
    if (hasCalcFields())
        calcRecord(cursorRow());
}

std::size_t TDataSet::rowMemoryUsage() const
{
    // Capacity, not size, because it is the allocated memory that is counted.
    return m_store.memoryUsage() + m_order.capacity() * sizeof(RowId)
        + m_positions.capacity() * sizeof(std::uint32_t);
}

// Keeps the cursor by the same rule as refilter, but sends no event and leaves the end flags and
// calculated fields to the caller.
void TDataSet::InternalRefresh()
{
    const RowId current = cursorRow();
    const int oldCursor = m_cursor;
    buildOrder();
    const int position = positionOf(current);
    setCursor(position >= 0 ? position : std::min(oldCursor, int(m_order.size()) - 1));
}

// Parses the text on first use and keeps the result until the text changes. Returns null when the
// text is blank.
TFilterExpression *TDataSet::filterExpression()
{
    if (!m_filter && !m_filterText.trimmed().isEmpty())
        parseFilter(false);
    return m_filter.get();
}

void TDataSet::parseFilter(bool checkOnly)
{
    // Parsed into a local object, so an error leaves m_filter untouched. With checkOnly the result
    // is dropped and just the error matters.
    auto parsed = std::make_unique<TFilterExpression>();
    try {
        parsed->parse(m_filterText, this);
    } catch (const EDatabaseError &e) {
        DatabaseError(e.message(), this);
    }
    if (!checkOnly)
        m_filter = std::move(parsed);
}

void TDataSet::SetFilterText(const QString &text)
{
    if (text == m_filterText)
        return;
    const QString old = m_filterText;
    m_filterText = text;
    m_filter.reset();
    // The new text is not parsed here while the filter is off or the dataset closed, so a syntax
    // error shows up later, when the expression is first needed.
    if (!m_filtered || !Active())
        return;
    try {
        CheckBrowseMode();
        // Parsing before the rows are rebuilt means bad text can be undone by restoring the old
        // string; the old expression is parsed again when next needed.
        filterExpression();
    } catch (...) {
        m_filterText = old;
        m_filter.reset();
        throw;
    }
    buildOrder();
    First();
}

void TDataSet::SetFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    if (!Active()) {
        m_filtered = filtered;
        return;
    }
    CheckBrowseMode();
    // Done before the flag changes, so text that does not parse leaves the dataset unfiltered with
    // its rows as they were.
    if (filtered)
        filterExpression();
    m_filtered = filtered;
    buildOrder();
    First();
}

void TDataSet::SetFilterOptions(TFilterOptions options)
{
    if (options == m_filterOptions)
        return;
    // The options are passed to evaluate() for each row, so the parsed expression stays valid and
    // just the rows are tested again.
    m_filterOptions = options;
    if (m_filtered && Active()) {
        CheckBrowseMode();
        buildOrder();
        First();
    }
}

// Handlers are not compared, so assigning the same one again also rebuilds the rows and returns to
// the first.
void TDataSet::SetOnFilterRecord(const TFilterRecordEvent &handler)
{
    OnFilterRecord = handler;
    if (m_filtered && Active()) {
        CheckBrowseMode();
        buildOrder();
        First();
    }
}

void TDataSet::SetIndexFieldNames(const QString &names)
{
    if (names == m_indexFieldNames)
        return;
    if (!Active()) {
        m_indexFieldNames = names;
        return;
    }
    CheckBrowseMode();
    const QString old = m_indexFieldNames;
    m_indexFieldNames = names;
    const RowId current = cursorRow();
    try {
        buildOrder();
    } catch (...) {
        m_indexFieldNames = old;
        // By the time a bad field name raises, buildOrder has already put m_order back in unsorted
        // order, so restoring the names is not enough and the old sort must be run again.
        buildOrder();
        throw;
    }
    setCursor(positionOf(current));
    // The row now stands somewhere inside the order: an end left from before (a set just opened
    // is at its start) refused the move to the row now before it.
    m_bof = m_eof = m_order.empty();
    DataEvent(deDataSetChange, 0);
    if (hasCalcFields())
        calcRecord(cursorRow());
}

// Bookmarks -------------------------------------------------------------------------------------

TBookmark TDataSet::ActiveBookmark() const
{
    const RowId row = m_read.row();
    // When the reading row has been moved off the cursor, the bookmark is for that row, not the
    // cursor's.
    if (!Active() || row == TRecordStore::kNoRow || row == cursorRow())
        return GetBookmark();
    return bookmarkOf(row);
}

TBookmark TDataSet::GetBookmark() const
{
    const RowId row = cursorRow();
    if (!Active() || row == TRecordStore::kNoRow)
        return {};
    return bookmarkOf(row);
}

// The row and the store's generation; none for the row of an insert not yet posted.
TBookmark TDataSet::bookmarkOf(RowId row) const
{
    if (m_pendingInsert && row == m_read.editRow())
        return {};
    // Four bytes of row id followed by four of generation, in the machine's byte order. The two
    // copies fill all eight bytes, so the buffer needs no clearing.
    TBookmark bookmark(8, Qt::Uninitialized);
    const std::uint32_t generation = m_store.generation();
    std::memcpy(bookmark.data(), &row, 4);
    std::memcpy(bookmark.data() + 4, &generation, 4);
    return bookmark;
}

// A bookmark taken under another store generation is refused, since its row id may now mean a
// different row. The row argument can be written even when the result is false, so test the result
// first.
bool TDataSet::decodeBookmark(const TBookmark &bookmark, RowId &row) const
{
    if (!Active() || bookmark.size() != 8)
        return false;
    std::uint32_t generation = 0;
    std::memcpy(&row, bookmark.constData(), 4);
    std::memcpy(&generation, bookmark.constData() + 4, 4);
    return generation == m_store.generation() && row < m_store.rowCount()
        && !m_store.isDeleted(row);
}

bool TDataSet::BookmarkValid(const TBookmark &bookmark) const
{
    RowId row = 0;
    // A row hidden by the filter still decodes but has no position, so its bookmark is not valid
    // for a move.
    return decodeBookmark(bookmark, row) && positionOf(row) >= 0;
}

int TDataSet::CompareBookmarks(const TBookmark &a, const TBookmark &b) const
{
    // An empty bookmark sorts before a filled one, and two empty ones are equal.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() == b.isEmpty() ? 0 : (a.isEmpty() ? -1 : 1);
    RowId rowA = 0;
    RowId rowB = 0;
    const bool validA = decodeBookmark(a, rowA);
    const bool validB = decodeBookmark(b, rowB);
    if (!validA || !validB) {
        // If either cannot be decoded, the raw bytes decide and then the length, so the answer is
        // still consistent, though it says nothing about row order.
        const int order = std::memcmp(a.constData(), b.constData(), std::min(a.size(), b.size()));
        return order < 0 ? -1
                         : (order > 0 ? 1 : (a.size() < b.size() ? -1 : (a.size() > b.size())));
    }
    long long keyA = positionOf(rowA);
    long long keyB = positionOf(rowB);
    // A position and a row id cannot be compared with each other, so if one row is hidden both
    // fall back to row ids: hidden row 3 comes before visible row 9 whatever the sort.
    if (keyA < 0 || keyB < 0) {
        keyA = rowA;
        keyB = rowB;
    }
    return keyA < keyB ? -1 : (keyA > keyB ? 1 : 0);
}

void TDataSet::GotoBookmark(const TBookmark &bookmark)
{
    if (bookmark.isEmpty())
        return;
    CheckBrowseMode();
    RowId row = 0;
    const int position = decodeBookmark(bookmark, row) ? positionOf(row) : -1;
    // Raised before moveToPosition, so a stale or hidden bookmark moves nothing and fires no
    // scroll event.
    if (position < 0)
        DatabaseError(DbMessage::RecordNotFound, {}, this);
    moveToPosition(position);
}

// Locate, Lookup, Find --------------------------------------------------------------------------

int TDataSet::findRecord(const std::vector<TField *> &fields, const std::vector<Variant> &values,
    TLocateOptions options) const
{
    std::vector<KeyMatcher> matchers;
    matchers.reserve(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i)
        matchers.emplace_back(fields[i], values[i], options);
    const bool allOnStore = std::all_of(
        matchers.begin(), matchers.end(), [](const KeyMatcher &m) { return m.onStore(); });
    for (std::size_t position = 0; position < m_order.size(); ++position) {
        const RowId row = m_order[position];
        if (allOnStore) {
            // The row being edited is read from the edit buffer, so the search sees its unposted
            // values.
            const TRowView view = isEditRow(row) ? m_edit.view() : m_store.view(row);
            if (std::all_of(matchers.begin(), matchers.end(),
                    [&](const KeyMatcher &m) { return m.matches(view); }))
                return int(position);
            continue;
        }
        // One calculated key field sends the whole scan this way: each row is made current in turn
        // and the keys are read through the fields, which costs more than comparing store columns.
        StateGuard guard(this, m_state == dsInactive ? dsBrowse : m_state, row);
        bool all = true;
        for (std::size_t i = 0; i < fields.size() && all; ++i)
            all = matchers[i].matchesValue(fields[i]->Value());
        if (all)
            return int(position);
    }
    return -1;
}

namespace {

// With a single key field the value is taken whole, so an array meant for a bytes column is not
// split. With more, elements are read from the array's own lower bound: two keys from bound 1 are
// elements 1 and 2.
std::vector<Variant> keyValueList(const Variant &values, std::size_t count)
{
    std::vector<Variant> list;
    if (count == 1) {
        list.push_back(values);
        return list;
    }
    const int low = VarArrayLowBound(values, 1);
    for (std::size_t i = 0; i < count; ++i)
        list.push_back(VarArrayGet(values, low + int(i)));
    return list;
}

} // namespace

bool TDataSet::Locate(const QString &keyFields, const Variant &keyValues, TLocateOptions options)
{
    CheckBrowseMode();
    std::vector<TField *> fields;
    GetFieldList(fields, keyFields);
    const int position = findRecord(fields, keyValueList(keyValues, fields.size()), options);
    // A failed search leaves the cursor and end flags alone and fires no scroll events.
    if (position < 0)
        return false;
    moveToPosition(position);
    return true;
}

// Moves like Locate with no options, but without the browse check and without any scroll or change
// event, so telling the listeners is up to the caller.
bool TDataSet::positionOnKey(const QString &keyFields, const Variant &keyValues)
{
    std::vector<TField *> fields;
    GetFieldList(fields, keyFields);
    const int position = findRecord(fields, keyValueList(keyValues, fields.size()), {});
    if (position < 0)
        return false;
    setCursor(position);
    m_bof = m_eof = false;
    calcCurrent();
    return true;
}

Variant TDataSet::Lookup(
    const QString &keyFields, const Variant &keyValues, const QString &resultFields)
{
    CheckActive();
    std::vector<TField *> fields;
    GetFieldList(fields, keyFields);
    const int position = findRecord(fields, keyValueList(keyValues, fields.size()), {});
    if (position < 0)
        return Null();
    // The found row is current just while the result fields are read; m_cursor is not moved and no
    // scroll events are sent.
    StateGuard guard(this, m_state, m_order[std::size_t(position)]);
    return FieldValues(resultFields);
}

int TDataSet::findFiltered(int from, int step) const
{
    auto *self = const_cast<TDataSet *>(this);
    // With filtering on, m_order already holds accepted rows alone, so the next position is the
    // answer. The condition is tested here only when filtering is off.
    const bool condition
        = !m_filtered && (!m_filterText.trimmed().isEmpty() || OnFilterRecord.isAssigned());
    for (int position = from; position >= 0 && std::size_t(position) < m_order.size();
         position += step) {
        if (!condition)
            return position;
        StateGuard guard(this, dsFilter, m_order[std::size_t(position)]);
        // AcceptRecord passes any row while m_filtered is false, so the flag is raised for this
        // one call. It must drop again on both the normal and the exception path, or the dataset
        // would claim a filter its rows do not reflect.
        self->m_filtered = true;
        bool accepted = false;
        try {
            accepted = self->AcceptRecord();
        } catch (...) {
            self->m_filtered = false;
            throw;
        }
        self->m_filtered = false;
        if (accepted)
            return position;
    }
    return -1;
}

bool TDataSet::findAndMove(int from, int step)
{
    CheckBrowseMode();
    // A negative start, as from FindPrior on the first row or FindLast on an empty set, means not
    // found; a start past the last row ends the search loop at once. In both cases the cursor
    // stays and m_found is false.
    const int position = from >= 0 ? findFiltered(from, step) : -1;
    m_found = position >= 0;
    if (m_found)
        moveToPosition(position);
    return m_found;
}

bool TDataSet::FindFirst()
{
    return findAndMove(0, 1);
}

bool TDataSet::FindLast()
{
    return findAndMove(int(m_order.size()) - 1, -1);
}

bool TDataSet::FindNext()
{
    return findAndMove(m_cursor + 1, 1);
}

bool TDataSet::FindPrior()
{
    return findAndMove(m_cursor - 1, -1);
}

} // namespace kiv
