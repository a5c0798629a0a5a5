#include "platform/db/largeblock.h"

#include <new>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

namespace kiv {

namespace {

// Lanes beyond this are served without a reserve: a store asks for two or three sizes.
constexpr std::size_t kMaxLanes = 4;

// Makes every page of the block resident (one call where the kernel offers it), then writes to
// each page through this address: on a virtual machine the first write there still stopped the
// thread that filled the block (the store's record writes), though the page was resident.
void makeResident(std::byte *block, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    ::madvise(block, bytes, MADV_POPULATE_WRITE);
#endif
    const auto page = std::size_t(::sysconf(_SC_PAGESIZE));
    for (std::size_t at = 0; at < bytes; at += page)
        static_cast<volatile std::byte *>(block)[at] = std::byte(0);
}

} // namespace

void TLargeBlockDeleter::operator()(std::byte *block) const
{
    if (m_aligned)
        ::operator delete[](block, std::align_val_t(kHugeBlock));
    else
        delete[] block;
}

TLargeBlock allocateLargeBlock(std::size_t bytes)
{
    if (bytes < kHugeBlock)
        return TLargeBlock(new std::byte[bytes], TLargeBlockDeleter(false));
    auto *block = static_cast<std::byte *>(::operator new[](bytes, std::align_val_t(kHugeBlock)));
    // Only advice: where the kernel has no huge pages to give the block keeps small ones.
    ::madvise(block, bytes - bytes % kHugeBlock, MADV_HUGEPAGE);
    return TLargeBlock(block, TLargeBlockDeleter(true));
}

TLargeBlock allocateLargeBlock(std::size_t bytes, TLargeBlockReserve *reserve)
{
    return reserve && bytes >= kHugeBlock ? reserve->take(bytes) : allocateLargeBlock(bytes);
}

TLargeBlockReserve::~TLargeBlockReserve()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

TLargeBlock TLargeBlockReserve::take(std::size_t bytes)
{
    {
        std::unique_lock lock(m_mutex);
        Lane *lane = nullptr;
        for (Lane &l : m_lanes) {
            if (l.bytes == bytes)
                lane = &l;
        }
        if (!lane && m_lanes.size() < kMaxLanes)
            lane = &m_lanes.emplace_back(Lane {bytes, 0, nullptr});
        if (lane) {
            ++lane->requests;
            if (lane->ready) {
                TLargeBlock block = std::move(lane->ready);
                ++m_readyTaken;
                lock.unlock();
                m_wake.notify_one();
                return block;
            }
            if (lane->requests >= 2 && !m_thread.joinable()) {
                try {
                    m_thread = std::thread(&TLargeBlockReserve::run, this);
                } catch (const std::system_error &) {
                    // No thread to be had: the store fills as it would without a reserve.
                    m_lanes.clear();
                }
            }
        }
    }
    m_wake.notify_one();
    return allocateLargeBlock(bytes);
}

std::size_t TLargeBlockReserve::readyTaken() const
{
    const std::lock_guard lock(m_mutex);
    return m_readyTaken;
}

TLargeBlockReserve::Lane *TLargeBlockReserve::wantedLane()
{
    for (Lane &lane : m_lanes) {
        if (lane.requests >= 2 && !lane.ready)
            return &lane;
    }
    return nullptr;
}

void TLargeBlockReserve::run()
{
    // Named for profiles and debuggers.
    pthread_setname_np(pthread_self(), "kiv-blocks");
    std::unique_lock lock(m_mutex);
    for (;;) {
        Lane *lane = nullptr;
        m_wake.wait(lock, [&] { return m_stop || (lane = wantedLane()); });
        if (m_stop)
            return;
        const std::size_t bytes = lane->bytes;
        lock.unlock();
        TLargeBlock block;
        try {
            block = allocateLargeBlock(bytes);
            makeResident(block.get(), bytes);
        } catch (const std::bad_alloc &) {
            // Out of memory: the consumer's own allocation raises it where it can be handled.
            lock.lock();
            m_lanes.clear();
            continue;
        }
        lock.lock();
        // Lanes only grow while the thread runs (cleared only above, on its own thread).
        for (Lane &l : m_lanes) {
            if (l.bytes == bytes && !l.ready && !m_stop) {
                l.ready = std::move(block);
                break;
            }
        }
    }
}

} // namespace kiv
