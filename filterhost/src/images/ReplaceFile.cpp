/*
 * Stages a file's new content through a C stream and puts it in place on commit. The constructor
 * lets the caller write, closes the stream, then finishes the output; a throw on the way leaves no
 * StagedFile to commit.
 */
#include "images/ReplaceFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "images/ImageFile.h"
#include "kivo/system/OutputFile.h"

namespace kivo::filterhost {

namespace {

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
        // fclose stands first so that it runs even after a failed flush.
        ok = std::fclose(file) == 0 && ok;
        // Null keeps the destructor from closing the stream a second time.
        file = nullptr;
        if (!ok && error) errno = error;
        return ok;
    }
};

}  // namespace

StagedFile::StagedFile(const std::string& path, const std::function<void(std::FILE*)>& write)
    : path_(path), output_(std::make_unique<system::OutputFile>(path)) {
    if (!output_->opened()) throw ImageError(path + ": " + output_->problem());
    Stream stream;
    // fclose closes the descriptor it was given, so the stream gets a duplicate and output_ keeps
    // its own for finish().
    int descriptor = dup(output_->descriptor());
    if (descriptor >= 0 && !(stream.file = fdopen(descriptor, "w+b"))) close(descriptor);
    if (!stream.file) failWithErrno(path + ": cannot write");
    try {
        write(stream.file);
    } catch (const ImageError& error) {
        throw ImageError(path + ": " + error.what());
    } catch (const std::bad_alloc&) {
        throw ImageError(path + ": not enough memory");
    }
    // Must precede finish(): until then bytes may still sit in the stream's buffer.
    if (!stream.close()) failWithErrno(path + ": cannot write");
    if (!output_->finish()) failWithErrno(path + ": cannot replace");
}

// Defaulted here, where OutputFile is a complete type, as unique_ptr needs to delete it.
StagedFile::StagedFile(StagedFile&&) noexcept = default;
StagedFile& StagedFile::operator=(StagedFile&&) noexcept = default;
StagedFile::~StagedFile() = default;

void StagedFile::commit() {
    if (!output_->commit()) failWithErrno(path_ + (output_->inPlace() ? ": cannot write" : ": cannot replace"));
}

void replaceFile(const std::string& path, const std::function<void(std::FILE*)>& write) { StagedFile(path, write).commit(); }

}  // namespace kivo::filterhost
