#include "images/ReplaceFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "images/ImageFile.h"
#include "kivo/system/Library.h"
#include "kivo/system/ReplacementFile.h"

namespace kivo::filterhost {

namespace {

// An existing file keeps its permissions; a new one has those it was created with.
std::optional<mode_t> keptMode(const std::string& path) {
    struct stat existing {};
    if (stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) return existing.st_mode & 07777;
    return std::nullopt;
}

std::string folderName(const std::string& path) {
    std::string folder = system::folderOf(path);
    return path.find('/') == std::string::npos ? "." : folder.empty() ? "/" : folder;
}

[[noreturn]] void failWithErrno(const std::string& message) { throw ImageError(message + ": " + std::strerror(errno)); }

// A stream of its own over the temporary file's descriptor, closed (and its
// errors seen) before the file is committed.
struct Stream {
    std::FILE* file = nullptr;
    ~Stream() {
        if (file) std::fclose(file);
    }
    bool close() {
        bool ok = std::fflush(file) == 0 && !std::ferror(file);
        int error = errno;
        ok = std::fclose(file) == 0 && ok;
        file = nullptr;
        if (!ok && error) errno = error;
        return ok;
    }
};

}  // namespace

void replaceFile(const std::string& path, const std::function<void(std::FILE*)>& write) {
    system::ReplacementFile temporary(path);
    if (!temporary.created()) failWithErrno(path + ": cannot create a temporary file in " + folderName(path));
    Stream stream;
    int descriptor = dup(temporary.descriptor());
    if (descriptor >= 0 && !(stream.file = fdopen(descriptor, "w+b"))) close(descriptor);
    if (!stream.file) failWithErrno(path + ": cannot write");
    try {
        write(stream.file);
    } catch (const ImageError& error) {
        throw ImageError(path + ": " + error.what());
    } catch (const std::bad_alloc&) {
        throw ImageError(path + ": not enough memory");
    }
    if (!stream.close()) failWithErrno(path + ": cannot write");
    if (!temporary.commit(keptMode(path))) failWithErrno(path + ": cannot replace");
}

}  // namespace kivo::filterhost
