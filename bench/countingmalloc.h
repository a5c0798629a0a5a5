#pragma once

// Counts the calls to malloc, calloc and realloc of the whole process (C++ new comes through
// malloc; aligned allocations are not counted), for benchmarks that report allocations per row.
// Include it in one translation unit of a benchmark program only: it defines the C allocator's
// entry points, which then stand in front of the C library's for every library of the process.
// The counters are spread over cache lines by thread, so that threads counting side by side do
// not make each other wait. Under AddressSanitizer, which has its own allocator, nothing is
// counted (the allocations read 0).

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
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
};

inline std::array<Counter, 16> g_counters;

inline void count()
{
    // Thread handles lie a stack apart: their high bits, mixed, pick the line.
    const auto slot = (std::uint64_t(pthread_self()) * 0x9E3779B97F4A7C15ull) >> 60;
    g_counters[slot].calls.fetch_add(1, std::memory_order_relaxed);
}

// Allocations so far, by every thread.
inline std::int64_t allocations()
{
    std::int64_t total = 0;
    for (const Counter &counter : g_counters)
        total += counter.calls.load(std::memory_order_relaxed);
    return total;
}

} // namespace kiv::benchalloc

#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void *malloc(std::size_t size)
{
    kiv::benchalloc::count();
    return __libc_malloc(size);
}
void *calloc(std::size_t count, std::size_t size)
{
    kiv::benchalloc::count();
    return __libc_calloc(count, size);
}
void *realloc(void *block, std::size_t size)
{
    kiv::benchalloc::count();
    return __libc_realloc(block, size);
}
void free(void *block)
{
    __libc_free(block);
}
}
#endif
