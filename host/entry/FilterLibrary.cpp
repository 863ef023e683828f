#include "entry/FilterLibrary.h"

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

std::string& stackName() {
    static std::string name = kCustomStackName;
    return name;
}

intptr_t& hostWindow() {
    static intptr_t window = 0;
    return window;
}

}  // namespace kivo::filter
