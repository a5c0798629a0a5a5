#include "platform/db/largeblock.h"

#include <new>
#include <sys/mman.h>

namespace kiv {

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

} // namespace kiv
