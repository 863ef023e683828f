#include "cli/Arguments.h"

#include <charconv>
#include <limits>

#include "document/Document.h"
#include "services/Answers.h"

namespace kivo::filterhost {

using hostkit::Document;
using hostkit::imageModeByName;
using hostkit::kMaxPixels;
using hostkit::kMaxSide;
using hostkit::parseAnswers;


namespace {

const char* const kExitStatuses =
    "exit status: 0 done; 1 internal error; 2 bad arguments (an unknown effect among them);\n"
    "3 an input (image, Stack file or script) missing, unreadable or corrupt; 4 plug-in missing\n"
    "or not a filter; 5 output not written; 6 the filter answered an error, or Ctrl-C;\n"
    "7 done, but the filter left buffers allocated; 8 cancelled in the dialog; 9 a script step\n"
    "failed.\n";

std::string runUsage() {
    return std::string() +
           "usage: filterhost run --plugin FILE.8bf WHAT [options] IN OUT [IN OUT ...]\n"
           "\n"
           "Runs the filter once for every IN OUT pair, all in one process, as an image editor's\n"
           "repeated filter does. IN is a PNG, JPEG or TIFF file; OUT is written in the format of\n"
           "its extension (.png .jpg .jpeg .tif .tiff), through a temporary file, so a failed run\n"
           "leaves no OUT. Images of more than " +
           std::to_string(kMaxSide) + " pixels a side or " + std::to_string(kMaxPixels) +
           " pixels in all are\nrefused; the filter refuses images of 160 columns or fewer.\n"
           "\n"
           "WHAT the filter applies (one of them):\n"
           "  --stack FILE.stk    the Stack of a Stack file, loaded in the filter's dialog for every\n"
           "                      pair (Load Stack, then OK), with no window shown\n"
           "  --stack-text TEXT   a Stack typed out, e.g. \"Gaussian Blur,4;Unsharp Mask,2,10,4;\"\n"
           "  --dialog            the filter's dialog in a window on the first IN; the pairs after\n"
           "                      it repeat the Stack applied there\n"
           "  --script FILE       the filter's dialog driven by the steps of FILE, with no window\n"
           "                      shown, for every pair (the language is in the README)\n"
           "  --host-window ID    the host's window identifier, which keys the filter's data file:\n"
           "                      the same ID as an earlier process repeats the Stack that process\n"
           "                      applied last (default: a new one for every process)\n"
           "\n"
           "options:\n"
           "  --plugin FILE       the filter plug-in\n"
           "  --keep-going        run the pairs after one that fails; exit with the worst status\n"
           "  --mode MODE         the image mode declared for the document: rgb cmyk lab hsl hsb\n"
           "                      grey multichannel duotone (default: rgb for colour and grey\n"
           "                      files, cmyk for CMYK files, lab for Lab TIFF); grey and duotone\n"
           "                      keep a grey file grey, where it is otherwise read as RGB\n"
           "  --rect L,T,R,B      the area to filter (default: the whole image)\n"
           "  --answer LIST       answers to the filter's message boxes, in order, comma-separated:\n"
           "                      ok cancel yes no default (then: each box's default button)\n"
           "  --png-level N       PNG compression level 0-9 (default 1)\n"
           "  --jpeg-quality N    JPEG quality 1-100 (default 90)\n"
           "  --depth 8           round 16-bit samples to 8 bits (without it they are refused)\n"
           "  --keep-orientation  keep a photo's stored layout and orientation tag (without it a\n"
           "                      photo is turned upright as viewers show it, orientation 1)\n"
           "  --timings           print the time spent reading, filtering and writing\n"
           "\n" +
           kExitStatuses;
}

const char* const kListUsage =
    "usage: filterhost list DIR\n"
    "\n"
    "Prints the filters (*.8bf) of DIR from their property lists: category, name, file and\n"
    "the image modes each supports. Exit status 4 when DIR cannot be searched, or when one of\n"
    "its files cannot be loaded or is not a filter (the others are listed).\n";

const char* const kAboutUsage =
    "usage: filterhost about --plugin FILE.8bf [--png OUT]\n"
    "\n"
    "Asks the filter for its about box: a window when there is a display (closed by a click),\n"
    "else drawn without one. --png OUT writes the box into the PNG file OUT.\n";

const char* const kEffectsUsage =
    "usage: filterhost effects [--plugin FILE.8bf]\n"
    "\n"
    "Lists every effect of the modules beside FILE.8bf (default: the filter the build lays\n"
    "out beside this program, ../plugin/KivoStack.8bf) from the descriptions in the modules'\n"
    "resources, without making an effect: its name and module, each parameter in settings\n"
    "order with its codec, default, meaning and range, and its settings text at its defaults\n"
    "(for an 800 x 600 filter area where a default is a share of it).\n";

const char* const kPanelUsage =
    "usage: filterhost panel --plugin FILE.8bf \"EFFECT NAME\" [--png OUT]\n"
    "\n"
    "Shows one effect's panel, made from the modules beside FILE.8bf, in a window; with\n"
    "--png (or without a display) draws it into the PNG file OUT. The name is matched without\n"
    "regard to case; an unknown one is exit status 2 with the list of names.\n";

}  // namespace

std::string usage(const std::string& topic) {
    if (topic == "run") return runUsage();
    if (topic == "list") return kListUsage;
    if (topic == "about") return kAboutUsage;
    if (topic == "panel") return kPanelUsage;
    if (topic == "effects") return kEffectsUsage;
    if (!topic.empty()) return "";
    return std::string() +
           "usage: filterhost run --plugin FILE.8bf WHAT [options] IN OUT [IN OUT ...]\n"
           "       filterhost list DIR\n"
           "       filterhost about --plugin FILE.8bf [--png OUT]\n"
           "       filterhost panel --plugin FILE.8bf \"EFFECT NAME\" [--png OUT]\n"
           "       filterhost effects [--plugin FILE.8bf]\n"
           "       filterhost --help | COMMAND --help | --version\n"
           "\n"
           "run     runs the filter on image files, applying a Stack file (--stack), a Stack typed\n"
           "        out (--stack-text), the Stack built in its dialog (--dialog) or by a script\n"
           "        (--script)\n"
           "list    lists the filters of a folder\n"
           "about   shows the filter's about box\n"
           "panel   shows one effect's panel\n"
           "effects lists the effects of the modules with their default settings\n"
           "\n"
           "'filterhost COMMAND --help' tells more of each.\n"
           "\n" +
           kExitStatuses;
}

namespace {

template <typename Number>
std::optional<Number> parseNumber(const std::string& text, Number low, Number high) {
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

// L,T,R,B in image coordinates, left and top inclusive, right and bottom exclusive.
std::optional<Rect16> parseRect(const std::string& text) {
    int16_t values[4] = {};
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        size_t comma = text.find(',', start);
        if ((i < 3) != (comma != std::string::npos)) return std::nullopt;
        auto value = parseNumber<int16_t>(text.substr(start, comma == std::string::npos ? comma : comma - start), 0,
                                          std::numeric_limits<int16_t>::max());
        if (!value) return std::nullopt;
        values[i] = *value;
        start = comma + 1;
    }
    Rect16 rect{values[1], values[0], values[3], values[2]};
    if (rect.right <= rect.left || rect.bottom <= rect.top) return std::nullopt;
    return rect;
}

class ArgumentReader {
public:
    explicit ArgumentReader(const std::vector<std::string>& arguments) : arguments_(arguments) {}
    bool done() const { return next_ >= arguments_.size(); }
    const std::string& take() { return arguments_[next_++]; }
    // The value of an option given as "--name VALUE" or "--name=VALUE".
    std::string value(const std::string& option, const std::optional<std::string>& inlineValue) {
        if (inlineValue) return *inlineValue;
        if (done()) throw UsageError(option + " needs a value");
        return take();
    }

private:
    const std::vector<std::string>& arguments_;
    size_t next_ = 0;
};

RunCommand parseRun(ArgumentReader& reader) {
    RunCommand command;
    std::vector<std::string> files;
    bool optionsEnded = false;
    while (!reader.done()) {
        std::string argument = reader.take();
        if (optionsEnded || argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
            files.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const std::string typed = argument;
        std::optional<std::string> inlineValue;
        if (size_t equals = argument.find('='); equals != std::string::npos) {
            inlineValue = argument.substr(equals + 1);
            argument.resize(equals);
        }
        auto flag = [&] {
            if (inlineValue) throw UsageError(argument + " takes no value");
        };
        if (argument == "--plugin") {
            command.plugin = reader.value(argument, inlineValue);
        } else if (argument == "--mode") {
            std::string name = reader.value(argument, inlineValue);
            command.mode = imageModeByName(name);
            if (!command.mode)
                throw UsageError("--mode " + name +
                                 ": not an image mode (rgb cmyk lab hsl hsb grey multichannel duotone)");
            command.read.keepGrey = *command.mode == kModeGreyScale || *command.mode == kModeDuotone;
        } else if (argument == "--rect") {
            std::string text = reader.value(argument, inlineValue);
            command.rect = parseRect(text);
            if (!command.rect)
                throw UsageError("--rect " + text +
                                 ": give left,top,right,bottom with left < right and top < bottom, "
                                 "each from 0 to 32767");
        } else if (argument == "--host-window") {
            std::string text = reader.value(argument, inlineValue);
            command.hostWindow = parseNumber<intptr_t>(text, 1, std::numeric_limits<intptr_t>::max());
            if (!command.hostWindow) throw UsageError("--host-window " + text + ": give a positive decimal number");
        } else if (argument == "--answer") {
            std::string text = reader.value(argument, inlineValue);
            std::string bad;
            auto answers = parseAnswers(text, &bad);
            if (!answers) throw UsageError("--answer: \"" + bad + "\" is none of ok, cancel, yes, no, default");
            command.answers = *answers;
        } else if (argument == "--png-level") {
            std::string text = reader.value(argument, inlineValue);
            auto level = parseNumber<int>(text, 0, 9);
            if (!level) throw UsageError("--png-level " + text + ": give a level from 0 to 9");
            command.write.pngLevel = *level;
        } else if (argument == "--jpeg-quality") {
            std::string text = reader.value(argument, inlineValue);
            auto quality = parseNumber<int>(text, 1, 100);
            if (!quality) throw UsageError("--jpeg-quality " + text + ": give a quality from 1 to 100");
            command.write.jpegQuality = *quality;
        } else if (argument == "--depth") {
            std::string text = reader.value(argument, inlineValue);
            if (text != "8") throw UsageError("--depth " + text + ": the only depth is 8");
            command.read.reduceToEightBits = true;
        } else if (argument == "--keep-orientation") {
            flag();
            command.read.keepOrientation = true;
        } else if (argument == "--dialog") {
            flag();
            command.dialog = true;
        } else if (argument == "--script") {
            command.script = reader.value(argument, inlineValue);
        } else if (argument == "--stack") {
            command.stackFile = reader.value(argument, inlineValue);
        } else if (argument == "--stack-text") {
            command.stackText = reader.value(argument, inlineValue);
        } else if (argument == "--keep-going") {
            flag();
            command.keepGoing = true;
        } else if (argument == "--timings") {
            flag();
            command.timings = true;
        } else {
            throw UsageError("unknown option " + typed);
        }
    }
    if (command.plugin.empty()) throw UsageError("run needs --plugin FILE.8bf");
    if (files.empty()) throw UsageError("run needs at least one IN OUT pair");
    if (files.size() % 2 != 0) throw UsageError(files.back() + ": an input without an output; give IN OUT pairs");
    for (size_t i = 0; i < files.size(); i += 2) {
        if (!formatForPath(files[i + 1]))
            throw UsageError(files[i + 1] + ": unknown output format; name it " + formatExtensions());
        command.files.emplace_back(files[i], files[i + 1]);
    }
    const int sources = int{command.dialog} + int{command.script.has_value()} + int{command.stackFile.has_value()} +
                        int{command.stackText.has_value()};
    if (sources > 1) throw UsageError("give only one of --stack, --stack-text, --dialog and --script");
    if (sources == 0 && !command.hostWindow)
        throw UsageError("nothing to apply: give --stack FILE.stk, --stack-text TEXT, --dialog or --script FILE");
    return command;
}

AboutCommand parseAbout(ArgumentReader& reader) {
    AboutCommand command;
    while (!reader.done()) {
        const std::string argument = reader.take();
        if (argument == "--plugin")
            command.plugin = reader.value(argument, std::nullopt);
        else if (argument == "--png")
            command.png = reader.value(argument, std::nullopt);
        else if (argument.compare(0, 2, "--") == 0)
            throw UsageError("unknown option " + argument);
        else
            throw UsageError("about takes no " + argument + "; give --plugin FILE.8bf [--png OUT]");
    }
    if (command.plugin.empty()) throw UsageError("about needs --plugin FILE.8bf");
    return command;
}

bool isHelp(const std::string& argument) { return argument == "--help" || argument == "-h"; }

}  // namespace

Command parseArguments(const std::vector<std::string>& arguments) {
    ArgumentReader reader(arguments);
    if (reader.done()) throw UsageError("no command given");
    std::string command = reader.take();
    if (isHelp(command) || command == "help") {
        HelpCommand help{false, reader.done() ? "" : reader.take()};
        if (usage(help.topic).empty()) throw UsageError("no command " + help.topic + " (run, list, about, panel, effects)");
        return help;
    }
    if (command == "--version") return HelpCommand{true, ""};
    if (!usage(command).empty())
        for (const std::string& argument : arguments)
            if (isHelp(argument)) return HelpCommand{false, command};
    if (command == "run") return parseRun(reader);
    if (command == "about") return parseAbout(reader);
    if (command == "list") {
        if (reader.done()) throw UsageError("list needs a folder");
        ListCommand list{reader.take()};
        if (!reader.done()) throw UsageError("list takes one folder");
        return list;
    }
    throw UsageError("unknown command " + command);
}

}  // namespace kivo::filterhost
