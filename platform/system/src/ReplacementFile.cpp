/*
 * Replaces a file's content in one step. Construction clears leftovers and creates a temporary
 * file under a new name, the content is written through its descriptor, and commit() flushes,
 * closes and renames it. The descriptor is closed even when commit() fails, so an object has one
 * try; path_ and committed_ then tell the destructor whether a file is left to remove.
 */
#include "kivo/system/ReplacementFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "WriterProcess.h"

namespace kivo::system {

namespace {

constexpr const char* kMarker = ".kivo-tmp-";

struct Location {
    std::string folder;  // "" for the current folder
    std::string name;
};

Location locate(const std::string& target) {
    size_t slash = target.rfind('/');
    if (slash == std::string::npos) return {"", target};
    return {target.substr(0, slash + 1), target.substr(slash + 1)};
}

// ".NAME.kivo-tmp-": what every temporary file of target's name begins with.
std::string namePrefix(const Location& location) { return "." + location.name + kMarker; }

}  // namespace

void removeStaleReplacements(const std::string& target) {
    const Location location = locate(target);
    const std::string prefix = namePrefix(location);
    DIR* folder = opendir(location.folder.empty() ? "." : location.folder.c_str());
    if (!folder) return;
    while (dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (isStale(name, prefix)) unlink((location.folder + name).c_str());
    }
    closedir(folder);
}

ReplacementFile::ReplacementFile(const std::string& target) : target_(target) {
    removeStaleReplacements(target);
    const Location location = locate(target);
    // For target out/a.txt and process 42 the stem is out/.a.txt.kivo-tmp-42- and six random
    // characters follow.
    const std::string stem = location.folder + namePrefix(location) + std::to_string(getpid()) + "-";
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::minstd_rand random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = stem;
        for (int i = 0; i < 6; ++i) candidate += kLetters[random() % (sizeof kLetters - 1)];
        // Created as any new file is, so the umask gives it its usual mode.
        descriptor_ = open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor_ >= 0) {
            path_ = std::move(candidate);
            return;
        }
        // Only a name already taken leads to another try; otherwise errno from open() is left for
        // the caller.
        if (errno != EEXIST) return;
    }
}

ReplacementFile::~ReplacementFile() {
    if (descriptor_ >= 0) close(descriptor_);
    // path_ is set only once a file was created, so an empty one means there is nothing of this
    // object's to remove.
    if (!path_.empty() && !committed_) unlink(path_.c_str());
}

bool ReplacementFile::commit(std::optional<mode_t> mode) {
    if (descriptor_ < 0) return false;
    // Content and mode are settled before the rename, so the target's name never shows a file with
    // the temporary mode when one was given.
    bool ok = fsync(descriptor_) == 0 && (!mode || fchmod(descriptor_, *mode) == 0);
    // Saved before close(), which may set errno itself and hide why the flush or the mode change
    // failed.
    int error = errno;
    ok = close(descriptor_) == 0 && ok;
    descriptor_ = -1;
    // When only the rename fails, its own errno stands, and the temporary file waits for the
    // destructor.
    if (ok && std::rename(path_.c_str(), target_.c_str()) == 0) {
        committed_ = true;
        return true;
    }
    if (!ok && error) errno = error;
    return false;
}

}  // namespace kivo::system
