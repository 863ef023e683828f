#include "persistence/DataFile.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "state/FilterLibrary.h"
#include "kivo/ui/MessageBox.h"
#include "persistence/SafeWrite.h"

namespace kivo::filter {

std::string dataFilePath() { return filterFolder() + "/" + kDataFolderName + "/" + kDataFileName; }

void readDataFile(FilterGlobals& globals) {
    const std::string path = dataFilePath();
    std::ifstream file;
    std::error_code ignored;
    // A folder opens as a stream too, but there is no file to read.
    if (!std::filesystem::is_directory(path, ignored)) file.open(path, std::ios::binary);
    if (!file.is_open()) ui::messageBox(nullptr, "cannot open dat file", "Kivo: error", ui::kButtonsOk);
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
    std::getline(file, name, ':');  // up to the next ":" or the end of the file
    *globals.stackText = std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    stackName() = name;
}

std::string dataFileText(const FilterGlobals& globals) {
    std::ostringstream text;
    text.exceptions(std::ios::badbit | std::ios::failbit);  // a text that cannot be built whole throws
    text << static_cast<long long>(hostWindow()) << ':' << (globals.showDialog ? 1 : 0) << ':'
         << (globals.memoryWarnings ? 1 : 0) << ':' << globals.stackCount << ':' << stackName() << ':'
         << (globals.stackText ? *globals.stackText : std::string());
    return std::move(text).str();
}

void writeDataFile(const FilterGlobals& globals) {
    bool written = false;
    try {
        written = writeFileAtomically(dataFilePath(), dataFileText(globals));
    } catch (const std::exception&) {
        // no memory for the whole text: the previous file stays
    }
    if (!written)
        ui::messageBox(nullptr, "cannot save to dat file", "Kivo: error", ui::kButtonsOk);
}

}  // namespace kivo::filter
