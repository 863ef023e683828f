// The command line of filterhost.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "images/ImageFile.h"
#include "kivo/pluginapi/PluginApi.h"

namespace kivo::hostapp {

// Its text is the whole message; filterhostMain prints it with a hint at --help and answers the
// status for bad arguments.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct HelpCommand {
    // True asks for the version line, false for the usage text.
    bool version = false;
};

struct RunCommand {
    std::string plugin;
    std::vector<std::pair<std::string, std::string>> files;  // IN, OUT
    // Empty leaves the document the mode it was read with.
    std::optional<int16_t> mode;
    // Empty stands for the whole image, worked out anew for each pair.
    std::optional<Rect16> rect;
    // Empty makes runFilters call newHostWindowId.
    std::optional<intptr_t> hostWindow;
    std::vector<int> answers;
    bool dialog = false;
    bool timings = false;
    ReadOptions read;
    WriteOptions write;
};

struct ListCommand {
    std::string folder;
};

using Command = std::variant<HelpCommand, RunCommand, ListCommand>;

// Parses the arguments after the program name; throws UsageError.
Command parseArguments(const std::vector<std::string>& arguments);

std::string usage();

}  // namespace kivo::hostapp
