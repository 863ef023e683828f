// Reading a small file whole: a Stack file, a script. What is not a regular
// file (a folder, a FIFO, a device such as /dev/zero) is refused before
// anything is read, so nothing waits on a writer or reads without end, and a
// file larger than any sensible one of its kind is refused unread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace kivo::system {

// The whole content of the regular file at path, if it holds at most limit
// bytes; nothing otherwise, with the reason in *why ("is a folder", "is not a
// regular file", "is larger than 16 MiB", or the system's reason).
std::optional<std::string> readRegularFile(const std::string& path, size_t limit, std::string* why);

// The bound on the Stack files and scripts a run reads.
inline constexpr size_t kTextFileLimit = size_t(16) << 20;

}  // namespace kivo::system
