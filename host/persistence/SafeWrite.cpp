#include "persistence/SafeWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <exception>
#include <optional>

#include "kivo/system/Library.h"
#include "kivo/system/ReplacementFile.h"

namespace kivo::filter {

namespace {

bool writeAll(int fd, const std::string& content) {
    size_t written = 0;
    while (written < content.size()) {
        ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

// The file that path finally names, through any chain of symbolic links (a
// link to a file not yet there names the file it would create).
std::optional<std::string> linkTarget(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::string link(PATH_MAX, '\0');
        ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
        if (length <= 0 || static_cast<size_t>(length) >= link.size()) return std::nullopt;
        link.resize(static_cast<size_t>(length));
        std::string folder = system::folderOf(path);
        path = link.front() == '/' || path.find('/') == std::string::npos ? link : folder + "/" + link;
    }
    return std::nullopt;  // a loop of links
}

// The content written over the file itself: the space is reserved first, so
// a full disk stops the write before anything of the old content is lost.
bool rewriteInPlace(const std::string& path, const std::string& content) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const auto size = static_cast<off_t>(content.size());
    bool ok = (size == 0 || ::posix_fallocate(fd, 0, size) == 0) && writeAll(fd, content) &&
              ::ftruncate(fd, size) == 0 && ::fsync(fd) == 0;
    return (::close(fd) == 0) && ok;
}

bool replace(const std::string& path, const std::string& content) {
    const std::optional<std::string> target = linkTarget(path);
    if (!target) return false;
    struct stat existing {};
    const bool exists = ::stat(target->c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) return false;

    system::ReplacementFile temporary(*target);
    if (!temporary.created())
        return exists && (errno == EACCES || errno == EPERM) && rewriteInPlace(*target, content);
    if (!writeAll(temporary.descriptor(), content)) return false;
    return temporary.commit(exists ? std::optional<mode_t>(existing.st_mode & 07777) : std::nullopt);
}

}  // namespace

bool writeFileAtomically(const std::string& path, const std::string& content) noexcept {
    try {
        return replace(path, content);
    } catch (const std::exception&) {
        return false;  // no memory for a path
    }
}

}  // namespace kivo::filter
