// Process-wide values of the filter library: its folder, the current Stack's
// name, and the host window of the current call.
#pragma once

#include <cstdint>
#include <string>

namespace kivo::filter {

// The folder of the filter's own library file; modules, data file and Stack
// files are found from it.
const std::string& filterFolder();
// Only for tests that run the filter's code outside its library.
void setFilterFolder(const std::string& folder);

// This library's handle for looking up its own resources (dialogs, menu,
// cursors, bitmap); null when the filter's code is linked into the main
// program, whose resources are then the ones found.
void* thisLibrary();

// "Custom" when the library is loaded and after any edit; the base name of
// the file after Load Stack or Save Stack.
std::string& stackName();

// The host's main window: owner of the dialogs and key of the data file.
intptr_t& hostWindow();

inline constexpr const char* kCustomStackName = "Custom";

}  // namespace kivo::filter
