#pragma once

// Counts the calls to malloc, calloc and realloc of the whole process (C++ new comes through
// malloc; aligned allocations are not counted), for benchmarks that report allocations per row.
// Include it in one translation unit of a benchmark program only: it defines the C allocator's
// entry points, which then stand in front of the C library's for every library of the process.
// The counters are spread over cache lines by thread, so that threads counting side by side do
// not make each other wait. Under AddressSanitizer, which has its own allocator, nothing is
// counted (the allocations read 0).
//
// Defined before the include, KIV_BENCH_COUNT_BYTES also keeps the bytes the process holds (each
// block's usable size, added when it is made and taken off when it is freed) from the time the
// program calls countBytesFromNow(), at the price of a size lookup on every call; until then,
// and without it, the bytes read 0. A difference of two readings after that call is the change
// of the bytes held between them.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <malloc.h>
#include <pthread.h>

extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *block, std::size_t size);
void __libc_free(void *block);
}

namespace kiv::benchalloc {

struct alignas(64) Counter
{
    std::atomic<std::int64_t> calls {0};
    std::atomic<std::int64_t> bytes {0};
};

inline std::array<Counter, 16> g_counters;
// Set once, before the measured steps start threads of their own.
inline bool g_countBytes = false;

inline void countBytesFromNow()
{
    g_countBytes = true;
}

inline Counter &ownCounter()
{
    // Thread handles lie a stack apart: their high bits, mixed, pick the line.
    const auto slot = (std::uint64_t(pthread_self()) * 0x9E3779B97F4A7C15ull) >> 60;
    return g_counters[slot];
}

inline void count()
{
    ownCounter().calls.fetch_add(1, std::memory_order_relaxed);
}

// A block made (positive) or given back (negative); nothing unless bytes are counted.
inline void countBytes([[maybe_unused]] void *block, [[maybe_unused]] int sign)
{
#if defined(KIV_BENCH_COUNT_BYTES)
    if (block && g_countBytes)
        ownCounter().bytes.fetch_add(
            sign * std::int64_t(malloc_usable_size(block)), std::memory_order_relaxed);
#endif
}

// Allocations so far, by every thread.
inline std::int64_t allocations()
{
    std::int64_t total = 0;
    for (const Counter &counter : g_counters)
        total += counter.calls.load(std::memory_order_relaxed);
    return total;
}

// Bytes held in blocks now, by every thread (see KIV_BENCH_COUNT_BYTES).
inline std::int64_t heldBytes()
{
    std::int64_t total = 0;
    for (const Counter &counter : g_counters)
        total += counter.bytes.load(std::memory_order_relaxed);
    return total;
}

} // namespace kiv::benchalloc

#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void *malloc(std::size_t size)
{
    kiv::benchalloc::count();
    void *block = __libc_malloc(size);
    kiv::benchalloc::countBytes(block, 1);
    return block;
}
void *calloc(std::size_t count, std::size_t size)
{
    kiv::benchalloc::count();
    void *block = __libc_calloc(count, size);
    kiv::benchalloc::countBytes(block, 1);
    return block;
}
void *realloc(void *block, std::size_t size)
{
    kiv::benchalloc::count();
    kiv::benchalloc::countBytes(block, -1);
    void *moved = __libc_realloc(block, size);
    // A failed realloc keeps the old block; a zero size frees it.
    kiv::benchalloc::countBytes(moved ? moved : size ? block : nullptr, 1);
    return moved;
}
void free(void *block)
{
    kiv::benchalloc::countBytes(block, -1);
    __libc_free(block);
}
}
#endif
