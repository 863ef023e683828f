// The command line of filterhost.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "cli/CommandLine.h"
#include "images/ImageFile.h"
#include "kivo/pluginapi/PluginApi.h"

namespace kivo::filterhost {

// The filter the build lays out beside this program: ../plugin/KivoStack.8bf.
std::string builtFilter();

// --help of the program or of one command (topic), or --version.
struct HelpCommand {
    bool version = false;
    std::string topic;
};

struct RunCommand {
    std::string plugin = builtFilter();
    std::vector<std::pair<std::string, std::string>> files;  // IN, OUT
    std::optional<int16_t> mode;
    std::optional<Rect16> rect;
    std::optional<intptr_t> hostWindow;
    std::vector<int> answers;
    // What the filter is to apply; at most one of them. Without any, only a
    // host window of an earlier process (hostWindow) has a Stack to repeat.
    bool dialog = false;
    std::optional<std::string> script;
    std::optional<std::string> stackFile;
    std::optional<std::string> stackText;
    bool keepGoing = false;
    bool timings = false;
    ReadOptions read;
    WriteOptions write;
};

struct AboutCommand {
    std::string plugin;
    std::optional<std::string> png;
};

struct ListCommand {
    std::string folder;
};

struct PanelCommand {
    std::string plugin;
    std::string effect;
    std::optional<std::string> png;
};

struct EffectsCommand {
    std::string plugin = builtFilter();
};

using Command = std::variant<HelpCommand, RunCommand, ListCommand, AboutCommand, PanelCommand, EffectsCommand>;

// Parses the arguments after the program name; throws UsageError.
Command parseArguments(const std::vector<std::string>& arguments);

// The program's usage, or that of one command ("run", "list", "about",
// "panel", "effects"); empty for a topic that is none of them.
std::string usage(const std::string& topic = "");

}  // namespace kivo::filterhost
