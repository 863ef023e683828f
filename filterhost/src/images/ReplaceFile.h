// Replacing a file all at once: the new content goes to a temporary file in
// the same folder (so the rename stays within one file system), which is
// flushed to the disk and renamed over the target only when complete.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace kivo::filterhost {

// Calls write with an empty temporary file, then renames it to path. When
// write throws, or flushing, closing or renaming fails, the temporary file is
// removed, path is left as it was, and an ImageError naming path is thrown
// (a write's own ImageError gets path put in front of its message).
void replaceFile(const std::string& path, const std::function<void(std::FILE*)>& write);

}  // namespace kivo::filterhost
