#pragma once

#include "platform/db/recordstore.h"

namespace kiv {

// The row a data set's fields read, shared with its fields so that reading a stored value of a
// row that is not being edited takes no call into the data set.
class TReadCursor
{
public:
    explicit TReadCursor(const TRecordStore *store)
        : m_store(store)
    { }

    // The row fields read: the cursor's, or the one a link, a filter or a calculation chose.
    TRecordStore::RowId row() const { return m_row; }
    // Set again after appending rows, since an append may move the newest chunk of rows.
    void setRow(TRecordStore::RowId id)
    {
        m_row = id;
        update();
    }
    // The row being edited or inserted, whose values are in the edit record.
    TRecordStore::RowId editRow() const { return m_editRow; }
    void setEditRow(TRecordStore::RowId id)
    {
        m_editRow = id;
        update();
    }

    // The stored bytes of the row when fields read them directly (a row is read and it is not
    // the one being edited); nil otherwise.
    const std::byte *stored() const { return m_stored; }
    bool readsStore() const { return m_stored != nullptr; }
    // The stored record (when readsStore).
    TRowView view() const { return m_store->viewAt(m_stored); }

private:
    // A row id past the store's rows (kNoRow, or one left from before the rows were dropped)
    // reads nothing.
    void update()
    {
        m_stored
            = m_row < m_store->rowCount() && m_row != m_editRow ? m_store->rowData(m_row) : nullptr;
    }

    const TRecordStore *m_store;
    TRecordStore::RowId m_row = TRecordStore::kNoRow;
    TRecordStore::RowId m_editRow = TRecordStore::kNoRow;
    const std::byte *m_stored = nullptr;
};

} // namespace kiv
