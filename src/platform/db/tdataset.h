#pragma once

#include "platform/classes/event.h"
#include "platform/classes/tcomponent.h"
#include "platform/core/exceptions.h"
#include "platform/core/variant.h"
#include "platform/db/dbtypes.h"
#include "platform/db/readcursor.h"
#include "platform/db/recordstore.h"
#include "platform/db/rowbuffer.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace kiv {

class TDataLink;
class TDataSet;
class TBlobStream;
class TDataSource;
class TField;
class TFieldDefs;
class TFields;
class TFilterExpression;
class TStream;
class TStrings;

// The error event's exception parameter, as scripts see it.
template<> struct ValueTraits<EDatabaseError *>
{
    static const TypeInfo *type();
};

KIV_EVENT(TDataSetNotifyEvent, void(TDataSet *), "DataSet")
KIV_EVENT(
    TDataSetErrorEvent, void(TDataSet *, EDatabaseError *, TDataAction &), "DataSet", "E", "Action")
KIV_EVENT(TFilterRecordEvent, void(TDataSet *, bool &), "DataSet", "Accept")

// A buffered, bidirectional data set: every row of the result is held in a record store, the
// visible rows (after the master range, the filter and the local sort) in a separate order, so
// that bookmarks, Locate, sort and filter work on the rows at hand. Subclasses provide the rows
// (InternalOpen, InternalInitFieldDefs) and persist changes (InternalPost, InternalDelete,
// InternalRefresh); the public operations own the states, the event order and the messages:
//
//   Open     BeforeOpen, fields, browse state (links: ActiveChanged), AfterOpen, AfterScroll
//            (not for an empty set)
//   Next     CheckBrowseMode, BeforeScroll, move, deDataSetScroll(distance), AfterScroll; at
//            the end only BeforeScroll
//   First    CheckBrowseMode, BeforeScroll, move, deDataSetChange, AfterScroll
//   Insert   CheckBrowseMode, BeforeInsert, BeforeScroll, new row, OnNewRecord,
//            deDataSetChange, AfterInsert, AfterScroll (a failing OnNewRecord drops the row
//            unless keepsNewRecordOnFillError)
//   Edit     CheckBrowseMode, BeforeEdit, edit state, deRecordChange, AfterEdit (Insert on an
//            empty set)
//   Post     UpdateRecord, deCheckBrowseMode, BeforePost, required check, write,
//            deDataSetChange, AfterPost
//   Cancel   deCheckBrowseMode, BeforeCancel, discard, deDataSetChange, AfterCancel
//   Delete   deCheckBrowseMode, BeforeDelete, BeforeScroll, delete, deDataSetChange,
//            AfterDelete, AfterScroll
//   Refresh  BeforeRefresh, CheckBrowseMode, refetch, deDataSetChange, AfterRefresh
//   Close    BeforeClose, pending edit dropped, inactive state, close cursor, AfterClose
//
// An abort raised by a Before handler leaves the state as it was.
class TDataSet : public TComponent
{
    KIV_CLASS(TDataSet, TComponent)

public:
    using RowId = TRecordStore::RowId;

    static void describe(ClassBuilder<TDataSet> &c);

    // Life.
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    bool Active() const { return m_state != dsInactive && m_state != dsOpening; }
    void SetActive(bool active);
    TDataSetState State() const { return m_state; }
    // The master data source (nil when the set has none).
    virtual TDataSource *GetDataSource() const { return nullptr; }
    TDataSource *DataSource() const { return GetDataSource(); }
    // Whether the source's data set, or a master further up its chain, is this data set (so that
    // taking the source as master would close a circle).
    bool IsLinkedTo(const TDataSource *source) const;

    // Navigation. Bof and Eof are BOF and EOF (EOF is a macro of the C library).
    void First();
    void Last();
    void Next()
    {
        if (scrollUnheard() && stepForward()) [[likely]]
            return;
        nextByMoveBy();
    }
    void Prior() { MoveBy(-1); }
    // Answers the distance actually moved.
    int MoveBy(int distance)
    {
        if (!scrollUnheard())
            return moveAndNotify(distance);
        int moved = 0;
        stepCursor(distance, moved);
        return moved;
    }
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    // 1-based position among the visible rows; 0 when there is none.
    int RecNo() const;
    void SetRecNo(int recNo);
    // Visible rows; a new row not yet posted is not counted.
    int RecordCount() const;
    bool IsEmpty() const;
    bool IsSequenced() const { return true; }
    virtual bool IsUniDirectional() const { return false; }
    // Makes the cursor's row the one fields read.
    void UpdateCursorPos();
    // Tells the links that the rows changed (deDataSetChange).
    void Resync();

    // Editing.
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Append or Insert, the values in field order (Unassigned leaves a field, Null clears it),
    // then Post.
    void AppendRecord(std::initializer_list<Variant> values);
    void InsertRecord(std::initializer_list<Variant> values);
    void SetFields(std::span<const Variant> values);
    void ClearFields();
    // Lets the links write pending editor text (deUpdateRecord); raises outside edit states.
    void UpdateRecord();
    // Posts a modified edit, cancels an untouched one.
    void CheckBrowseMode();
    bool Modified() const { return m_modified; }
    bool CanModify() const { return GetCanModify(); }
    void Refresh();
    TUpdateStatus UpdateStatus() const;

    // Fields.
    TFields *Fields() const { return m_fields.get(); }
    TField *Fields(int index) const;
    int FieldCount() const;
    // Both ignore case; FieldByName raises "Field not found" naming the field.
    TField *FindField(const QString &name) const;
    TField *FieldByName(const QString &name) const;
    TField *FieldByNumber(int fieldNo) const;
    // One value, or a Variant array for "A;B".
    Variant FieldValues(const QString &names) const;
    void SetFieldValues(const QString &names, const Variant &values);
    void GetFieldNames(TStrings *list) const;
    // The fields named in "A;B", raising for a missing one.
    void GetFieldList(std::vector<TField *> &list, const QString &names) const;
    TFieldDefs *FieldDefs() const { return m_fieldDefs; }
    // The fields were created by Open from the field definitions (and are freed by Close).
    bool DefaultFields() const { return m_defaultFields; }

    // Bookmarks.
    TBookmark GetBookmark() const;
    // The bookmark of the active record (the one the fields read, which a grid moves while it
    // paints its lines); the cursor's own when none is set apart.
    TBookmark ActiveBookmark() const;
    TBookmark Bookmark() const { return GetBookmark(); }
    void SetBookmark(const TBookmark &bookmark) { GotoBookmark(bookmark); }
    // An empty bookmark does nothing; one whose row is gone raises.
    void GotoBookmark(const TBookmark &bookmark);
    void FreeBookmark(TBookmark &bookmark) { bookmark.clear(); }
    // True while the bookmark's row exists and is visible.
    bool BookmarkValid(const TBookmark &bookmark) const;
    // Exactly -1, 0 or +1, by position among the visible rows (empty bookmarks first).
    int CompareBookmarks(const TBookmark &a, const TBookmark &b) const;

    // Moves to the first row whose fields "A;B" match the values (a Variant array for several
    // fields), with the scroll events; false, and no move, when none does. Null matches only
    // Null.
    virtual bool Locate(const QString &keyFields, const Variant &keyValues, TLocateOptions options);
    // The result field(s) of the first matching row (a Variant array for several), Null when
    // none; the cursor does not move.
    virtual Variant Lookup(
        const QString &keyFields, const Variant &keyValues, const QString &resultFields);
    // Navigation over the rows the filter accepts, even while Filtered is off.
    bool FindFirst();
    bool FindLast();
    bool FindNext();
    bool FindPrior();
    bool Found() const { return m_found; }

    // Filtering and sorting. A filter text outside the grammar raises when filtering is on.
    const QString &Filter() const { return m_filterText; }
    void SetFilter(const QString &text) { SetFilterText(text); }
    virtual void SetFilterText(const QString &text);
    bool Filtered() const { return m_filtered; }
    virtual void SetFiltered(bool filtered);
    TFilterOptions FilterOptions() const { return m_filterOptions; }
    void SetFilterOptions(TFilterOptions options);
    TFilterRecordEvent OnFilterRecord;
    void SetOnFilterRecord(const TFilterRecordEvent &handler);
    // "A;B": the visible rows in that order (stable; Null first; texts ignoring case).
    const QString &IndexFieldNames() const { return m_indexFieldNames; }
    void SetIndexFieldNames(const QString &names);

    // Controls: counted; while above zero no data event reaches the links.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }
    bool AutoCalcFields() const { return m_autoCalcFields; }
    void SetAutoCalcFields(bool on) { m_autoCalcFields = on; }
    // Takes the value of one lookup field of the current record again, leaving the record's
    // other calculated values as they are, and tells the links; nothing for another field, an
    // inactive set or no current record.
    void RecalcLookupField(TField *field);

    // The data set's own handling of the event (Modified, calculated fields, OnChange), then
    // every data source and its links. Outside code may send any event.
    virtual void DataEvent(TDataEvent event, std::intptr_t info);

    // The persistent fields the root owns, for writing a stored form.
    void GetChildren(const TGetChildProc &proc, TComponent *root) override;

    // The position (0-based among the visible rows) of the row fields read. Data links switch it
    // to draw other rows of their window, then set it back.
    int ActiveRecord() const;
    void SetActiveRecord(int position);

    // A stream over a binary or blob field's value (see TBlobStream): bmWrite and bmReadWrite
    // need an edit state; their bytes reach the field at Post or when the stream is freed.
    std::unique_ptr<TStream> CreateBlobStream(TField *field, TBlobStreamMode mode);

    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert, AfterInsert,
        BeforeEdit, AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete,
        AfterDelete, BeforeScroll, AfterScroll, BeforeRefresh, AfterRefresh, OnNewRecord,
        OnCalcFields;
    TDataSetErrorEvent OnPostError, OnDeleteError, OnEditError;

protected:
    explicit TDataSet(TComponent *owner);
    ~TDataSet() override;

    // One key of the order IndexFieldNames asks for.
    struct TIndexKey
    {
        TField *field;
        bool descending;
    };
    // The keys of an index text: a ";"-list of fields, each ascending. Data sets whose index
    // text may carry directions read them here.
    virtual std::vector<TIndexKey> indexKeys(const QString &names) const;

    void runDestruction() override;
    void Notification(TComponent *component, TOperation operation) override;
    virtual void DoBeforeOpen()
    {
        if (BeforeOpen)
            BeforeOpen(this);
    }
    virtual void DoAfterOpen()
    {
        if (AfterOpen)
            AfterOpen(this);
    }
    virtual void DoBeforeClose()
    {
        if (BeforeClose)
            BeforeClose(this);
    }
    virtual void DoAfterClose()
    {
        if (AfterClose)
            AfterClose(this);
    }
    virtual void DoBeforeInsert()
    {
        if (BeforeInsert)
            BeforeInsert(this);
    }
    virtual void DoAfterInsert()
    {
        if (AfterInsert)
            AfterInsert(this);
    }
    virtual void DoBeforeEdit()
    {
        if (BeforeEdit)
            BeforeEdit(this);
    }
    virtual void DoAfterEdit()
    {
        if (AfterEdit)
            AfterEdit(this);
    }
    virtual void DoBeforePost()
    {
        if (BeforePost)
            BeforePost(this);
    }
    virtual void DoAfterPost()
    {
        if (AfterPost)
            AfterPost(this);
    }
    virtual void DoBeforeCancel()
    {
        if (BeforeCancel)
            BeforeCancel(this);
    }
    virtual void DoAfterCancel()
    {
        if (AfterCancel)
            AfterCancel(this);
    }
    virtual void DoBeforeDelete()
    {
        if (BeforeDelete)
            BeforeDelete(this);
    }
    virtual void DoAfterDelete()
    {
        if (AfterDelete)
            AfterDelete(this);
    }
    virtual void DoBeforeScroll()
    {
        if (BeforeScroll)
            BeforeScroll(this);
    }
    virtual void DoAfterScroll()
    {
        if (AfterScroll)
            AfterScroll(this);
    }
    virtual void DoBeforeRefresh()
    {
        if (BeforeRefresh)
            BeforeRefresh(this);
    }
    virtual void DoAfterRefresh()
    {
        if (AfterRefresh)
            AfterRefresh(this);
    }
    virtual void DoOnNewRecord()
    {
        if (OnNewRecord)
            OnNewRecord(this);
    }
    // Whether a new record whose filling (OnNewRecord) raised stays in insert state with the
    // values filled so far; the exception goes on either way. By default the row is dropped and
    // the data set returns to browse; an abort always drops it.
    virtual bool keepsNewRecordOnFillError() const { return false; }
    // Runs in dsCalcFields for every row put into a buffer, after the lookup fields are taken.
    virtual void DoOnCalcFields()
    {
        if (OnCalcFields)
            OnCalcFields(this);
    }

    // True when the object's class keeps the base DataEvent, DoBeforeScroll and DoAfterScroll,
    // so that a move nobody hears may skip them. A class answers for its exact type only
    // (ClassType() == its classInfo()), since a subclass may override them.
    virtual bool hasBaseScrollHooks() const { return ClassType() == TDataSet::classInfo(); }

    // Opening: InternalOpen (the subclass establishes its rows; it may fill the field
    // definitions and call prepareStore to append rows itself), then prepareStore when it has
    // not run, then the order of visible rows.
    virtual void OpenCursor();
    virtual void CloseCursor();
    virtual void InternalOpen() { }
    virtual void InternalClose() { }
    // Fills FieldDefs when they are empty at open.
    virtual void InternalInitFieldDefs() { }
    // Creates a field for every definition that has none of its name.
    virtual void CreateFields();
    // The field class of a type (the system's own classes override it); nil when no field can
    // hold the type.
    virtual const ClassInfo *GetFieldClass(TFieldType type) const;
    // Writes the record being edited into the store (an insert keeps its place until Refresh).
    virtual void InternalPost();
    // Marks the current row deleted and takes it out of the visible rows.
    virtual void InternalDelete();
    // Keeps the current row (when it still exists) and builds the visible rows again (sort,
    // filter, master range).
    virtual void InternalRefresh();
    virtual void InternalEdit() { }
    virtual void InternalCancel() { }
    virtual bool GetCanModify() const { return true; }
    // Whether the row fields now read is visible (in dsFilter state); the base applies the
    // filter when Filtered is on.
    virtual bool AcceptRecord();
    virtual bool HasRecordCondition() const;

    void SetState(TDataSetState state);
    void SetDefaultFields(bool defaultFields) { m_defaultFields = defaultFields; }
    void CheckActive() const;
    void CheckInactive() const;
    void CheckCanModify() const;

    // The store. prepareStore creates the default fields (when there are no persistent data
    // fields), binds every field to its column and lays out the store; rows appended to the
    // store afterwards (during InternalOpen, or between resetRows and rowsLoaded) become the
    // data set's rows. storeColumnOfFieldDef maps a definition (a result column) to its store
    // column, -1 when no field keeps it.
    TRecordStore &recordStore() { return m_store; }
    void prepareStore();
    bool storePrepared() const { return m_storePrepared; }
    int storeColumnOfFieldDef(int index) const;
    // Drops every row (the layout stays); the next rows go in through recordStore().
    void resetRows();
    // A loader's rows: appended to the store and numbered into the visible rows as they come, so
    // that a long fetch's order is ready with its last row (rowsLoaded and the open keep it when
    // it is every row). beginLoadedRows comes after prepareStore or resetRows.
    void beginLoadedRows();
    RowId appendLoadedRow();
    // Builds the visible rows from the store and puts the cursor on the first.
    void rowsLoaded();
    // No current row (before rows are appended to an open set).
    void resetCursor() { setCursor(-1); }
    // Puts the cursor on the first visible row whose fields "A;B" match the values, with no
    // event (a refresh that keeps its row by key); false, and no move, when none does.
    bool positionOnKey(const QString &keyFields, const Variant &keyValues);
    enum class RefilterMode { KeepRow, First };
    // Builds the visible rows again (master range, filter, sort). KeepRow keeps the current row
    // where it is still visible and sends deDataSetChange; First then moves to the first row.
    void refilter(RefilterMode mode);
    // The record being edited or inserted (valid in those states).
    TRowWriter editRecord() { return m_edit.writer(); }
    // Bytes held for the rows: the store, the visible order and its index.
    std::size_t rowMemoryUsage() const;

private:
    friend class TField;
    friend class TFields;
    friend class TDataSource;
    friend class TDataLink;
    friend class TBlobStream;
    friend class TFieldDef;

    // Switches state and the row fields read for the length of a scope, with no data event.
    struct StateGuard
    {
        StateGuard(const TDataSet *dataSet, TDataSetState state, RowId row)
            : m_dataSet(const_cast<TDataSet *>(dataSet))
            , m_state(dataSet->m_state)
            , m_row(dataSet->m_read.row())
            , m_position(dataSet->m_readPosition)
            , m_calcTarget(dataSet->m_calcTarget)
        {
            m_dataSet->m_state = state;
            m_dataSet->m_read.setRow(row);
            m_dataSet->m_readPosition = -1;
        }
        ~StateGuard()
        {
            m_dataSet->m_state = m_state;
            m_dataSet->m_read.setRow(m_row);
            m_dataSet->m_readPosition = m_position;
            m_dataSet->m_calcTarget = m_calcTarget;
        }
        StateGuard(const StateGuard &) = delete;
        StateGuard &operator=(const StateGuard &) = delete;

    private:
        TDataSet *m_dataSet;
        TDataSetState m_state;
        RowId m_row;
        int m_position;
        TRowBuffer *m_calcTarget;
    };

    // Field plumbing.
    TRowView fieldView(const TField *field) const;
    void setFieldData(TField *field, void (*store)(void *, TRowWriter &, int), void *context);
    Variant fieldValueInState(const TField *field, TDataSetState state) const;
    void fieldListChanged();
    void fieldRemoved(TField *field);

    void bindFields();
    void unbindFields();
    void destroyDefaultFields();
    void checkFieldName(const QString &name, const TField *except) const;

    // Rows and cursor.
    RowId cursorRow() const
    {
        return m_cursor >= 0 ? m_order[std::size_t(m_cursor)] : TRecordStore::kNoRow;
    }
    bool isEditRow(RowId row) const
    {
        return row != TRecordStore::kNoRow && row == m_read.editRow();
    }
    void setCursor(int position)
    {
        m_cursor = position;
        m_read.setRow(cursorRow());
        m_readPosition = position;
    }
    void buildOrder();
    void sortOrder();
    int positionOf(RowId row) const;
    void invalidatePositions() { m_positionsValid = false; }
    bool decodeBookmark(const TBookmark &bookmark, RowId &row) const;
    TBookmark bookmarkOf(RowId row) const;
    void moveToPosition(int position);
    // No handler, hook, link or calculated field would notice a scroll now, so that MoveBy may
    // just move: in browse state (which also means open) CheckBrowseMode only sends
    // deCheckBrowseMode, and the scroll handlers are empty (see m_scrollQuiet for the rest).
    bool scrollUnheard() const
    {
        return m_scrollQuiet && m_state == dsBrowse && !BeforeScroll && !AfterScroll;
    }
    // Takes m_scrollQuiet again; called wherever what it depends on changes.
    void updateScrollQuiet()
    {
        m_scrollQuiet = m_baseScrollHooks && !hasCalcFields()
            && (m_dataSources.empty() || ControlsDisabled());
    }
    // MoveBy with the whole sequence: CheckBrowseMode, BeforeScroll, move, deDataSetScroll,
    // AfterScroll.
    int moveAndNotify(int distance);
    // The move of MoveBy, with BOF and EOF; false, and no move, at the end in that direction or
    // for a distance of 0. `moved` is the distance actually moved.
    bool stepCursor(int distance, int &moved)
    {
        if ((distance > 0 && m_eof) || (distance < 0 && m_bof) || distance == 0)
            return false;
        m_bof = false;
        m_eof = false;
        const RowId *order = m_order.data();
        const std::size_t count = m_order.size();
        const int last = int(count) - 1;
        const int from = m_cursor;
        moved = distance;
        if (distance > 0 && from + distance > last) {
            moved = last - from;
            m_eof = true;
        } else if (distance < 0 && from + distance < 0) {
            moved = -from;
            m_bof = true;
        }
        const int to = from + moved;
        m_cursor = to;
        m_read.setRow(to >= 0 ? order[std::size_t(to)] : TRecordStore::kNoRow);
        m_readPosition = to;
        if (moved == 1)
            prefetchAhead(order, count, std::size_t(to));
        return true;
    }
    // Next past the scan's step, out of line so that the step inlines into a caller's loop.
    void nextByMoveBy();
    // A scan's step: one row on, when the cursor is not on the last row or past it; false, and
    // nothing changed, otherwise (MoveBy then takes the step with its BOF and EOF). The step to
    // the next record of the store is the short one (see stepToRow for any other).
    bool stepForward()
    {
        // Against the end of the order, not its size: no division of the span.
        const std::size_t to = std::size_t(m_cursor + 1);
        const RowId *next = m_order.data() + to;
        if (m_eof || next >= m_order.data() + m_order.size())
            return false;
        const RowId row = *next;
        m_bof = false;
        m_cursor = int(to);
        m_readPosition = int(to);
        if (!m_read.stepToNext(row)) [[unlikely]]
            stepToRow(int(to));
        return true;
    }
    // The read cursor on the row at `position`, with the rows ahead asked for; out of line.
    void stepToRow(int position);
    // A forward scan reads the rows after the cursor next: their bytes are asked for 48 rows
    // ahead (about a page) and their texts 16 ahead, where the bytes have arrived (measured in
    // bench/db_memdataset_bench; nearer distances left the misses in the way). Not where the
    // visible rows run in store order: records and texts are then read at rising addresses,
    // which the processor fetches ahead by itself, and the hints only cost instructions (a step
    // to the next record of the store asks for nothing).
    void prefetchAhead(const RowId *order, std::size_t count, std::size_t position) const
    {
        constexpr std::size_t kRowsAhead = 48;
        constexpr std::size_t kValuesAhead = 16;
        if (position + kRowsAhead < count) {
            const RowId ahead = order[position + kRowsAhead];
            if (ahead == order[position] + kRowsAhead)
                return;
            m_store.prefetchRow(ahead);
        }
        if (position + kValuesAhead < count)
            m_store.prefetchValues(order[position + kValuesAhead]);
    }
    int findRecord(const std::vector<TField *> &fields, const std::vector<Variant> &values,
        TLocateOptions options) const;
    int findFiltered(int from, int step) const;
    // The Find operations: the first accepted row from `from` on in the direction of `step`.
    bool findAndMove(int from, int step);
    bool rowAccepted(RowId row);
    void discardEdit();
    void removePendingInsert();
    void beginInsert(bool append);
    void doEdit();
    template<class Step> void checkOperation(Step step, const TDataSetErrorEvent &onError);
    void checkRequiredFields();

    // Calculated fields.
    bool hasCalcFields() const { return m_calcLayout.columnCount() > 0; }
    const TRowBuffer *calcRecord(RowId row) const;
    void calculateRow(RowId row, TRowBuffer &target) const;
    void calculateLookupFields() const;
    void findLookupFields();
    void calcCurrent()
    {
        if (hasCalcFields())
            calcRecord(m_read.row());
    }
    void ensureCalculated(int first, int count);
    void pruneCalcCache();

    // Links.
    void addDataSource(TDataSource *source);
    void removeDataSource(TDataSource *source);
    void notifySources(TDataEvent event, std::intptr_t info);
    std::vector<TDataLink *> allLinks() const;

    TFilterExpression *filterExpression();
    void parseFilter(bool checkOnly);

    std::unique_ptr<TFields> m_fields;
    TFieldDefs *m_fieldDefs = nullptr;
    std::vector<TDataSource *> m_dataSources;

    TDataSetState m_state = dsInactive;
    TDataSetState m_disableState = dsInactive;
    TDataEvent m_enableEvent = deDataSetChange;
    int m_disableCount = 0;
    bool m_bof = true;
    bool m_eof = true;
    bool m_modified = false;
    bool m_defaultFields = false;
    bool m_autoCalcFields = true;
    bool m_found = false;
    bool m_storePrepared = false;
    // hasBaseScrollHooks(), taken at open.
    bool m_baseScrollHooks = false;
    // The hooks are the base's; with no calculated or lookup fields calcCurrent and the data
    // set's own handling of the scroll events do nothing; with no data source (or controls
    // disabled) the events reach no link.
    bool m_scrollQuiet = false;
    bool m_filtered = false;
    QString m_filterText;
    TFilterOptions m_filterOptions;
    std::unique_ptr<TFilterExpression> m_filter;
    QString m_indexFieldNames;

    TRecordStore m_store;
    std::vector<int> m_defColumns;
    std::vector<RowId> m_order;
    // m_order holds the rows appended by appendLoadedRow since beginLoadedRows, in store order.
    bool m_orderLoaded = false;
    mutable std::vector<std::uint32_t> m_positions;
    mutable bool m_positionsValid = false;
    int m_cursor = -1;
    TReadCursor m_read {&m_store};
    // Its position among the visible rows, -1 when not known.
    int m_readPosition = -1;

    bool m_pendingInsert = false;
    int m_cursorBeforeInsert = -1;
    TRowBuffer m_edit;
    TRowBuffer m_undo;
    // Writing blob streams open on the record being edited.
    std::vector<TBlobStream *> m_blobStreams;

    TRecordLayout m_calcLayout;
    // The lookup fields in field order, taken on every calculated row: found again whenever the
    // field list changes.
    std::vector<TField *> m_lookupFields;
    mutable std::unordered_map<RowId, TRowBuffer> m_calcCache;
    using CalcNode = std::unordered_map<RowId, TRowBuffer>::node_type;
    // Records the cache let go of, kept with their memory for the next rows calculated.
    mutable std::vector<CalcNode> m_calcSpare;
    mutable TRowBuffer m_editCalc;
    mutable bool m_editCalcValid = false;
    TRowBuffer *m_calcTarget = nullptr;
};

} // namespace kiv
