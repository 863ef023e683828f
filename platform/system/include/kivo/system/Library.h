// Dynamic libraries: load by path, look up an export, release; and the file
// a piece of code was loaded from.
#pragma once

#include <string>

namespace kivo::system {

using LibraryHandle = void*;

// Loads the shared library at path; null when it cannot be loaded, with the
// reason in *why when why is given. A file that is not a whole shared object
// of this machine is refused before the system loader sees it.
LibraryHandle loadLibrary(const std::string& path, std::string* why = nullptr);

// The address of the exported symbol name, or null.
void* findExport(LibraryHandle library, const char* name);

void releaseLibrary(LibraryHandle library);

// The full path of the library (or program) that contains address.
std::string moduleFileName(const void* address);

// The folder part of a path: everything before its last "/" ("/" for a file
// at the root, "." for a bare file name).
std::string folderOf(const std::string& path);

}  // namespace kivo::system
