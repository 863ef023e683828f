/*
 * Moves Stacks between the globals and .stk files. Saving turns the live effects into text and
 * writes it as a whole; loading reads the whole file first, then clears the Stack, puts the file's
 * count and text into the globals and lets restoreStack build the effects from them. stackName
 * changes only once the write or the restore has succeeded.
 */
#include "persistence/StackFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "kivo/stacktext/StackText.h"
#include "kivo/system/RegularFile.h"
#include "state/FilterLibrary.h"
#include "persistence/SafeWrite.h"
#include "stack/EffectStack.h"

namespace kivo::filter {

// "a.stk.bak" stays as it is, while "a.STK" becomes "a.STK.stk".
std::string withStackExtension(const std::string& path) {
    return path.find(kStackFileExtension) == std::string::npos ? path + kStackFileExtension : path;
}

// "/x.y/my:sky.v2.stk" gives "my_sky.v2": the folders are cut off first, so a dot in a folder name
// does not count.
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
    std::string why;
    return system::readRegularFile(path, system::kTextFileLimit, &why);
}

int16_t replaceStack(FilterGlobals& globals, const FilterRecord& record, const std::string& content,
                     const std::string& path) {
    // From here the old Stack is gone: a failing restore does not bring it back, though the old
    // name stays.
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
    // A count of 0 skips the restore, whatever text follows it.
    globals.stackCount = file.count;
    return globals.stackCount != 0 ? restoreStack(globals, record) : int16_t{0};
}

}  // namespace kivo::filter
