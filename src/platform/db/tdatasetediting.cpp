// TDataSet: editing, posting, deleting and writing field values.
#include "platform/db/dbmessages.h"
#include "platform/db/tbinaryfield.h"
#include "platform/db/tblobstream.h"
#include "platform/db/tdataset.h"
#include "platform/db/tfield.h"
#include "platform/db/tfields.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace kiv {

// Takes one row at a time from browsing into an edit or insert and back. New values collect in
// m_edit, apart from the stored row: posting copies them into m_store, cancelling drops them. The
// edit row held by m_read says which row the buffer belongs to, and m_pendingInsert says that this
// row goes away again on a cancel. Public operations run checks and Before hooks first, then
// change the data, set the state, resync and call After hooks. The steps behind Edit, Post and
// Delete run through checkOperation, which repeats a failed step when the error handler asks for
// it.
template<class Step> void TDataSet::checkOperation(Step step, const TDataSetErrorEvent &onError)
{
    for (;;) {
        try {
            step();
            return;
        } catch (EDatabaseError &e) {
            if (!onError)
                throw;
            // A handler that leaves the action alone gets the error rethrown. Any value other than
            // daFail and daAbort falls through to the loop and runs the step again from its start.
            TDataAction action = daFail;
            onError(this, &e, action);
            if (action == daFail)
                throw;
            if (action == daAbort)
                Abort();
        }
    }
}

// Settles an open edit before the caller goes on: a changed record is posted, an untouched one
// cancelled. m_modified is read only after UpdateRecord, so that values still held by streams or
// controls can count as changes.
void TDataSet::CheckBrowseMode()
{
    CheckActive();
    DataEvent(deCheckBrowseMode, 0);
    switch (m_state) {
    case dsEdit:
    case dsInsert:
        UpdateRecord();
        if (m_modified)
            Post();
        else
            Cancel();
        break;
    case dsSetKey:
        Post();
        break;
    default:
        break;
    }
}

void TDataSet::UpdateRecord()
{
    if (!isEditMode(m_state))
        DatabaseError(DbMessage::NotEditing, {}, this);
    // The loop runs over a copy, so a flush that changes m_blobStreams does not invalidate the
    // iteration.
    for (TBlobStream *stream : std::vector<TBlobStream *>(m_blobStreams))
        stream->flush();
    DataEvent(deUpdateRecord, 0);
}

void TDataSet::Append()
{
    beginInsert(true);
}

void TDataSet::Insert()
{
    beginInsert(false);
}

// With five rows and the cursor at 2, Insert places the new row at 2 and the old one moves to 3,
// while Append places it at 5. Without a current row both go to the end. The row gets its id and
// place in m_order at once, but its values stay in m_edit until Post.
void TDataSet::beginInsert(bool append)
{
    CheckBrowseMode();
    CheckCanModify();
    DoBeforeInsert();
    DoBeforeScroll();
    m_cursorBeforeInsert = m_cursor;
    const int position = append || m_cursor < 0 ? int(m_order.size()) : m_cursor;
    const RowId row = m_store.appendRow();
    m_store.writer(row).setStatus(usInserted);
    m_order.insert(m_order.begin() + position, row);
    invalidatePositions();
    m_read.setEditRow(row);
    m_pendingInsert = true;
    m_edit.reset(&m_store.layout());
    m_edit.writer().setStatus(usInserted);
    m_editCalcValid = false;
    setCursor(position);
    m_bof = false;
    m_eof = append;
    SetState(dsInsert);
    std::exception_ptr fillFailure;
    // A failed fill takes the new row out again and returns to browsing. EAbort always ends this
    // way; other errors may keep the record if keepsNewRecordOnFillError() allows it, and are then
    // rethrown at the very end, after the events.
    try {
        calcCurrent();
        try {
            DoOnNewRecord();
        } catch (const EAbort &) {
            throw;
        } catch (...) {
            if (!keepsNewRecordOnFillError())
                throw;
            fillFailure = std::current_exception();
        }
    } catch (...) {
        discardEdit();
        SetState(dsBrowse);
        Resync();
        throw;
    }
    // Cleared after the fill, so default values alone do not count as a change: CheckBrowseMode
    // cancels such a record instead of posting it.
    m_modified = false;
    DataEvent(deDataSetChange, 0);
    DoAfterInsert();
    DoAfterScroll();
    // The record stands, with what was filled; the caller still learns why the rest is missing.
    if (fillFailure)
        std::rethrow_exception(fillFailure);
}

void TDataSet::Edit()
{
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    if (IsEmpty()) {
        Insert();
        return;
    }
    CheckBrowseMode();
    CheckCanModify();
    DoBeforeEdit();
    // The state changes only after doEdit has succeeded; if it throws, dsEdit is never entered.
    checkOperation([this] { doEdit(); }, OnEditError);
    SetState(dsEdit);
    DataEvent(deRecordChange, 0);
    DoAfterEdit();
}

void TDataSet::doEdit()
{
    InternalEdit();
    // Has to come before the load, which finds the stored row through editRow().
    m_read.setEditRow(cursorRow());
    m_pendingInsert = false;
    m_edit.load(m_store.view(m_read.editRow()));
    m_editCalcValid = false;
    UpdateCursorPos();
    calcCurrent();
}

// Stops at the first required data field that is null, focuses its control and throws. Post calls
// this before InternalPost, so the stored row is still untouched then.
void TDataSet::checkRequiredFields()
{
    for (TField *field : *m_fields) {
        if (field->Required() && !field->ReadOnly() && field->FieldKind() == fkData
            && field->IsNull()) {
            field->FocusControl();
            DatabaseError(DbMessage::FieldRequired, {FieldTitle(field)}, this);
        }
    }
}

// Throws outside the edit modes, through UpdateRecord. The buffer and the edit row are released
// only after InternalPost has succeeded, so a failed post leaves the record open with its values.
void TDataSet::Post()
{
    UpdateRecord();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    DataEvent(deCheckBrowseMode, 0);
    DoBeforePost();
    checkRequiredFields();
    checkOperation([this] { InternalPost(); }, OnPostError);
    m_read.setEditRow(TRecordStore::kNoRow);
    m_pendingInsert = false;
    m_edit.reset(nullptr);
    m_editCalcValid = false;
    SetState(dsBrowse);
    m_bof = false;
    m_eof = false;
    Resync();
    DoAfterPost();
}

void TDataSet::InternalPost()
{
    const TRowView source = m_edit.view();
    TRowWriter target = m_store.writer(m_read.editRow());
    const TUpdateStatus old = m_store.view(m_read.editRow()).status();
    for (int column = 0; column < m_store.layout().columnCount(); ++column)
        target.copyColumn(column, source, column);
    // A row that was inserted stays usInserted however often it is edited and posted later; any
    // other row becomes usModified.
    target.setStatus(m_pendingInsert || old == usInserted ? usInserted : usModified);
}

void TDataSet::Cancel()
{
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    DataEvent(deCheckBrowseMode, 0);
    DoBeforeCancel();
    InternalCancel();
    discardEdit();
    SetState(dsBrowse);
    Resync();
    DoAfterCancel();
}

// Also called by Delete, where no edit need be open. removePendingInsert needs the edit row, so it
// must run before that is set to kNoRow.
void TDataSet::discardEdit()
{
    for (TBlobStream *stream : m_blobStreams)
        stream->discard();
    if (m_pendingInsert)
        removePendingInsert();
    m_read.setEditRow(TRecordStore::kNoRow);
    m_pendingInsert = false;
    m_edit.reset(nullptr);
    m_editCalcValid = false;
}

void TDataSet::removePendingInsert()
{
    const auto at = std::find(m_order.begin(), m_order.end(), m_read.editRow());
    if (at != m_order.end())
        m_order.erase(at);
    invalidatePositions();
    // Only the last row of the store can be taken out without disturbing others: with 8 rows, row
    // 7 is removed, whereas row 5 is just marked deleted and later rows keep their ids.
    if (m_read.editRow() + 1 == m_store.rowCount())
        m_store.removeLastRow();
    else
        m_store.markDeleted(m_read.editRow());
    m_pendingInsert = false;
    // Returns to the position from before the insert, held within the remaining rows: a remembered
    // 4 with 3 rows left gives 2, a remembered -1 gives 0, and an empty list gives -1.
    const int position = std::min(m_cursorBeforeInsert, int(m_order.size()) - 1);
    setCursor(m_order.empty() ? -1 : std::max(position, 0));
    m_bof = m_order.empty() || m_bof;
    m_eof = m_order.empty();
}

// In an insert, deleting just cancels the new record. An open edit is discarded rather than
// posted, since its row goes away.
void TDataSet::Delete()
{
    CheckActive();
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (m_order.empty())
        DatabaseError(DbMessage::DataSetEmpty, {}, this);
    CheckCanModify();
    DataEvent(deCheckBrowseMode, 0);
    DoBeforeDelete();
    DoBeforeScroll();
    checkOperation([this] { InternalDelete(); }, OnDeleteError);
    discardEdit();
    SetState(dsBrowse);
    m_bof = m_order.empty();
    m_eof = m_order.empty();
    Resync();
    DoAfterDelete();
    DoAfterScroll();
}

void TDataSet::InternalDelete()
{
    // Read before the erase, after which the cursor position belongs to the next row.
    const RowId row = cursorRow();
    m_store.writer(row).setStatus(usDeleted);
    m_store.markDeleted(row);
    m_order.erase(m_order.begin() + m_cursor);
    // Only the rows after the deleted one move up. Deleting chosen rows goes from the last to
    // the first, each found by its bookmark: building all positions anew before each of them
    // made that quadratic.
    if (m_positionsValid) {
        // positionOf's mark of a row without a place.
        m_positions[row] = std::numeric_limits<std::uint32_t>::max();
        // With five rows and the cursor at 2, the former rows 3 and 4 get positions 2 and 3; rows
        // 0 and 1 keep theirs.
        for (std::size_t i = std::size_t(m_cursor); i < m_order.size(); ++i)
            m_positions[m_order[i]] = std::uint32_t(i);
    }
    // The cursor stays in place and so lands on the following row. Deleting the last of five moves
    // it from 4 to 3, deleting the only row gives -1.
    setCursor(std::min(m_cursor, int(m_order.size()) - 1));
}

void TDataSet::Refresh()
{
    DoBeforeRefresh();
    CheckBrowseMode();
    UpdateCursorPos();
    InternalRefresh();
    Resync();
    DoAfterRefresh();
}

void TDataSet::AppendRecord(std::initializer_list<Variant> values)
{
    Append();
    SetFields(std::span<const Variant>(values.begin(), values.size()));
    Post();
}

void TDataSet::InsertRecord(std::initializer_list<Variant> values)
{
    Insert();
    SetFields(std::span<const Variant>(values.begin(), values.size()));
    Post();
}

// Values go to fields by index. An empty one is skipped, so the field keeps what the new-record
// fill gave it; values beyond the field count are ignored.
void TDataSet::SetFields(std::span<const Variant> values)
{
    const std::size_t count = std::min(values.size(), std::size_t(m_fields->Count()));
    for (std::size_t i = 0; i < count; ++i) {
        if (values[i].isEmpty())
            continue;
        m_fields->Fields(int(i))->SetAsVariant(values[i]);
    }
}

void TDataSet::ClearFields()
{
    if (!isEditMode(m_state))
        DatabaseError(DbMessage::NotEditing, {}, this);
    DataEvent(deCheckBrowseMode, 0);
    TRowWriter writer = m_edit.writer();
    // Writes the buffer directly, without the validation and field event of setFieldData; one
    // record event at the end covers all columns.
    for (int column = 0; column < m_store.layout().columnCount(); ++column)
        writer.setNull(column);
    m_editCalcValid = false;
    calcCurrent();
    DataEvent(deRecordChange, 0);
}

TUpdateStatus TDataSet::UpdateStatus() const
{
    const RowId row = cursorRow();
    if (!Active() || row == TRecordStore::kNoRow)
        return usUnmodified;
    // Comes from the stored row, not from m_edit, so an open edit does not show here until it is
    // posted.
    return m_store.view(row).status();
}

// Field values ----------------------------------------------------------------------------------

TRowView TDataSet::fieldView(const TField *field) const
{
    const int column = field->m_column;
    if (column < 0 || m_read.row() == TRecordStore::kNoRow)
        return {};
    const TFieldKind kind = field->m_fieldKind;
    if (kind == fkCalculated || kind == fkLookup) {
        // During a calculation, reads go to the record being filled, so a calculated field sees
        // those set before it. Calling calcRecord here would begin another calculation instead.
        if (m_calcTarget && (m_state == dsCalcFields || m_state == dsInternalCalc))
            return m_calcTarget->view();
        const TRowBuffer *record = calcRecord(m_read.row());
        return record ? record->view() : TRowView();
    }
    // dsOldValue bypasses the edit buffer and yields the stored values, which an edit leaves alone
    // until Post.
    if (m_state != dsOldValue && isEditRow(m_read.row()))
        return m_edit.view();
    return m_store.view(m_read.row());
}

Variant TDataSet::fieldValueInState(const TField *field, TDataSetState state) const
{
    StateGuard guard(this, state, cursorRow());
    return field->GetAsVariant();
}

void TDataSet::setFieldData(TField *field, void (*store)(void *, TRowWriter &, int), void *context)
{
    const TFieldKind kind = field->FieldKind();
    const bool calculating = m_state == dsCalcFields || m_state == dsInternalCalc;
    const int column = field->m_column;
    // A lookup field has no column of its own in m_edit. The value goes through a scratch record
    // to become a Variant, and setLookupKeys takes it from there.
    if (kind == fkLookup && !calculating && isEditMode(m_state) && column >= 0) {
        TRowBuffer written(&m_calcLayout);
        TRowWriter writer = written.writer();
        store(context, writer, column);
        field->setLookupKeys(written.view().value(column));
        return;
    }
    if (kind == fkCalculated || kind == fkLookup) {
        if (!calculating || !m_calcTarget || column < 0)
            DatabaseError(DbMessage::CalcFieldWrite, {FieldTitle(field)}, this);
        TRowWriter writer = m_calcTarget->writer();
        store(context, writer, column);
        return;
    }
    // Writes made while calculating skip the read-only check, validation and the change event.
    if (calculating) {
        if (isEditRow(m_read.row())) {
            TRowWriter writer = m_edit.writer();
            store(context, writer, column);
        } else if (kind == fkInternalCalc && m_read.row() != TRecordStore::kNoRow) {
            TRowWriter writer = m_store.writer(m_read.row());
            store(context, writer, column);
        } else {
            DatabaseError(DbMessage::NotEditing, {}, this);
        }
        return;
    }
    if (!isEditMode(m_state) || !m_edit.isValid() || column < 0)
        DatabaseError(DbMessage::NotEditing, {}, this);
    if (field->ReadOnly())
        DatabaseError(DbMessage::FieldReadOnly, {FieldTitle(field)}, this);
    // Validation runs after the new value is in the buffer, so the old one is kept aside first,
    // for this column only.
    m_undo.reset(&m_store.layout());
    m_undo.writer().copyColumn(column, m_edit.view(), column);
    TRowWriter writer = m_edit.writer();
    store(context, writer, column);
    const RowId read = m_read.row();
    // Points reads at the edit row, so that Validate gets the new value from m_edit through
    // fieldView. Both ways out put the previous row back.
    m_read.setRow(m_read.editRow());
    try {
        field->Validate();
    } catch (...) {
        m_edit.writer().copyColumn(column, m_undo.view(), column);
        m_read.setRow(read);
        throw;
    }
    m_read.setRow(read);
    DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(field));
}

std::unique_ptr<TStream> TDataSet::CreateBlobStream(TField *field, TBlobStreamMode mode)
{
    if (!field || !field->InheritsFrom(TBinaryField::classInfo()))
        DatabaseError(DbMessage::NotBlobField, {FieldTitle(field)}, this);
    return std::make_unique<TBlobStream>(static_cast<TBinaryField *>(field), mode);
}

} // namespace kiv
