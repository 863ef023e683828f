// The memory a loaded library occupies: its readable segments. What a
// library's records point at is read only where it lies inside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "kivo/resources/Resources.h"

namespace kivo::resources {

// The table library exports, unchecked; null when it has none.
const ResourceTable* exportedTable(void* library);

class LibraryMemory {
public:
    // The segments of library (a handle from the system layer's loadLibrary),
    // or of the main program when library is null.
    explicit LibraryMemory(void* library);

    // Whether all of [address, address + bytes) is readable memory of the library.
    bool holds(const void* address, size_t bytes) const;
    // Whether text is a whole string, its NUL included, inside the library.
    bool holdsString(const char* text) const;

private:
    std::vector<std::pair<uintptr_t, uintptr_t>> ranges_;  // [first, end)
};

}  // namespace kivo::resources
