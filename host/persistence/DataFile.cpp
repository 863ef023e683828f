#include "persistence/DataFile.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>

#include "entry/FilterLibrary.h"
#include "kivo/ui/MessageBox.h"
#include "persistence/SafeWrite.h"

namespace kivo::filter {

std::string dataFilePath() { return filterFolder() + "/" + kDataFolderName + "/" + kDataFileName; }

void readDataFile(FilterGlobals& globals) {
    std::ifstream file(dataFilePath(), std::ios::binary);
    if (!file) ui::messageBox(nullptr, "cannot open dat file", "Kivo: error", ui::kButtonsOk);
    readDataFile(globals, file);
}

void readDataFile(FilterGlobals& globals, std::istream& file) {
    if (!globals.stackText) globals.stackText = new std::string;
    globals.stackText->clear();

    long long window = 0;
    if (!(file >> window) || window != static_cast<long long>(hostWindow())) return;

    // Formatted fields; reading stops at the first one that does not parse,
    // leaving the remaining values as they were.
    char separator = 0;
    int showDialog = 0, memoryWarnings = 0;
    unsigned long long stackCount = 0;
    if (!(file >> separator >> showDialog >> separator >> memoryWarnings)) return;
    globals.memoryWarnings = memoryWarnings != 0;
    if (!(file >> separator >> stackCount >> separator)) return;
    globals.stackCount = static_cast<uint32_t>(std::min<unsigned long long>(stackCount, UINT32_MAX));

    std::string name;
    char c;
    while (file.get(c) && c != ':') name += c;
    *globals.stackText = std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    stackName() = name;
}

std::string dataFileText(const FilterGlobals& globals) {
    std::ostringstream text;
    text << static_cast<long long>(hostWindow()) << ':' << (globals.showDialog ? 1 : 0) << ':'
         << (globals.memoryWarnings ? 1 : 0) << ':' << globals.stackCount << ':' << stackName() << ':'
         << (globals.stackText ? *globals.stackText : std::string());
    return text.str();
}

void writeDataFile(const FilterGlobals& globals) {
    if (!writeFileAtomically(dataFilePath(), dataFileText(globals)))
        ui::messageBox(nullptr, "cannot save to dat file", "Kivo: error", ui::kButtonsOk);
}

}  // namespace kivo::filter
