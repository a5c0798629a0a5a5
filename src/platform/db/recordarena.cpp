/*
 * Packs variable-length values one after another into blocks, and names each by an 8-byte
 * reference that the caller keeps in its record. New entries go into the newest block alone: room
 * finds or makes the space there and commit moves the block's fill mark, so nothing may be
 * allocated between the two. References taken before clear or recycle must not be read afterwards.
 */
#include "platform/db/recordarena.h"

#include "platform/core/exceptions.h"
#include "platform/db/dbmessages.h"

#include <algorithm>
#include <cstring>

namespace kiv {

namespace {

constexpr std::uint32_t kMaxBlockSize = std::uint32_t(2 * kHugeBlock);
static_assert(kMaxBlockSize - 2 <= TArenaRef::kMaxOffset);

std::uint32_t padded(std::uint32_t bytes)
{
    return (bytes + 1u) & ~1u;
}

} // namespace

std::byte *TRecordArena::newBlock(std::uint32_t bytes)
{
    // The new block's index will be the present count, so 2047 is the last one that fits the 11
    // bits of a reference. Both limits are tested before the arena changes.
    if (bytes > TArenaRef::kMaxLength || m_blocks.size() > TArenaRef::kMaxBlock)
        throw EOutOfMemory(dbMessage(DbMessage::ValueTooLong));
    Block block;
    // A value longer than the next step gets a block of its own padded size: 10001 bytes in a new
    // arena take 10002, and the step still goes from 4096 to 8192.
    block.size = std::max(padded(bytes), m_nextBlockSize);
    block.data = allocateLargeBlock(block.size, m_reserve);
    m_blocks.push_back(std::move(block));
    m_nextBlockSize = std::min(kMaxBlockSize, m_nextBlockSize * 2);
    return m_blocks.back().data.get();
}

std::byte *TRecordArena::allocate(std::uint32_t bytes, TArenaRef &ref)
{
    std::byte *at = room(bytes);
    ref = commit(bytes);
    return at;
}

void TRecordArena::shrink(TArenaRef &ref, std::uint32_t bytes, bool oneByte)
{
    bytes = std::min(bytes, ref.length());
    Block &block = m_blocks[ref.block()];
    // Space comes back only from the last entry of a block: 11 bytes at offset 100 leave used at
    // 112, and shrinking them to 5 sets it to 106.
    if (block.used == ref.offset() + padded(ref.length()))
        block.used = ref.offset() + padded(bytes);
    ref = TArenaRef(ref.block(), ref.offset(), bytes, oneByte);
}

TArenaRef TRecordArena::store(const void *data, std::uint32_t bytes, bool oneByte)
{
    TArenaRef ref;
    std::byte *at = allocate(bytes, ref);
    if (bytes)
        std::memcpy(at, data, bytes);
    return TArenaRef(ref.block(), ref.offset(), bytes, oneByte);
}

bool TRecordArena::overwrite(TArenaRef &ref, const void *data, std::uint32_t bytes, bool oneByte)
{
    // The present length is the only capacity known: an entry of 10 bytes overwritten with 4 takes
    // at most 4 the next time. On false nothing has changed, and the value needs a new entry.
    if (bytes > ref.length())
        return false;
    if (bytes)
        std::memmove(m_blocks[ref.block()].data.get() + ref.offset(), data, bytes);
    ref = TArenaRef(ref.block(), ref.offset(), bytes, oneByte);
    return true;
}

std::uint32_t TRecordArena::addVariant(const Variant &value)
{
    m_variants.push_back(value);
    return std::uint32_t(m_variants.size() - 1);
}

void TRecordArena::clear()
{
    m_blocks.clear();
    m_variants.clear();
    m_nextBlockSize = 4096;
}

void TRecordArena::recycle()
{
    constexpr std::uint32_t kKeptBlock = 64 * 1024;
    if (m_blocks.empty() || m_blocks.front().size > kKeptBlock) {
        clear();
        return;
    }
    // Resetting the fill mark lets new entries overwrite the old ones. The next step follows the
    // kept block, so 4096 leads to 8192 as in a new arena.
    m_blocks.resize(1);
    m_blocks.front().used = 0;
    m_variants.clear();
    m_nextBlockSize = std::min(kMaxBlockSize, m_blocks.front().size * 2);
}

std::size_t TRecordArena::memoryUsage() const
{
    std::size_t total
        = m_blocks.capacity() * sizeof(Block) + m_variants.capacity() * sizeof(Variant);
    for (const Block &block : m_blocks)
        total += block.size;
    return total;
}

} // namespace kiv
