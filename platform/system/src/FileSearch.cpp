/*
 * Lists the names, without the folder, of the regular files directly in one folder that match a
 * shell pattern; a folder that cannot be opened gives nothing, one without matches an empty list.
 */
#include "kivo/system/FileSearch.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

namespace kivo::system {

std::optional<std::vector<std::string>> findFiles(const std::string& folder, const std::string& pattern) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return std::nullopt;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        if (fnmatch(pattern.c_str(), entry->d_name, 0) != 0) continue;
        struct stat info {};
        std::string path = folder + "/" + entry->d_name;
        // stat follows symbolic links, so a link to a regular file counts and a dangling one does
        // not.
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) names.emplace_back(entry->d_name);
    }
    closedir(dir);
    return names;
}

}  // namespace kivo::system
