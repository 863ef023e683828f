#include "state/FilterLibrary.h"

#include <dlfcn.h>

#include "kivo/system/Library.h"

namespace kivo::filter {

namespace {

std::string& folderValue() {
    static std::string folder;
    return folder;
}

// When the library is loaded: record its folder and name the Stack "Custom".
__attribute__((constructor)) void onLibraryLoad() {
    folderValue() = system::folderOf(system::moduleFileName(reinterpret_cast<const void*>(&onLibraryLoad)));
    stackName() = kCustomStackName;
}

}  // namespace

const std::string& filterFolder() { return folderValue(); }
void setFilterFolder(const std::string& folder) { folderValue() = folder; }

void* thisLibrary() {
    static void* const library = [] {
        const std::string file = system::moduleFileName(reinterpret_cast<const void*>(&thisLibrary));
        // Already loaded, so this only names it; the reference is dropped at
        // once, leaving the library's own count as the host made it. The main
        // program is never found by name this way, which answers null.
        void* handle = file.empty() ? nullptr : dlopen(file.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (handle) dlclose(handle);
        return handle;
    }();
    return library;
}

std::string& stackName() {
    static std::string name = kCustomStackName;
    return name;
}

intptr_t& hostWindow() {
    static intptr_t window = 0;
    return window;
}

}  // namespace kivo::filter
