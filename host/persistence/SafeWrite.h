// Replaces a file's content as a whole: the text goes to a temporary file in
// the same folder, which is then renamed over the target, so that a failed or
// interrupted write leaves the previous file intact.
#pragma once

#include <string>

namespace kivo::filter {

bool writeFileAtomically(const std::string& path, const std::string& content);

}  // namespace kivo::filter
