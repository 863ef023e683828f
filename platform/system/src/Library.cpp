#include "kivo/system/Library.h"

#include <dlfcn.h>

#include "kivo/system/SharedObject.h"

namespace kivo::system {

// The reason goes back to the caller rather than into a thread-local
// string: this code is linked into libraries that are loaded and unloaded,
// and an unloaded library's thread-local storage cannot be held safely.
LibraryHandle loadLibrary(const std::string& path, std::string* why) {
    // A file the loader would map and then fault on is refused here; a bare
    // name is left to the loader's own search.
    if (path.find('/') != std::string::npos) {
        if (std::string problem = sharedObjectProblem(path); !problem.empty()) {
            if (why) *why = path + ": " + problem;
            return nullptr;
        }
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle && why) {
        const char* message = dlerror();
        *why = message ? message : "unknown error";
    }
    return handle;
}

void* findExport(LibraryHandle library, const char* name) { return library ? dlsym(library, name) : nullptr; }

void releaseLibrary(LibraryHandle library) {
    if (library) dlclose(library);
}

std::string moduleFileName(const void* address) {
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname) return {};
    return info.dli_fname;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace kivo::system
