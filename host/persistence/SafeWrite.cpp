#include "persistence/SafeWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>

#include "kivo/system/OutputFile.h"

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
    system::OutputFile output(path);
    if (!output.opened()) {
        // A folder that cannot take a temporary file: an existing file is rewritten where it lies.
        struct stat existing {};
        return (errno == EACCES || errno == EPERM) && ::stat(output.target().c_str(), &existing) == 0 &&
               S_ISREG(existing.st_mode) && rewriteInPlace(output.target(), content);
    }
    return writeAll(output.descriptor(), content) && output.commit();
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
