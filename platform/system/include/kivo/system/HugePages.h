// Advice to the kernel on memory the caller already holds.
#pragma once

#include <cstddef>

namespace kivo::system {

// Asks the kernel to back the whole 2 MiB pages inside [block, block + bytes)
// with huge pages. Work that reads a large array at random (the sieve's zone
// nodes) then misses the address-translation caches far less often. Best done
// before the memory is first written; a refusal changes nothing, and the
// contents are never touched.
void adviseHugePages(void* block, size_t bytes);

}  // namespace kivo::system
