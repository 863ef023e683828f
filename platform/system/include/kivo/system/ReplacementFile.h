// The new content of a file, written beside it and renamed over it when
// complete, so that a failed or interrupted write leaves the file as it was.
//
// The temporary file lives in the target's folder (the rename stays within
// one file system) and is named after the target and its writer's process:
// .NAME.kivo-tmp-PID-XXXXXX. A writer that is killed cannot remove it, so
// every new replacement of the same target first removes the temporary files
// whose writer is no longer running.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace kivo::system {

class ReplacementFile {
public:
    // Removes leftovers of target's earlier writers that are gone, then
    // creates the temporary file, with 0666 less the umask for its mode. When
    // that fails, created() is false and errno tells why.
    explicit ReplacementFile(const std::string& target);
    // Removes the temporary file unless it was committed.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    bool created() const { return descriptor_ >= 0; }
    int descriptor() const { return descriptor_; }
    const std::string& path() const { return path_; }

    // Flushes the content to the disk, gives the file mode when one is given,
    // closes it and renames it over the target. False, with errno, when any
    // step fails; the target is then untouched.
    bool commit(std::optional<mode_t> mode);

private:
    std::string target_;
    std::string path_;
    int descriptor_ = -1;
    bool committed_ = false;
};

// The temporary files of target (see above) whose writer is no longer
// running, removed. Those of live processes, this one included, stay.
void removeStaleReplacements(const std::string& target);

}  // namespace kivo::system
