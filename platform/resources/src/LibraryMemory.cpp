/*
 * Collects the address ranges of a library's readable segments once, at construction, and answers
 * later questions from that list alone. The loader's link map identifies the library, and a walk
 * over the loaded objects finds its program headers. If any step fails the list stays empty and
 * every address is refused.
 */
#include "LibraryMemory.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace kivo::resources {

namespace {

struct Search {
    const link_map* library;
    std::vector<std::pair<uintptr_t, uintptr_t>>* ranges;
};

int addSegments(dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<Search*>(data);
    const char* name = info->dlpi_name ? info->dlpi_name : "";
    const char* wanted = search->library->l_name ? search->library->l_name : "";
    // Returning 0 lets the walk go on to the next object; 1 ends it.
    if (info->dlpi_addr != search->library->l_addr || std::strcmp(name, wanted) != 0) return 0;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_R)) continue;
        const uintptr_t first = info->dlpi_addr + segment.p_vaddr;
        // The size in memory also covers zero-filled data that the file does not store.
        search->ranges->emplace_back(first, first + segment.p_memsz);
    }
    return 1;
}

}  // namespace

LibraryMemory::LibraryMemory(void* library) {
    void* handle = library ? library : dlopen(nullptr, RTLD_NOW);
    link_map* map = nullptr;
    if (handle && dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map) {
        Search search{map, &ranges_};
        dl_iterate_phdr(addSegments, &search);
    }
    if (handle && !library) dlclose(handle);
}

bool LibraryMemory::holds(const void* address, size_t bytes) const {
    const auto first = reinterpret_cast<uintptr_t>(address);
    if (!address) return false;
    // Comparing with the space left avoids adding address and size, which could overflow.
    for (const auto& [start, end] : ranges_)
        if (first >= start && first <= end && bytes <= end - first) return true;
    return false;
}

bool LibraryMemory::holdsString(const char* text) const {
    const auto first = reinterpret_cast<uintptr_t>(text);
    if (!text) return false;
    // The search for the NUL stops at the segment's end, so an unterminated string is refused
    // without reading past it.
    for (const auto& [start, end] : ranges_)
        if (first >= start && first < end) return std::memchr(text, 0, end - first) != nullptr;
    return false;
}

}  // namespace kivo::resources
