/*
 * Parses arguments against a declared command and lays out its help from the same declaration.
 * parse() goes through the arguments once, handing values to each option's take and the rest to
 * operand, then checks the required options and calls finish last. Results leave only through
 * those callbacks, and nothing is kept between calls. The help functions pad names to fixed
 * columns and share one word wrapper.
 */
#include "cli/CommandLine.h"

#include <algorithm>
#include <set>

namespace kivo::filterhost::cli {

namespace {

// Option help starts in this column, a command's summary in the other, and
// lines end before the width.
constexpr size_t kHelpColumn = 22;
constexpr size_t kSummaryColumn = 8;
constexpr size_t kLineWidth = 92;


const Option* findOption(const Command& command, const std::string& name) {
    for (const OptionGroup& group : command.groups)
        for (const Option& option : group.options)
            if (option.name == name) return &option;
    return nullptr;
}

std::string optionWithValue(const Option& option) {
    return option.value.empty() ? option.name : option.name + " " + option.value;
}

// text broken into lines at blanks, the first going on from firstLineLength
// characters, the others indented to column.
std::string wrapped(const std::string& text, size_t column, size_t firstLineLength) {
    std::string result;
    size_t length = firstLineLength;
    bool lineStarted = false;
    for (size_t start = 0; start < text.size();) {
        // Without a further blank, end is the end of the text, and start then passes it and ends
        // the loop. Only ' ' separates words.
        const size_t end = std::min(text.find(' ', start), text.size());
        const std::string word = text.substr(start, end - start);
        start = end + 1;
        // Runs of blanks give empty words; dropping them leaves a single blank between words.
        if (word.empty()) continue;
        // The 1 is the blank before the word, and a line may fill the width exactly: at length 85
        // a word of 6 characters stays (92) and one of 7 moves down. The first word is never
        // moved, and a word too long for a line is not split.
        if (lineStarted && length + 1 + word.size() > kLineWidth) {
            result += "\n" + std::string(column, ' ');
            length = column;
        } else if (lineStarted) {
            result += ' ';
            ++length;
        }
        result += word;
        length += word.size();
        lineStarted = true;
    }
    return result;
}

std::string optionLine(const Option& option) {
    std::string line = "  " + optionWithValue(option);
    // Keeps at least two blanks after the name. A line of 11 characters is padded to 22; one of 25
    // grows to 27, so its help starts further right while the lines after it still indent to 22.
    line.resize(std::max(line.size() + 2, kHelpColumn), ' ');
    return line + wrapped(option.help, kHelpColumn, line.size()) + "\n";
}

}  // namespace

bool isHelpArgument(const std::string& argument) { return argument == "--help" || argument == "-h"; }

// Knows nothing of the declared options, so "--help" counts even where parse() would take it as an
// option's value.
bool asksForHelp(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (argument == "--") return false;
        if (isHelpArgument(argument)) return true;
    }
    return false;
}

void parse(const Command& command, const std::vector<std::string>& arguments) {
    std::set<std::string> given;
    bool optionsEnded = false;
    for (size_t next = 0; next < arguments.size();) {
        const std::string& argument = arguments[next++];
        // Only a leading "--" makes an option, so "-", "-1" and "-x" are operands. After a bare
        // "--" everything is an operand.
        if (optionsEnded || argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
            if (!command.operand)
                throw UsageError(command.name + " takes no " + argument + "; give " + synopsis(command));
            command.operand(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Splits at the first '=' only: "--script=a=b" is the option "--script" with the value
        // "a=b".
        const size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        const Option* option = findOption(command, name);
        if (!option) throw UsageError("unknown option " + argument);
        std::string value;
        if (option->value.empty()) {
            if (equals != std::string::npos) throw UsageError(name + " takes no value");
        } else if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (next < arguments.size()) {
            // The next argument is the value whatever it looks like, even when it starts with
            // "--".
            value = arguments[next++];
        } else {
            throw UsageError(name + " needs a value");
        }
        // Called as the option is met, so a repeated option calls take again, and a bad value
        // throws after earlier takers have already run.
        option->take(value);
        given.insert(name);
    }
    // Checked before finish, which can therefore count on every required option having been taken.
    for (const OptionGroup& group : command.groups)
        for (const Option& option : group.options)
            if (option.synopsis == Synopsis::required && !given.count(option.name))
                throw UsageError(command.name + " needs " + optionWithValue(option));
    if (command.finish) command.finish();
}

std::string synopsis(const Command& command) {
    std::string text = "filterhost " + command.name;
    for (const OptionGroup& group : command.groups) {
        // A placeholder stands for the whole group, so its options do not appear one by one, not
        // even required ones.
        if (!group.placeholder.empty()) {
            text += " " + group.placeholder;
            continue;
        }
        bool unnamed = false;
        for (const Option& option : group.options) {
            if (option.synopsis == Synopsis::required) text += " " + optionWithValue(option);
            if (option.synopsis == Synopsis::optional) text += " [" + optionWithValue(option) + "]";
            unnamed = unnamed || option.synopsis == Synopsis::none;
        }
        // Options marked none are gathered under their group's heading, as in "[options]", once
        // per group.
        if (unnamed) text += " [" + group.heading + "]";
    }
    return command.operands.empty() ? text : text + " " + command.operands;
}

std::string summaryLine(const Command& command) {
    std::string line = command.name;
    // At least one blank follows the name: "run" and "effects" both fill 8 columns, and a longer
    // name pushes its summary right.
    line.resize(std::max(line.size() + 1, kSummaryColumn), ' ');
    return line + wrapped(command.summary, kSummaryColumn, line.size()) + "\n";
}

std::string help(const Command& command) {
    // The description and epilogue go in unwrapped, with their own line breaks; only option help
    // is wrapped.
    std::string text = "usage: " + synopsis(command) + "\n\n" + command.description;
    for (const OptionGroup& group : command.groups) {
        text += "\n" + group.heading + ":\n";
        for (const Option& option : group.options) text += optionLine(option);
    }
    return command.epilogue.empty() ? text : text + "\n" + command.epilogue;
}

}  // namespace kivo::filterhost::cli
