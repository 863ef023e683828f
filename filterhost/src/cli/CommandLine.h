// A small declarative command line: a command declares its options, its
// operands and its help once, and both the parser and the help text are made
// from that declaration.
//
// Options are "--name VALUE" or "--name=VALUE" (a flag takes no value), in
// any order among the operands; "--" ends the options; "--help" or "-h"
// anywhere asks for the command's help.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kivo::filterhost {

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

namespace cli {

// Where an option appears in its command's synopsis line.
enum class Synopsis { none, required, optional };

struct Option {
    std::string name;   // "--plugin"
    std::string value;  // what the help calls its value ("FILE.8bf"); empty for a flag
    std::string help;   // one paragraph, wrapped by the help
    // Takes the value (empty for a flag); throws UsageError for a bad one.
    std::function<void(const std::string& value)> take;
    Synopsis synopsis = Synopsis::none;  // a required option must be given
};

struct OptionGroup {
    std::string heading;      // "options"
    std::string placeholder;  // the group's word in the synopsis ("WHAT"); empty: its options
    std::vector<Option> options;
};

struct Command {
    std::string name{};
    std::string summary{};      // its line in the program's help
    std::string description{};  // the paragraph of its own help, as laid out
    std::vector<OptionGroup> groups{};
    std::string operands{};  // the operands in the synopsis ("IN OUT [IN OUT ...]")
    std::function<void(const std::string& operand)> operand{};  // null: it takes none
    std::function<void()> finish{};  // the checks of the whole command line, after the last argument
    std::string epilogue{};          // the end of its help
};

// Runs the declaration's takers over arguments (after the command's name),
// then finish; throws UsageError.
void parse(const Command& command, const std::vector<std::string>& arguments);

// "--help" or "-h": an argument that asks for help.
bool isHelpArgument(const std::string& argument);
// True when arguments ask for the command's help.
bool asksForHelp(const std::vector<std::string>& arguments);

// "filterhost NAME" and its options and operands, as in a usage line.
std::string synopsis(const Command& command);

// The command's line in the program's help: its name and summary.
std::string summaryLine(const Command& command);

// The command's help: its usage line, description, option groups and epilogue.
std::string help(const Command& command);

}  // namespace cli
}  // namespace kivo::filterhost
