/*
 * Makes a folder of its own under TMPDIR, or /tmp when that is unset or empty, and removes it with
 * the object, after first sweeping out folders of the same prefix whose writer is gone.
 */
#include "kivo/system/TemporaryFolder.h"

#include <dirent.h>

#include <cstdlib>
#include <filesystem>

#include "WriterProcess.h"

namespace kivo::system {

namespace {

std::string temporaryRoot() {
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

void removeStaleFolders(const std::string& root, const std::string& prefix) {
    DIR* folder = opendir(root.c_str());
    if (!folder) return;
    while (dirent* entry = readdir(folder)) {
        std::error_code ignored;
        if (isStale(entry->d_name, prefix)) std::filesystem::remove_all(root + "/" + entry->d_name, ignored);
    }
    closedir(folder);
}

}  // namespace

TemporaryFolder::TemporaryFolder(const std::string& prefix) {
    const std::string root = temporaryRoot();
    removeStaleFolders(root, prefix + "-");
    std::string pattern = root + "/" + prefix + "-" + std::to_string(getpid()) + "-XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern then holds the real name; on failure path_
    // stays unset.
    if (mkdtemp(pattern.data())) path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    if (created()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace kivo::system
