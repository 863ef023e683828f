/*
 * Asks the kernel to back the whole 2 MiB pages inside a block with huge pages.
 */
#include "kivo/system/HugePages.h"

#include <cstdint>
#include <sys/mman.h>

namespace kivo::system {

namespace {
constexpr uintptr_t kHugePage = uintptr_t(2) << 20;
}

void adviseHugePages(void* block, size_t bytes) {
    const uintptr_t begin = reinterpret_cast<uintptr_t>(block);
    // Rounds inward: a block from 1 MiB to 7 MiB is advised from 2 MiB to 6 MiB, nothing outside
    // it.
    const uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
    if (!block || last <= first) return;
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);  // advice only: a refusal is fine
}

}  // namespace kivo::system
