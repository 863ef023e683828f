#include "kivo/system/Library.h"

#include <dlfcn.h>

#include "kivo/system/SharedObject.h"

namespace kivo::system {

namespace {
thread_local std::string lastError;
}

LibraryHandle loadLibrary(const std::string& path) {
    // A file the loader would map and then fault on is refused here; a bare
    // name is left to the loader's own search.
    if (path.find('/') != std::string::npos) {
        if (std::string problem = sharedObjectProblem(path); !problem.empty()) {
            lastError = path + ": " + problem;
            return nullptr;
        }
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* message = dlerror();
        lastError = message ? message : "unknown error";
    }
    return handle;
}

void* findExport(LibraryHandle library, const char* name) { return library ? dlsym(library, name) : nullptr; }

void releaseLibrary(LibraryHandle library) {
    if (library) dlclose(library);
}

std::string lastLoadError() { return lastError; }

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
