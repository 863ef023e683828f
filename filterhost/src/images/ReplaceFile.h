// Replacing a file all at once: the new content goes to a temporary file in
// the same folder (so the rename stays within one file system), which is
// flushed to the disk and renamed over the target only when complete.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace kivo::system {
class OutputFile;
}

namespace kivo::filterhost {

// A replacement written in full and flushed to the disk, waiting to be put in
// place: a batch writes several at once and puts them in place in its own
// order. One that is never committed is removed, and path stays as it was.
class StagedFile {
public:
    // Calls write with an empty temporary file and flushes it. When write
    // throws, or flushing or closing fails, the temporary file is removed and
    // an ImageError naming path is thrown (a write's own ImageError gets path
    // put in front of its message).
    StagedFile(const std::string& path, const std::function<void(std::FILE*)>& write);
    StagedFile(StagedFile&&) noexcept;
    StagedFile& operator=(StagedFile&&) noexcept;
    ~StagedFile();

    // Renames the file to path; throws an ImageError naming path when that fails.
    void commit();

private:
    std::string path_;
    std::unique_ptr<system::OutputFile> output_;
};

// The file staged and committed at once.
void replaceFile(const std::string& path, const std::function<void(std::FILE*)>& write);

}  // namespace kivo::filterhost
