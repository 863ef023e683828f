// A folder of this process's own for files that live as long as an object:
// TMPDIR (or /tmp)/PREFIX-PID-XXXXXX, removed with its content when the
// object goes. A process that is killed cannot remove it, so every new one
// first removes the folders of the same prefix whose process is gone.
#pragma once

#include <string>

namespace kivo::system {

class TemporaryFolder {
public:
    // When the folder cannot be made, created() is false and errno tells why.
    explicit TemporaryFolder(const std::string& prefix);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    bool created() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace kivo::system
