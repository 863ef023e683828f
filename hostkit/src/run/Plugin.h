// Filter libraries: loading one to run it, and listing the filters of a
// folder from their property lists without running them.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "kivo/pluginapi/PluginApi.h"

namespace kivo::hostkit {

struct PluginError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Resource id of a filter's property list (and scripting terminology).
inline constexpr int32_t kPropertyListId = 16000;

// A loaded filter library with its entry point; released with the object.
class FilterLibrary {
public:
    // Throws PluginError when path is missing, cannot be loaded or exports
    // no PluginMain.
    explicit FilterLibrary(const std::string& path);
    ~FilterLibrary();
    FilterLibrary(const FilterLibrary&) = delete;
    FilterLibrary& operator=(const FilterLibrary&) = delete;

    PluginMainProc entry() const { return entry_; }
    void* handle() const { return library_; }

private:
    void* library_ = nullptr;
    PluginMainProc entry_ = nullptr;
};

// What a filter's property list says of it.
struct FilterListing {
    std::string file;      // the library's file name within the folder
    std::string name;      // 'name': the menu item
    std::string category;  // 'catg': the menu category
    bool hasModes = false;
    std::vector<int16_t> modes;  // 'mode': the image modes it supports
};

// The filters (files *.8bf whose property list has kind '8BFM') of folder,
// by category and name. Files that are not such filters are described in
// problems. Throws PluginError when the folder cannot be searched.
std::vector<FilterListing> listFilters(const std::string& folder, std::vector<std::string>& problems);

// The property list's 'mode' flags (16 bits): bit m is set when image mode m
// is supported.
std::vector<int16_t> modesOfFlags(uint16_t flags);

}  // namespace kivo::hostkit
