// Replaces a file's content as a whole: the text goes to a temporary file in
// the same folder, which is then renamed over the target, so that a failed or
// interrupted write leaves the previous file intact.
//
// What a plain rewrite would keep is kept: a symbolic link is written through
// to the file it names (the link stays a link), an existing file keeps its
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
