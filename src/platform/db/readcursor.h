#pragma once

#include "platform/db/recordstore.h"

namespace kiv {

// The row a data set's fields read, shared with its fields so that reading a stored value of a
// row that is not being edited takes no call into the data set.
struct TReadCursor
{
    const TRecordStore *store = nullptr;
    // The row fields read: the cursor's, or the one a link, a filter or a calculation chose.
    TRecordStore::RowId row = TRecordStore::kNoRow;
    // The row being edited or inserted.
    TRecordStore::RowId editRow = TRecordStore::kNoRow;
    // The stored bytes of `row`. Set with the row; the data set sets it again after appending
    // rows (an append may move the newest chunk of rows).
    const std::byte *data = nullptr;

    void setRow(TRecordStore::RowId id)
    {
        row = id;
        data = id == TRecordStore::kNoRow ? nullptr : store->rowData(id);
    }
    TRowView view() const { return store->viewAt(data); }

    // The stored record when fields read it directly: a row is read and it is not the one being
    // edited (whose values are in the edit record).
    bool readsStore() const { return row != TRecordStore::kNoRow && row != editRow; }
};

} // namespace kiv
