// Replaces a file's content as a whole, by the rule of every writer
// (kivo/system/OutputFile.h): the text goes to a temporary file in the same
// folder, which is then renamed over the target, so that a failed or
// interrupted write leaves the previous file intact; a symbolic link is
// written through, a device or FIFO in place.
//
// What a plain rewrite would keep is kept: an existing file keeps its
// permission bits, and a file that may be written in a folder that may not
// (no temporary file can be made there) is rewritten in place.
#pragma once

#include <string>

namespace kivo::filter {

// False when the content could not be written whole, for any reason; the
// previous file is then left as it was (but for the in-place case, where
// space for the whole content is reserved before the first byte is written).
bool writeFileAtomically(const std::string& path, const std::string& content) noexcept;

}  // namespace kivo::filter
