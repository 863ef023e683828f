/*
 * Turns the words after the program name into one Command value, or throws UsageError at the first
 * thing it cannot accept. parseArguments picks the command by its first word and hands the same
 * ArgumentReader on, so parseRun carries on where it stopped. Options and file names may be mixed;
 * the names are gathered first and split into input and output pairs after the last word, when
 * their number is known. Values are checked for form and range here, but no file is opened, so
 * limits that depend on an image are left to the run.
 */
#include "cli/Arguments.h"

#include <charconv>
#include <limits>

#include "document/Document.h"
#include "services/Answers.h"

namespace kivo::hostapp {

// The size limits are put in from kMaxSide and kMaxPixels, so the text follows those constants.
// Defaults such as PNG level 1 are plain text and have to be kept in step with the option
// structures by hand.
std::string usage() {
    return std::string() +
           "usage: filterhost run --plugin FILE.8bf [options] IN OUT [IN OUT ...]\n"
           "       filterhost list DIR\n"
           "       filterhost panel --plugin FILE.8bf \"EFFECT NAME\" [--png OUT]\n"
           "       filterhost --help | --version\n"
           "\n"
           "run: runs the filter once for every IN OUT pair, all in one process, as an image\n"
           "editor's repeated filter does (prepare, start, continue, finish). IN is a PNG, JPEG\n"
           "or TIFF file; OUT is written in the format of its extension (.png .jpg .jpeg .tif\n"
           ".tiff), through a temporary file, so a failed run leaves no OUT. Images of more\n"
           "than " +
           std::to_string(kMaxSide) + " pixels a side or " + std::to_string(kMaxPixels) +
           " pixels in all are refused.\n"
           "  --plugin FILE       the filter plug-in\n"
           "  --mode MODE         the image mode declared for the document: rgb cmyk lab hsl hsb\n"
           "                      grey multichannel duotone (default: rgb for colour and grey\n"
           "                      files, cmyk for CMYK files, lab for Lab TIFF); grey and duotone\n"
           "                      keep a grey file grey, where it is otherwise read as RGB\n"
           "  --rect L,T,R,B      the area to filter (default: the whole image)\n"
           "  --host-window ID    the host's window identifier, which keys the filter's data file\n"
           "                      (default: a new one for every process)\n"
           "  --answer LIST       answers to the filter's message boxes, in order, comma-separated:\n"
           "                      ok cancel yes no default (then: each box's default button)\n"
           "  --dialog            show the filter's dialog (not available yet)\n"
           "  --png-level N       PNG compression level 0-9 (default 1)\n"
           "  --jpeg-quality N    JPEG quality 1-100 (default 90)\n"
           "  --depth 8           round 16-bit samples to 8 bits (without it they are refused)\n"
           "  --timings           print the time spent reading, filtering and writing\n"
           "list: prints the filters (*.8bf) of DIR from their property lists; exit status 4\n"
           "when one of them cannot be loaded or is not a filter (the others are listed).\n"
           "panel: shows one effect's panel, made from the modules beside FILE.8bf, in a window;\n"
           "with --png (or without a display) draws it into the PNG file OUT.\n"
           "\n"
           "exit status: 0 done; 1 internal error; 2 bad arguments; 3 input unreadable or\n"
           "corrupt; 4 plug-in missing or not a filter; 5 output not written; 6 the filter\n"
           "answered an error; 7 the filter left buffers allocated.\n";
}

namespace {

// The whole text has to be the number: from_chars stops at the first character that does not fit,
// so the test of end refuses "9x", and it takes no leading space or plus sign. Empty text and a
// value too large for Number come back as an error code. Both low and high are themselves allowed.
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
        // The first three numbers must be followed by a comma and the fourth must not, so "1,2,3"
        // and "1,2,3,4,5" are both refused.
        if ((i < 3) != (comma != std::string::npos)) return std::nullopt;
        // Without a comma the count stays npos, which makes substr run to the end of the text.
        auto value = parseNumber<int16_t>(text.substr(start, comma == std::string::npos ? comma : comma - start), 0,
                                          std::numeric_limits<int16_t>::max());
        if (!value) return std::nullopt;
        values[i] = *value;
        // After the fourth number comma is npos and this wraps to 0, but the loop ends before
        // start is used again.
        start = comma + 1;
    }
    // Rect16 is filled as top, left, bottom, right, unlike the order of the text: "10,20,110,70"
    // gives {20, 10, 70, 110}, an area 100 wide and 50 high.
    Rect16 rect{values[1], values[0], values[3], values[2]};
    // Empty and reversed areas are refused. As the right and bottom edges are exclusive, "5,5,6,6"
    // passes and covers one pixel.
    if (rect.right <= rect.left || rect.bottom <= rect.top) return std::nullopt;
    return rect;
}

// A cursor over the argument list. It keeps a reference, so the vector must outlive it, and take()
// does not test for the end: callers ask done() first.
class ArgumentReader {
public:
    explicit ArgumentReader(const std::vector<std::string>& arguments) : arguments_(arguments) {}
    bool done() const { return next_ >= arguments_.size(); }
    const std::string& take() { return arguments_[next_++]; }
    // The value of an option given as "--name VALUE" or "--name=VALUE".
    std::string value(const std::string& option, const std::optional<std::string>& inlineValue) {
        // An inline value wins even when it is empty, so "--plugin=" yields an empty text and does
        // not swallow the next word. Otherwise the next word is taken whatever it looks like, even
        // if it begins with "--".
        if (inlineValue) return *inlineValue;
        if (done()) throw UsageError(option + " needs a value");
        return take();
    }

private:
    const std::vector<std::string>& arguments_;
    size_t next_ = 0;
};

// Repeating an option overwrites its earlier value, so the last one counts. Values are checked in
// the order of the command line; a missing plug-in or missing files are noticed after the loop.
RunCommand parseRun(ArgumentReader& reader) {
    RunCommand command;
    std::vector<std::string> files;
    bool optionsEnded = false;
    while (!reader.done()) {
        std::string argument = reader.take();
        // A single "-" or a word such as "-x" counts as a file name. After a bare "--" so does
        // each later word, which is how a file whose name begins with "--" can be given.
        if (optionsEnded || argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
            files.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        std::optional<std::string> inlineValue;
        // Splits at the first "=": "--png-level=6" becomes the name "--png-level" and the value
        // "6". A later "=" stays in the value, so a path may contain one.
        if (size_t equals = argument.find('='); equals != std::string::npos) {
            inlineValue = argument.substr(equals + 1);
            argument.resize(equals);
        }
        // Captures by reference and is called after the split, so the message shows the bare
        // option name.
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
            // Assigned in both directions, so that a later "--mode rgb" undoes what an earlier
            // "--mode grey" set.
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
        } else if (argument == "--dialog") {
            flag();
            command.dialog = true;
        } else if (argument == "--timings") {
            flag();
            command.timings = true;
        } else {
            throw UsageError("unknown option " + argument);
        }
    }
    // An empty value given as "--plugin=" ends here too.
    if (command.plugin.empty()) throw UsageError("run needs --plugin FILE.8bf");
    if (files.empty()) throw UsageError("run needs at least one IN OUT pair");
    // With an odd count the last name is the one without a partner: for a.png b.png c.png the
    // message names c.png.
    if (files.size() % 2 != 0) throw UsageError(files.back() + ": an input without an output; give IN OUT pairs");
    for (size_t i = 0; i < files.size(); i += 2) {
        // Checked before an image is read. prepareDocument relies on this when it uses the format
        // of an output without testing for an empty one.
        if (!formatForPath(files[i + 1]))
            throw UsageError(files[i + 1] + ": unknown output format; name it .png, .jpg, .jpeg, .tif or .tiff");
        command.files.emplace_back(files[i], files[i + 1]);
    }
    return command;
}

}  // namespace

// Words after the help and version commands are ignored, while list refuses a second folder.
Command parseArguments(const std::vector<std::string>& arguments) {
    ArgumentReader reader(arguments);
    if (reader.done()) throw UsageError("no command given");
    std::string command = reader.take();
    if (command == "--help" || command == "-h" || command == "help") return HelpCommand{};
    if (command == "--version") return HelpCommand{true};
    if (command == "run") return parseRun(reader);
    if (command == "list") {
        if (reader.done()) throw UsageError("list needs a folder");
        ListCommand list{reader.take()};
        if (!reader.done()) throw UsageError("list takes one folder");
        return list;
    }
    throw UsageError("unknown command " + command);
}

}  // namespace kivo::hostapp
