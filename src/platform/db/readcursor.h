#pragma once

#include "platform/db/recordstore.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kiv {

// The row a data set's fields read, shared with its fields so that reading a stored value of a
// row that is not being edited takes no call into the data set.
class TReadCursor
{
public:
    explicit TReadCursor(const TRecordStore *store)
        : m_store(store)
    { }
    TReadCursor(const TReadCursor &) = delete;
    TReadCursor &operator=(const TReadCursor &) = delete;

    // The row fields read: the cursor's, or the one a link, a filter or a calculation chose.
    TRecordStore::RowId row() const { return m_row; }
    // Set again after appending rows, since an append may move the newest chunk of rows.
    void setRow(TRecordStore::RowId id)
    {
        m_row = id;
        update();
    }
    // setRow for a scan's next row when it is the record after the one read, in the same chunk,
    // below the store's row count and not the row being edited; false, and nothing changed,
    // otherwise.
    bool stepToNext(TRecordStore::RowId id)
    {
        if (id != m_row + 1 || id >= m_stepEnd)
            return false;
        m_row = id;
        const std::byte *next = m_stored + m_rowSize;
        m_stored = next;
        m_storedRow = next;
        return true;
    }
    // After the store's layout changed: the record standing for none covers its columns.
    void layoutChanged() { update(); }
    // The row being edited or inserted, whose values are in the edit record.
    TRecordStore::RowId editRow() const { return m_editRow; }
    void setEditRow(TRecordStore::RowId id)
    {
        m_editRow = id;
        update();
    }

    // Whether fields read the stored bytes of the row directly (a row is read and it is not the
    // one being edited).
    bool readsStore() const { return m_stored != m_none.data(); }
    // The stored record (when readsStore).
    TRowView view() const { return m_store->viewAt(m_stored); }
    // The stored bytes, or, when fields read no stored row, a record whose every value is Null:
    // a typed read tells the two apart on its Null path alone.
    const std::byte *bytes() const { return m_stored; }
    bool isNone(const std::byte *bytes) const { return bytes == m_none.data(); }
    // Where the stored row's bytes are kept, null while fields read no stored row: a typed read
    // keeps this place and needs one test (see TField::plainRead).
    const std::byte *const *storedRow() const { return &m_storedRow; }

private:
    // A row id past the store's rows (kNoRow, or one left from before the rows were dropped)
    // reads nothing.
    void update()
    {
        const TRecordStore::RowId count = m_store->rowCount();
        if (m_row < count && m_row != m_editRow) [[likely]] {
            m_stored = m_store->rowData(m_row);
            m_storedRow = m_stored;
            m_rowSize = m_store->layout().rowSize();
            // The rows stepTo may reach by the record size from here.
            const TRecordStore::RowId chunkRows = m_store->chunkRows();
            TRecordStore::RowId end = m_row - (m_row & (chunkRows - 1)) + chunkRows;
            if (end > count || end < m_row)
                end = count;
            if (m_editRow > m_row && m_editRow < end)
                end = m_editRow;
            m_stepEnd = end;
        } else {
            m_stored = none();
            m_storedRow = nullptr;
            m_stepEnd = 0;
        }
    }
    // Status byte and null bits, every bit set, for the store's columns.
    const std::byte *none()
    {
        const std::size_t size = 1 + (std::size_t(m_store->layout().columnCount()) + 7) / 8;
        if (m_none.size() < size)
            m_none.assign(size, std::byte {0xFF});
        return m_none.data();
    }

    const TRecordStore *m_store;
    TRecordStore::RowId m_row = TRecordStore::kNoRow;
    TRecordStore::RowId m_editRow = TRecordStore::kNoRow;
    std::vector<std::byte> m_none = std::vector<std::byte>(1, std::byte {0xFF});
    const std::byte *m_stored = m_none.data();
    // m_stored when it is a stored row, else null.
    const std::byte *m_storedRow = nullptr;
    // stepToNext moves m_stored by m_rowSize up to the row m_stepEnd, which it does not reach.
    TRecordStore::RowId m_stepEnd = 0;
    std::uint32_t m_rowSize = 0;
};

} // namespace kiv
