// The data file reader: any content restores without a crash, and the file
// written from what was restored reads back to the same values.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "state/FilterGlobals.h"
#include "state/FilterLibrary.h"
#include "persistence/DataFile.h"
#include "support/Check.h"

namespace {

// The host window the seeds are written under.
constexpr intptr_t kSeedHostWindow = 1052;

struct Restored {
    bool memoryWarnings;
    uint32_t stackCount;
    std::string stackName;
    std::string stackText;
    bool operator==(const Restored&) const = default;
};

Restored read(const std::string& content) {
    kivo::filter::FilterGlobals globals{};
    kivo::filter::initialiseGlobals(globals);
    std::string stackText;
    globals.stackText = &stackText;
    kivo::filter::stackName() = kivo::filter::kCustomStackName;
    std::istringstream file(content);
    kivo::filter::readDataFile(globals, file);
    return {globals.memoryWarnings, globals.stackCount, kivo::filter::stackName(), stackText};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kivo::filter::hostWindow() = kSeedHostWindow;
    const Restored first = read(std::string(reinterpret_cast<const char*>(data), size));

    kivo::filter::FilterGlobals writer{};
    kivo::filter::initialiseGlobals(writer);
    std::string stackText = first.stackText;
    writer.memoryWarnings = first.memoryWarnings;
    writer.stackCount = first.stackCount;
    writer.stackText = &stackText;
    kivo::filter::stackName() = first.stackName;
    const Restored second = read(kivo::filter::dataFileText(writer));
    KIVO_FUZZ_CHECK(second == first);
    return 0;
}
