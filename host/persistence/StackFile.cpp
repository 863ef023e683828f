#include "persistence/StackFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "kivo/stacktext/StackText.h"
#include "state/FilterLibrary.h"
#include "persistence/SafeWrite.h"
#include "stack/EffectStack.h"

namespace kivo::filter {

std::string withStackExtension(const std::string& path) {
    return path.find(kStackFileExtension) == std::string::npos ? path + kStackFileExtension : path;
}

std::string stackNameFromPath(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = base.rfind('.');
    std::string name = dot == std::string::npos ? base : base.substr(0, dot);
    std::replace(name.begin(), name.end(), ':', '_');
    return name;
}

bool saveStackFile(FilterGlobals& globals, const std::string& chosenPath) {
    if (!globals.stack || globals.stack->effects.empty()) return true;
    if (!writeFileAtomically(withStackExtension(chosenPath), stackFileText(globals.stack->effects))) return false;
    stackName() = stackNameFromPath(chosenPath);
    return true;
}

std::optional<std::string> readStackFileContent(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat status{};
    bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    std::string content;
    char chunk[4096];
    while (ok) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        content.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return ok ? std::optional<std::string>(std::move(content)) : std::nullopt;
}

int16_t replaceStack(FilterGlobals& globals, const FilterRecord& record, const std::string& content,
                     const std::string& path) {
    clearStack(globals);
    if (int16_t error = readStackFile(globals, record, content)) return error;
    stackName() = stackNameFromPath(path);
    return 0;
}

bool loadStackFile(FilterGlobals& globals, const FilterRecord& record, const std::string& chosenPath) {
    const std::optional<std::string> content = readStackFileContent(chosenPath);
    if (!content) return false;
    return replaceStack(globals, record, *content, chosenPath) == 0;
}

std::string stackFileText(const std::vector<Effect*>& effects) {
    return std::to_string(effects.size()) + ":" + stackTextOf(effects);
}

int16_t readStackFile(FilterGlobals& globals, const FilterRecord& record, std::string_view content) {
    const stacktext::StackFileParts file = stacktext::splitStackFile(content);
    if (!globals.stackText) globals.stackText = new std::string;
    *globals.stackText = std::string(file.text);
    globals.stackCount = file.count;
    return globals.stackCount != 0 ? restoreStack(globals, record) : int16_t{0};
}

}  // namespace kivo::filter
