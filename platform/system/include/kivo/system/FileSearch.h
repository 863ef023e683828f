// File search by pattern within one folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kivo::system {

// The names of the regular files in folder matching a shell pattern such as
// "*.plug", in the order the file system yields them; nullopt when the
// folder cannot be searched.
std::optional<std::vector<std::string>> findFiles(const std::string& folder, const std::string& pattern);

}  // namespace kivo::system
