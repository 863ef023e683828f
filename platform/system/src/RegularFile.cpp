/*
 * Reads a regular file whole into a string, within a bound. Kind and size are checked on the open
 * descriptor, so they describe the very file that is read, even if the path is renamed meanwhile.
 * The bound is checked again on the bytes that arrive, because the size can change after the
 * check. Each refusal writes its reason to *why, which must not be null.
 */
#include "kivo/system/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kivo::system {

namespace {

std::string sizeText(size_t bytes) {
    return bytes % (size_t(1) << 20) == 0 ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes) + " bytes";
}

}  // namespace

std::optional<std::string> readRegularFile(const std::string& path, size_t limit, std::string* why) {
    // Opened without waiting, so a FIFO without a writer is seen for what it is.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *why = std::strerror(errno);
        return std::nullopt;
    }
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        *why = std::strerror(errno);
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        *why = S_ISDIR(info.st_mode) ? "is a folder" : "is not a regular file";
        return std::nullopt;
    }
    const std::string tooLarge = "is larger than " + sizeText(limit);
    if (static_cast<unsigned long long>(info.st_size) > limit) {
        *why = tooLarge;
        return std::nullopt;
    }
    // Read to one byte past the bound: a file that grows is still bounded.
    std::string content(static_cast<size_t>(info.st_size) + 1, '\0');
    size_t length = 0;
    for (;;) {
        if (length == content.size()) {
            if (length > limit) break;
            // The buffer starts one byte larger than the reported size, so an unchanged file meets
            // its end without growing it. A file reported as 0 bytes grows it 1, 2, 4 and so on,
            // up to limit + 1; filling that proves the file too large.
            content.resize(std::min(limit + 1, content.size() * 2));
        }
        const ssize_t n = read(fd, content.data() + length, content.size() - length);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *why = std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0) break;
        length += static_cast<size_t>(n);
    }
    if (length > limit) {
        *why = tooLarge;
        return std::nullopt;
    }
    content.resize(length);
    return content;
}

}  // namespace kivo::system
