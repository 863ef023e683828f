/*
 * Replaces a file as a whole: the new contents go into a temporary file in the target's own
 * folder, which is renamed over the target once it has been flushed to disk. Until that rename the
 * old file is untouched, and a failure unwinds through the destructor of TemporaryFile, which
 * removes the partial file. The order is fixed: the caller's callback writes, finish sets the
 * permissions and closes, then renameTo commits.
 */
#include "images/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "images/ImageFile.h"

namespace kivo::hostapp {

namespace {

// The temporary file: removed when it goes out of scope uncommitted.
class TemporaryFile {
public:
    // With "img/a.jpg" the folder is "img" and the pattern "img/.a.jpg.tmp-XXXXXX"; "/a.jpg" keeps
    // "/" as its folder and a bare name gets ".". Staying beside the target keeps both names on
    // one file system, which rename needs.
    explicit TemporaryFile(const std::string& target) {
        size_t slash = target.rfind('/');
        folder_ = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
        std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
        std::string pattern =
            (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + "." + base + ".tmp-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        int descriptor = mkostemp(name.data(), O_CLOEXEC);
        if (descriptor < 0) return;
        path_ = name.data();
        file_ = fdopen(descriptor, "w+b");
        if (!file_) close(descriptor);
    }
    ~TemporaryFile() {
        if (file_) std::fclose(file_);
        if (!path_.empty() && !committed_) unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    std::FILE* file() const { return file_; }
    const std::string& folder() const { return folder_; }

    // Flushes, gives the file its final permissions and closes it; errno on failure.
    bool finish(mode_t mode) {
        bool ok = std::fflush(file_) == 0 && fsync(fileno(file_)) == 0 && fchmod(fileno(file_), mode) == 0;
        // fclose may overwrite errno, so the reason of an earlier failed step is kept and put back
        // for the caller's message.
        int error = errno;
        ok = std::fclose(file_) == 0 && ok;
        file_ = nullptr;
        if (!ok && error) errno = error;
        return ok;
    }
    bool renameTo(const std::string& target) {
        if (std::rename(path_.c_str(), target.c_str()) != 0) return false;
        committed_ = true;
        return true;
    }

private:
    std::string folder_;
    std::string path_;
    std::FILE* file_ = nullptr;
    bool committed_ = false;
};

// An existing file keeps its permissions; a new one gets the usual 0666 less the umask.
mode_t finalMode(const std::string& path) {
    struct stat existing {};
    if (stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) return existing.st_mode & 07777;
    // umask can only be read by setting it, so it is cleared and put back at once; with 022 a new
    // file gets 0644.
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

[[noreturn]] void failWithErrno(const std::string& message) { throw ImageError(message + ": " + std::strerror(errno)); }

}  // namespace

void replaceFile(const std::string& path, const std::function<void(std::FILE*)>& write) {
    TemporaryFile temporary(path);
    if (!temporary.file()) failWithErrno(path + ": cannot create a temporary file in " + temporary.folder());
    try {
        write(temporary.file());
    } catch (const ImageError& error) {
        throw ImageError(path + ": " + error.what());
    } catch (const std::bad_alloc&) {
        throw ImageError(path + ": not enough memory");
    }
    if (std::ferror(temporary.file())) failWithErrno(path + ": cannot write");
    if (!temporary.finish(finalMode(path))) failWithErrno(path + ": cannot write");
    if (!temporary.renameTo(path)) failWithErrno(path + ": cannot replace");
}

}  // namespace kivo::hostapp
