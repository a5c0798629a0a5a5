#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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

// Large blocks made resident ahead of their use by a thread of its own, while a store fills from
// a long result: the kernel's share of fresh memory (zeroing each page, on a virtual machine the
// host backing it too) then runs beside the filling instead of inside it. A size asked for a
// second time is one that repeats (full chunks, the arena's largest blocks); from then on one
// block of it is kept ready. The thread starts at that second request, so small stores never
// start it, and it ends, with the blocks not taken freed, when the reserve is destroyed.
class TLargeBlockReserve
{
public:
    TLargeBlockReserve() = default;
    ~TLargeBlockReserve();
    TLargeBlockReserve(const TLargeBlockReserve &) = delete;
    TLargeBlockReserve &operator=(const TLargeBlockReserve &) = delete;

    // A block of `bytes`: the ready one when there is one, else a fresh one (never waits).
    TLargeBlock take(std::size_t bytes);
    // How many blocks take has answered ready: how much of the kernel's work the thread took.
    std::size_t readyTaken() const;

private:
    struct Lane
    {
        std::size_t bytes = 0;
        int requests = 0;
        TLargeBlock ready;
    };

    void run();
    Lane *wantedLane();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Lane> m_lanes;
    std::size_t m_readyTaken = 0;
    bool m_stop = false;
    std::thread m_thread;
};

// Allocates from `reserve` when there is one and the block is large, else as allocateLargeBlock.
TLargeBlock allocateLargeBlock(std::size_t bytes, TLargeBlockReserve *reserve);

} // namespace kiv
