// Where a writer puts the new content of the file a path names: the one rule
// every writer of files follows.
//
// - A symbolic link, or a chain of them, is followed: the file it names gets
//   the content and the link stays (a link to a file not yet there creates it).
// - A regular file, or a name not yet taken, gets its content through a
//   temporary file beside it, renamed over it when complete, so that a failed
//   or interrupted write leaves the file as it was. An existing file keeps its
//   permissions; a new one has 0666 less the umask.
// - A character device (/dev/null, /dev/stdout, a terminal) or a FIFO is
//   written in place, as any program writes to one: renaming a file over it
//   would destroy it. The content is gathered in memory and sent whole on
//   commit, so a writer may seek and a failed write sends nothing. A FIFO
//   that no process reads is refused at once instead of waited on.
// - Anything else (a folder, a block device, a socket) is refused: never
//   replaced and never written.
//
// The temporary file lives in the target's folder (the rename stays within
// one file system) and is named after the target and its writer's process:
// .NAME.kivo-tmp-PID-XXXXXX. A writer that is killed cannot remove it, so
// every new replacement of the same target first removes the temporary files
// whose writer is no longer running.
#pragma once

#include <string>

namespace kivo::system {

class OutputFile {
public:
    // Resolves path and opens what the content is written to. When that
    // fails, opened() is false, problem() says why and errno holds the cause.
    explicit OutputFile(const std::string& path);
    // Removes the temporary file unless it was committed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool opened() const { return descriptor_ >= 0; }
    int descriptor() const { return descriptor_; }
    // A name that opens what descriptor() writes to, for writers that open
    // their file themselves: the temporary file, or the gathered content.
    const std::string& path() const { return path_; }
    // The file path finally names, past every symbolic link.
    const std::string& target() const { return target_; }
    bool inPlace() const { return inPlace_; }
    // Why nothing could be opened, e.g. "is a folder" or "cannot create a
    // temporary file in /out: Permission denied".
    const std::string& problem() const { return problem_; }

    // The slow part of a commit, which a writer may do on a thread of its
    // own while the commit waits its turn: flushes the content to the disk,
    // gives an existing file's permissions to the new one and closes it. In
    // place there is nothing to do before the content is sent. False, with
    // errno, when a step fails.
    bool finish();
    // Finishes the file when that is not done yet and renames it over the
    // target; in place, sends the content and closes the device. False, with
    // errno, when any step fails; a replaced target is then untouched.
    bool commit();

private:
    void refuse(const std::string& problem, int error);
    void openInPlace(unsigned mode);
    void createTemporary();
    bool sendToDevice();

    std::string target_;
    std::string path_;
    std::string problem_;
    int descriptor_ = -1;
    int device_ = -1;  // in place: the device or FIFO
    bool inPlace_ = false;
    bool existed_ = false;
    unsigned keptMode_ = 0;
    bool finished_ = false;
    bool committed_ = false;
};

// The temporary files of target (see above) whose writer is no longer
// running, removed. Those of live processes, this one included, stay.
void removeStaleReplacements(const std::string& target);

}  // namespace kivo::system
