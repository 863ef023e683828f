#include "persistence/StackFile.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "entry/FilterLibrary.h"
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
    return dot == std::string::npos ? base : base.substr(0, dot);
}

void saveStackFile(FilterGlobals& globals, const std::string& chosenPath) {
    if (!globals.stack || globals.stack->effects.empty()) return;
    writeFileAtomically(withStackExtension(chosenPath), stackFileText(globals.stack->effects));
    stackName() = stackNameFromPath(chosenPath);
}

void loadStackFile(FilterGlobals& globals, const FilterRecord& record, const std::string& chosenPath) {
    clearStack(globals);
    std::ifstream file(chosenPath, std::ios::binary);
    if (file) readStackFile(globals, record, file);
    stackName() = stackNameFromPath(chosenPath);
}

std::string stackFileText(const std::vector<Effect*>& effects) {
    return std::to_string(effects.size()) + ":" + stackTextOf(effects);
}

void readStackFile(FilterGlobals& globals, const FilterRecord& record, std::istream& file) {
    unsigned long long count = 0;
    file >> count;
    file.get();
    if (!globals.stackText) globals.stackText = new std::string;
    *globals.stackText = std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    globals.stackCount = static_cast<uint32_t>(std::min<unsigned long long>(count, UINT32_MAX));
    if (globals.stackCount != 0) restoreStack(globals, record);
}

}  // namespace kivo::filter
