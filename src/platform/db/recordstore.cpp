/*
 * Keeps records in chunks whose row count is a power of two, so that a row id splits by shift and
 * mask into a chunk and a place in it. Appending finds or enlarges the chunk for the next id and
 * writes an all-Null record there. Enlarging moves that chunk's rows, so pointers and views into
 * it end, while ids stay good until the rows are dropped.
 */
#include "platform/db/recordstore.h"

#include "platform/core/exceptions.h"
#include "platform/db/dbmessages.h"

#include <algorithm>
#include <cstring>

namespace kiv {

TRecordStore::BulkLoad::BulkLoad(TRecordStore &store)
    : m_store(store)
    , m_outermost(!store.m_reserve)
{
    // A BulkLoad inside another one finds the reserve already set and leaves it alone, in its
    // destructor too, so the outer one keeps it to its end.
    if (!m_outermost)
        return;
    m_store.m_reserve = std::make_unique<TLargeBlockReserve>();
    m_store.m_arena.setReserve(m_store.m_reserve.get());
}

TRecordStore::BulkLoad::~BulkLoad()
{
    if (!m_outermost)
        return;
    // The arena holds a plain pointer to the reserve, so it has to let go before the reserve is
    // destroyed.
    m_store.m_arena.setReserve(nullptr);
    m_store.m_reserve.reset();
}

void TRecordStore::setLayout(TRecordLayout layout)
{
    clear();
    m_layout = std::move(layout);
    // Chunks of about 4 MiB: whole huge pages, without a chunk of wide rows growing past that.
    m_chunkShift = 12;
    // Each pass asks whether twice the present rows still fit. With a limit of 4 MiB, rows of 100
    // bytes stop at 32768 a chunk, as 65536 would take 6553600 bytes.
    while (m_chunkShift < 16
        && (std::size_t(2) << m_chunkShift) * m_layout.rowSize() <= 2 * kHugeBlock)
        ++m_chunkShift;
}

void TRecordStore::growChunk(std::size_t index, RowId rows)
{
    Chunk &chunk = m_chunks[index];
    const std::size_t rowSize = m_layout.rowSize();
    TLargeBlock data = allocateLargeBlock(std::size_t(rows) * rowSize, m_reserve.get());
    const RowId first = RowId(index) * chunkRows();
    // Rows of this chunk already in use, which alone need copying; 0 for a chunk that starts at or
    // past the row count.
    const RowId used = m_rowCount > first ? std::min(chunk.capacity, m_rowCount - first) : 0;
    if (used)
        std::memcpy(data.get(), chunk.data.get(), std::size_t(used) * rowSize);
    chunk.data = std::move(data);
    chunk.capacity = rows;
}

TRecordStore::RowId TRecordStore::appendRow()
{
    // The id kNoRow stands for no row, so the last one handed out is the one before it.
    if (m_rowCount == kNoRow)
        throw EOutOfMemory(dbMessage(DbMessage::TooManyRows));
    const RowId inChunk = m_rowCount & (chunkRows() - 1);
    const std::size_t index = m_rowCount >> m_chunkShift;
    if (index == m_chunks.size()) {
        m_chunks.emplace_back();
        growChunk(index, index == 0 ? 16 : chunkRows());
    } else if (inChunk == m_chunks[index].capacity) {
        // Reached by the small first chunk or by a last chunk that reserve cut short: after
        // reserve(5000) with 4096 rows a chunk, the second holds 904 and grows to 1808.
        growChunk(index, std::min(chunkRows(), m_chunks[index].capacity * 2));
    }
    const RowId id = m_rowCount++;
    m_layout.initRow(rowBytes(id));
    return id;
}

void TRecordStore::removeLastRow()
{
    // The chunk and any arena bytes stay allocated, and the next append hands out the same id; its
    // initRow wipes what the row held.
    if (m_rowCount > 0)
        --m_rowCount;
}

void TRecordStore::markDeleted(RowId id)
{
    rowBytes(id)[0] |= std::byte(TRecordLayout::kDeletedFlag);
    m_hasDeletedRows = true;
}

void TRecordStore::reserve(RowId rows)
{
    if (rows <= m_rowCount)
        return;
    const std::size_t chunks = (std::size_t(rows) + chunkRows() - 1) >> m_chunkShift;
    for (std::size_t index = 0; index < chunks; ++index) {
        if (index == m_chunks.size())
            m_chunks.emplace_back();
        // Full chunks, then the remainder: 10000 rows at 4096 a chunk ask for 4096, 4096 and 1808.
        const RowId wanted = std::min<RowId>(chunkRows(), rows - RowId(index) * chunkRows());
        if (m_chunks[index].capacity < wanted)
            growChunk(index, wanted);
    }
}

void TRecordStore::clear()
{
    m_chunks.clear();
    m_arena.clear();
    m_rowCount = 0;
    m_hasDeletedRows = false;
    // Ids start again from 0, so only the generation tells an old id from a new one.
    ++m_generation;
}

std::size_t TRecordStore::memoryUsage() const
{
    std::size_t total = m_chunks.capacity() * sizeof(Chunk) + m_arena.memoryUsage();
    for (const Chunk &chunk : m_chunks)
        total += std::size_t(chunk.capacity) * m_layout.rowSize();
    return total;
}

} // namespace kiv
