/*
 * Gathers a file's new content apart from its target, which receives it on commit. The constructor
 * follows symbolic links and then chooses by what it finds: a regular or absent file gets a
 * temporary file beside it, a character device or FIFO gets a file in memory, and the rest is
 * refused with a reason and errno. Either way the content collects behind descriptor_. commit()
 * then renames the temporary file over the target, or copies the memory file to the device; the
 * destructor closes what is still open and removes an uncommitted temporary file.
 */
#include "kivo/system/OutputFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>

#include "WriterProcess.h"
#include "kivo/system/Library.h"

namespace kivo::system {

namespace {

constexpr const char* kMarker = ".kivo-tmp-";

struct Location {
    std::string folder;  // "" for the current folder
    std::string name;
};

// The folder keeps its trailing slash, so that folder and name join as they are: "out/a.txt"
// splits into "out/" and "a.txt", and "/a" into "/" and "a".
Location locate(const std::string& target) {
    size_t slash = target.rfind('/');
    if (slash == std::string::npos) return {"", target};
    return {target.substr(0, slash + 1), target.substr(slash + 1)};
}

// ".NAME.kivo-tmp-": what every temporary file of target's name begins with.
std::string namePrefix(const Location& location) { return "." + location.name + kMarker; }

// The file that path finally names, through any chain of symbolic links (a
// link to a file not yet there names the file it would create); nothing for
// a loop of links.
std::optional<std::string> linkTarget(std::string path) {
    // A chain of 40 links or more counts as a loop, which is how a circular one ends.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::string link(PATH_MAX, '\0');
        ssize_t length = readlink(path.c_str(), link.data(), link.size());
        // A link that fills the buffer may have been cut off, so it is refused rather than
        // followed to another file.
        if (length <= 0 || static_cast<size_t>(length) >= link.size()) return std::nullopt;
        link.resize(static_cast<size_t>(length));
        // A relative link counts from the folder that holds it: /a/b pointing to c gives /a/c. For
        // a path without a slash that is the current folder already, so the link serves as it is.
        path = link.front() == '/' || path.find('/') == std::string::npos ? link : folderOf(path) + "/" + link;
    }
    return std::nullopt;
}

}  // namespace

void removeStaleReplacements(const std::string& target) {
    const Location location = locate(target);
    const std::string prefix = namePrefix(location);
    DIR* folder = opendir(location.folder.empty() ? "." : location.folder.c_str());
    // Removal is best effort: when the folder cannot be opened, the leftovers stay and the caller
    // is not told.
    if (!folder) return;
    while (dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (isStale(name, prefix)) unlink((location.folder + name).c_str());
    }
    closedir(folder);
}

OutputFile::OutputFile(const std::string& path) {
    const std::optional<std::string> target = linkTarget(path);
    if (!target) {
        refuse("is a loop of symbolic links", ELOOP);
        return;
    }
    target_ = *target;
    struct stat existing {};
    existed_ = stat(target_.c_str(), &existing) == 0;
    if (!existed_ || S_ISREG(existing.st_mode)) {
        // The mask keeps the permission bits with set-user-ID, set-group-ID and sticky. For an
        // absent file the value means nothing, and finish() applies it only when existed_ is set.
        keptMode_ = existing.st_mode & 07777;
        createTemporary();
    } else if (S_ISCHR(existing.st_mode) || S_ISFIFO(existing.st_mode)) {
        openInPlace(existing.st_mode);
    } else if (S_ISDIR(existing.st_mode)) {
        refuse("is a folder", EISDIR);
    } else {
        refuse(S_ISBLK(existing.st_mode) ? "is a block device, which is never written" : "is not a file that can be written",
               EINVAL);
    }
}

// errno is set last, because storing the text may allocate and change it.
void OutputFile::refuse(const std::string& problem, int error) {
    problem_ = problem;
    errno = error;
}

void OutputFile::openInPlace(unsigned mode) {
    inPlace_ = true;
    // Opened without waiting: a FIFO without a reader fails with ENXIO.
    device_ = open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (device_ < 0) {
        const int error = errno;
        return refuse(S_ISFIFO(mode) && error == ENXIO ? "is a FIFO that no process reads" : std::strerror(error), error);
    }
    // Not waiting was for the open alone. With the flag cleared, sendToDevice() waits for a slow
    // reader instead of failing with EAGAIN.
    fcntl(device_, F_SETFL, fcntl(device_, F_GETFL) & ~O_NONBLOCK);
    // The content is gathered in memory and sent whole when committed: a
    // writer may seek, and a failed one sends nothing.
    descriptor_ = memfd_create("kivo-output", MFD_CLOEXEC);
    if (descriptor_ < 0) return refuse(std::strerror(errno), errno);
    // This path reaches the memory file by name through the open descriptor, so it works only
    // while descriptor_ is open. It is not a file to unlink, which is why the destructor tests
    // inPlace_.
    path_ = "/proc/self/fd/" + std::to_string(descriptor_);
}

void OutputFile::createTemporary() {
    removeStaleReplacements(target_);
    const Location location = locate(target_);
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
        // Only a name already taken is worth another six letters; any other error ends the search
        // and is reported below.
        if (errno != EEXIST) break;
    }
    const int error = errno;
    refuse("cannot create a temporary file in " + folderOf(target_) + ": " + std::strerror(error), error);
}

OutputFile::~OutputFile() {
    if (descriptor_ >= 0) close(descriptor_);
    if (device_ >= 0) close(device_);
    if (!inPlace_ && !path_.empty() && !committed_) unlink(path_.c_str());
}

// Reads by explicit offset from byte 0, so it does not matter where the writer left the file
// position.
bool OutputFile::sendToDevice() {
    char buffer[1 << 16];
    for (off_t at = 0;;) {
        ssize_t n = pread(descriptor_, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        at += n;
        // write may take only a part: if 4096 of 65536 bytes went out, the next call goes on at
        // byte 4096.
        for (ssize_t sent = 0; sent < n;) {
            ssize_t m = write(device_, buffer + sent, static_cast<size_t>(n - sent));
            if (m < 0 && errno == EINTR) continue;
            if (m <= 0) return false;
            sent += m;
        }
    }
}

// Flushes and closes the temporary file without renaming it. A call after a successful one returns
// true at once, so commit() works whether or not finish() ran before. For a device it leaves the
// memory file open, since sendToDevice() still has to read it.
bool OutputFile::finish() {
    if (finished_ || (inPlace_ && descriptor_ >= 0)) return true;
    if (descriptor_ < 0) return false;
    // The flush comes before the rename, so that the target's name is not given to content that
    // has yet to reach the disk.
    bool ok = fsync(descriptor_) == 0 && (!existed_ || fchmod(descriptor_, keptMode_) == 0);
    int error = errno;
    ok = close(descriptor_) == 0 && ok;
    descriptor_ = -1;
    if (!ok && error) errno = error;
    finished_ = ok;
    return ok;
}

bool OutputFile::commit() {
    if (!inPlace_) {
        committed_ = finish() && std::rename(path_.c_str(), target_.c_str()) == 0;
        return committed_;
    }
    // Negative after a refusal or an earlier commit, so the content is not sent twice.
    if (descriptor_ < 0) return false;
    // Unlike the rename, this is not all or nothing: when a write fails midway, the bytes before
    // it have already gone out.
    bool ok = sendToDevice();
    int error = errno;
    ok = close(descriptor_) == 0 && ok;
    ok = close(device_) == 0 && ok;
    descriptor_ = device_ = -1;
    if (!ok && error) errno = error;
    committed_ = ok;
    return ok;
}

}  // namespace kivo::system
