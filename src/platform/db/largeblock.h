#pragma once

#include <cstddef>
#include <memory>

namespace kiv {

// Memory for the blocks of a record store. A block of kHugeBlock bytes or more is aligned to that
// size and offered to the kernel for transparent huge pages: a store of a million rows then
// takes a few hundred page faults instead of tens of thousands, which is most of the time of
// filling it on a virtual machine. Smaller blocks are plain allocations.
class TLargeBlockDeleter
{
public:
    TLargeBlockDeleter() = default;
    explicit TLargeBlockDeleter(bool aligned)
        : m_aligned(aligned)
    { }
    void operator()(std::byte *block) const;

private:
    bool m_aligned = false;
};

using TLargeBlock = std::unique_ptr<std::byte[], TLargeBlockDeleter>;

inline constexpr std::size_t kHugeBlock = std::size_t(2) << 20;

// Uninitialised; raises std::bad_alloc as new does.
TLargeBlock allocateLargeBlock(std::size_t bytes);

} // namespace kiv
