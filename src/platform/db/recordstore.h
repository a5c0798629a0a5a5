#pragma once

#include "platform/db/recordarena.h"
#include "platform/db/recordlayout.h"
#include "platform/db/rowview.h"
#include "platform/db/rowwriter.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace kiv {

// The rows a buffered data set holds: fixed-width records (see TRecordLayout) in chunks of about
// 4 MiB (4096 to 65536 rows, see chunkRows) that never move once full; the first grows from 16
// rows, and full chunks are of huge pages (see allocateLargeBlock), and one arena for texts, bytes
// and Variants. A row keeps its id for its whole life; deleting only marks it, so that ids stay
// valid as bookmarks. Appending is the fast path by which drivers fill a data set:
//
//   TRecordStore::RowId id = store.appendRow();       // every column Null
//   TRowWriter row = store.writer(id);
//   row.setInt32(0, 42);
//   row.setTextUtf8(1, bytes, size);
class TRecordStore
{
public:
    using RowId = std::uint32_t;
    static constexpr RowId kNoRow = 0xFFFFFFFFu;

    // While it lives, a long run of appends takes its full chunks and its arena's largest blocks
    // from a TLargeBlockReserve, made resident by a thread of the reserve's own; the thread ends
    // with it.
    class BulkLoad
    {
    public:
        explicit BulkLoad(TRecordStore &store);
        ~BulkLoad();
        BulkLoad(const BulkLoad &) = delete;
        BulkLoad &operator=(const BulkLoad &) = delete;

    private:
        TRecordStore &m_store;
        bool m_outermost;
    };

    TRecordStore() = default;
    TRecordStore(const TRecordStore &) = delete;
    TRecordStore &operator=(const TRecordStore &) = delete;

    // Drops every row and takes the new layout.
    void setLayout(TRecordLayout layout);
    // Rows per chunk under the present layout.
    RowId chunkRows() const { return RowId(1) << m_chunkShift; }
    const TRecordLayout &layout() const { return m_layout; }

    // Rows ever appended since the last clear, deleted ones included.
    RowId rowCount() const { return m_rowCount; }
    RowId appendRow();
    // Takes back the newest row (an insert that was cancelled).
    void removeLastRow();
    void reserve(RowId rows);

    TRowView view(RowId id) const { return TRowView(&m_layout, rowData(id), &m_arena); }
    // The bytes of a row: valid until the next append.
    const std::byte *rowData(RowId id) const { return rowBytes(id); }
    TRowView viewAt(const std::byte *row) const { return TRowView(&m_layout, row, &m_arena); }
    TRowWriter writer(RowId id) { return TRowWriter(&m_layout, rowBytes(id), &m_arena); }
    bool isDeleted(RowId id) const { return view(id).isDeleted(); }
    // Hints for a scan: the row's bytes asked for ahead of their reading, and then, once they
    // are there, its texts and bytes. A scan that asks for rows some steps ahead and for their
    // values nearer keeps several misses in flight instead of waiting on each in turn.
    void prefetchRow(RowId id) const
    {
        if (id >= m_rowCount)
            return;
        const std::byte *row = rowBytes(id);
        prefetchLine(row);
        prefetchLine(row + m_layout.rowSize() - 1);
    }
    void prefetchValues(RowId id) const
    {
        if (id >= m_rowCount)
            return;
        const std::byte *row = rowBytes(id);
        for (const int column : m_layout.arenaColumns()) {
            if ((std::uint8_t(row[TRecordLayout::nullByte(column)])
                    & TRecordLayout::nullMask(column))
                != 0)
                continue;
            TArenaRef ref;
            std::memcpy(&ref, row + m_layout.offset(column), sizeof ref);
            m_arena.prefetch(ref);
        }
    }
    // Marks the row deleted; its id stays valid.
    void markDeleted(RowId id);
    // Whether a row was marked deleted since the last clear: without any, every row counts.
    bool hasDeletedRows() const { return m_hasDeletedRows; }

    void clear();
    // Changes whenever the rows are dropped, so that old row ids can be told from new ones.
    std::uint32_t generation() const { return m_generation; }
    // Bytes allocated for rows and values.
    std::size_t memoryUsage() const;

private:
    struct Chunk
    {
        TLargeBlock data;
        RowId capacity = 0;
    };

    std::byte *rowBytes(RowId id) const
    {
        return m_chunks[id >> m_chunkShift].data.get()
            + std::size_t(id & (chunkRows() - 1)) * m_layout.rowSize();
    }
    void growChunk(std::size_t index, RowId rows);

    TRecordLayout m_layout;
    std::vector<Chunk> m_chunks;
    TRecordArena m_arena;
    std::unique_ptr<TLargeBlockReserve> m_reserve;
    RowId m_rowCount = 0;
    int m_chunkShift = 12;
    bool m_hasDeletedRows = false;
    std::uint32_t m_generation = 1;
};

} // namespace kiv
