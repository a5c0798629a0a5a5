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
// slot, so that the arena holds the bytes alone. Bits 0-27 the length, 28-49 the offset in the
// block, 50-63 the block. A value of kLongValue bytes or more keeps its length in 4 bytes before
// its bytes instead, and kLongValue here.
class TArenaRef
{
public:
    static constexpr std::uint32_t kLongValue = (1u << 28) - 1;
    static constexpr std::uint32_t kMaxOffset = (1u << 22) - 1;
    static constexpr std::uint32_t kMaxBlock = (1u << 14) - 1;

    TArenaRef() = default;
    TArenaRef(std::uint32_t block, std::uint32_t offset, std::uint32_t length)
        : m_bits(std::uint64_t(block) << 50 | std::uint64_t(offset) << 28 | length)
    { }

    std::uint32_t block() const { return std::uint32_t(m_bits >> 50); }
    std::uint32_t offset() const { return std::uint32_t(m_bits >> 28) & kMaxOffset; }
    // The length, or kLongValue when the entry keeps it.
    std::uint32_t shortLength() const { return std::uint32_t(m_bits) & kLongValue; }
    bool isLong() const { return shortLength() == kLongValue; }

private:
    std::uint64_t m_bits = 0;
};
static_assert(sizeof(TArenaRef) == 8);

// The storage of the variable-length values of records: texts and bytes in blocks that never
// move (each entry the bytes alone, padded to 2 so that texts stay aligned; a long value's
// length before it), and a pool of Variants. Blocks start small and double up to a limit, so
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
    // Shortens an entry (the newest of its block gives its space back); `ref` takes the length.
    void shrink(TArenaRef &ref, std::uint32_t bytes);
    TArenaRef store(const void *data, std::uint32_t bytes);
    // Replaces the entry's bytes in place when they fit in its present length; `ref` takes the
    // new length.
    bool overwrite(TArenaRef &ref, const void *data, std::uint32_t bytes);

    std::uint32_t length(TArenaRef ref) const
    {
        if (!ref.isLong())
            return ref.shortLength();
        std::uint32_t bytes = 0;
        std::memcpy(&bytes, entry(ref), 4);
        return bytes;
    }
    const std::byte *data(TArenaRef ref) const { return entry(ref) + (ref.isLong() ? 4 : 0); }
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
