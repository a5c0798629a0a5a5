#pragma once

#include "platform/core/variant.h"
#include "platform/db/largeblock.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace kiv {

// Asks the processor for the cache line of `at` ahead of its reading. An instruction of its own
// on x86-64: the compiler drops __builtin_prefetch where it sees no later use of the address.
inline void prefetchLine(const void *at)
{
#if defined(__x86_64__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char *>(at)));
#else
    __builtin_prefetch(at);
#endif
}

// Where a variable-length value lives in an arena and how long it is; kept in the record's 8-byte
// slot, so that the arena holds the bytes alone. The place: the block in bits 21-31, the offset
// in the block in 2-byte units (entries start even) in bits 0-20. The length's top bit marks a
// text kept one byte a character (see TStoredText).
class TArenaRef
{
public:
    static constexpr std::uint32_t kOffsetBits = 21;
    static constexpr std::uint32_t kMaxOffset = ((1u << kOffsetBits) - 1) * 2;
    static constexpr std::uint32_t kMaxBlock = (1u << (32 - kOffsetBits)) - 1;
    static constexpr std::uint32_t kOneByteFlag = 1u << 31;
    // The longest value, in bytes.
    static constexpr std::uint32_t kMaxLength = kOneByteFlag - 8;

    TArenaRef() = default;
    TArenaRef(std::uint32_t block, std::uint32_t offset, std::uint32_t length, bool oneByte = false)
        : m_length(length | (oneByte ? kOneByteFlag : 0))
        , m_place(block << kOffsetBits | offset / 2)
    { }

    std::uint32_t block() const { return m_place >> kOffsetBits; }
    std::uint32_t offset() const { return (m_place & ((1u << kOffsetBits) - 1)) * 2; }
    std::uint32_t length() const { return m_length & ~kOneByteFlag; }
    bool isOneByte() const { return (m_length & kOneByteFlag) != 0; }

private:
    std::uint32_t m_length = 0;
    std::uint32_t m_place = 0;
};
static_assert(sizeof(TArenaRef) == 8);

// The storage of the variable-length values of records: texts and bytes in blocks that never
// move (each entry the bytes alone, padded to 2 so that texts stay aligned), and a pool of
// Variants. Blocks start small and double up to a limit, so
// that a store of three rows stays small and one of a million rows allocates few blocks, of huge
// pages (see allocateLargeBlock). Nothing is freed before clear(): a value that is replaced by a
// longer one leaves its old bytes behind.
class TRecordArena
{
public:
    TRecordArena() = default;
    TRecordArena(TRecordArena &&) noexcept = default;
    TRecordArena &operator=(TRecordArena &&) noexcept = default;

    // Room for `bytes` bytes; the caller fills them, then may give back the tail with shrink.
    std::byte *allocate(std::uint32_t bytes, TArenaRef &ref);
    // Room for up to `bytes` bytes at the end of the newest block, for a value whose length is
    // known only once it is written there (a decoding); commit then keeps what was written.
    // Nothing else is allocated in between. One test on the way, for values written once.
    std::byte *room(std::uint32_t bytes)
    {
        if (!m_blocks.empty()) {
            Block &block = m_blocks.back();
            if (block.size - block.used >= bytes && block.used <= TArenaRef::kMaxOffset)
                return block.data.get() + block.used;
        }
        return newBlock(bytes);
    }
    // An empty text in the one-byte form: it names the first block's start, where nothing of it
    // is read, so it takes no room and no look at the newest block.
    TArenaRef emptyText()
    {
        if (m_blocks.empty())
            newBlock(0);
        return TArenaRef(0, 0, 0, true);
    }
    // The entry of `bytes` (at most those asked for by room) where room pointed.
    TArenaRef commit(std::uint32_t bytes, bool oneByte = false)
    {
        Block &block = m_blocks.back();
        const TArenaRef ref(std::uint32_t(m_blocks.size() - 1), block.used, bytes, oneByte);
        // Blocks are of even sizes and entries padded to 2, so the padding is always there.
        block.used += (bytes + 1u) & ~1u;
        return ref;
    }
    // Shortens an entry (the newest of its block gives its space back); `ref` takes the length
    // and the form.
    void shrink(TArenaRef &ref, std::uint32_t bytes, bool oneByte = false);
    TArenaRef store(const void *data, std::uint32_t bytes, bool oneByte = false);
    // Replaces the entry's bytes in place when they fit in its present length; `ref` takes the
    // new length and form.
    bool overwrite(TArenaRef &ref, const void *data, std::uint32_t bytes, bool oneByte = false);

    std::uint32_t length(TArenaRef ref) const { return ref.length(); }
    const std::byte *data(TArenaRef ref) const { return entry(ref); }
    // Asks the processor for the entry's first bytes ahead of their reading.
    void prefetch(TArenaRef ref) const { prefetchLine(entry(ref)); }

    std::uint32_t addVariant(const Variant &value);
    const Variant &variant(std::uint32_t index) const { return m_variants[index]; }
    Variant &variant(std::uint32_t index) { return m_variants[index]; }

    void clear();
    // Empty again like clear, but keeping its first block when that is a small one: a record
    // buffer filled again and again allocates nothing.
    void recycle();
    std::size_t memoryUsage() const;
    // Where the largest blocks come from while set (see TRecordStore::BulkLoad); nil: allocated
    // at once.
    void setReserve(TLargeBlockReserve *reserve) { m_reserve = reserve; }

private:
    struct Block
    {
        TLargeBlock data;
        std::uint32_t size = 0;
        std::uint32_t used = 0;
    };

    // A block with room for `bytes`, appended; its start.
    std::byte *newBlock(std::uint32_t bytes);
    const std::byte *entry(TArenaRef ref) const
    {
        return m_blocks[ref.block()].data.get() + ref.offset();
    }

    std::vector<Block> m_blocks;
    std::vector<Variant> m_variants;
    std::uint32_t m_nextBlockSize = 4096;
    TLargeBlockReserve *m_reserve = nullptr;
};

} // namespace kiv
