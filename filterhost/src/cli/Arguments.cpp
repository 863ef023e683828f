/*
 * Turns the program's arguments into one command value and writes the help text from the same
 * declarations. Each command is described by a cli::Command whose handlers write straight into a
 * command value held beside it in Declarations. parseArguments picks the declaration named by the
 * first argument, has cli::parse apply it to the rest, then takes the filled value out; usage
 * renders the same declarations and parses nothing. The handlers hold references, so a
 * Declarations object must stay in place for as long as its declarations are used. Bad input is
 * reported by throwing UsageError with a message for the user.
 */
#include "cli/Arguments.h"

#include <charconv>
#include <functional>
#include <limits>

#include "document/Document.h"
#include "kivo/system/Library.h"
#include "services/Answers.h"

namespace kivo::filterhost {

using hostkit::Document;
using hostkit::imageModeByName;
using hostkit::kMaxPixels;
using hostkit::kMaxSide;
using hostkit::parseAnswers;

namespace {

// Shared by the program's help and the epilogue of run's own help, so one edit changes both. This
// is only the text: changing a number here doesn't change what the program returns.
const char* const kExitStatuses =
    "exit status: 0 done; 1 internal error; 2 bad arguments (an unknown effect among them);\n"
    "3 an input (image, Stack file or script) missing, unreadable or corrupt; 4 plug-in missing\n"
    "or not a filter; 5 output not written; 6 the filter answered an error, or Ctrl-C;\n"
    "7 done, but the filter left buffers allocated; 8 cancelled in the dialog or its progress\n"
    "window; 9 a script step failed.\n";

// Accepts text only if the whole of it is one decimal number within low and high, both included.
// from_chars skips no spaces and takes no plus sign, so " 5", "+5", "5x" and the empty string all
// give nullopt.
template <typename Number>
std::optional<Number> parseNumber(const std::string& text, Number low, Number high) {
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for the type comes back as an error from from_chars, not as a wrapped
    // value. The comparison with the end of the text catches trailing characters, as in "12px",
    // where parsing stops after 12 without an error.
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

// L,T,R,B in image coordinates, left and top inclusive, right and bottom exclusive.
std::optional<Rect16> parseRect(const std::string& text) {
    int16_t values[4] = {};
    size_t start = 0;
    // Takes one field per pass. For "10,20,110,220" the values become 10, 20, 110, 220 in the
    // order left, top, right, bottom.
    for (int i = 0; i < 4; ++i) {
        size_t comma = text.find(',', start);
        // The first three fields must be followed by a comma and the fourth must not. "1,2,3"
        // therefore fails on its third field and "1,2,3,4,5" on its fourth.
        if ((i < 3) != (comma != std::string::npos)) return std::nullopt;
        // The last field has no comma, so npos is passed as the length and substr takes the rest
        // of the text. The low limit of 0 refuses negative coordinates, and the type's maximum
        // keeps each value within 16 bits.
        auto value = parseNumber<int16_t>(text.substr(start, comma == std::string::npos ? comma : comma - start), 0,
                                          std::numeric_limits<int16_t>::max());
        if (!value) return std::nullopt;
        values[i] = *value;
        // After the fourth field comma is npos and the sum wraps to 0, which does no harm because
        // the loop ends there.
        start = comma + 1;
    }
    // Rect16 is filled as top, left, bottom, right, while the text gives left first, hence the
    // swapped indices: "10,20,110,220" becomes {20, 10, 220, 110}.
    Rect16 rect{values[1], values[0], values[3], values[2]};
    // Right and bottom are exclusive, so equal edges would make an empty area and are refused too.
    // Whether the area fits the image can't be checked here, as no image has been read yet.
    if (rect.right <= rect.left || rect.bottom <= rect.top) return std::nullopt;
    return rect;
}

// An option whose value is a whole number from low to high; refusal says what to give.
cli::Option numberOption(const std::string& name, std::string help, int low, int high, const std::string& refusal,
                         int& into) {
    // The name, limits and refusal are captured by copy because the handler runs after this
    // function has returned, when the caller's temporary strings are gone. Only the target is
    // captured by reference, so it has to outlive the option.
    return {name, "N", std::move(help), [=, &into](const std::string& text) {
                auto value = parseNumber<int>(text, low, high);
                if (!value) throw UsageError(name + " " + text + ": " + refusal);
                into = *value;
            }};
}

// The handler engages the optional even when the text given is empty, so has_value() tells whether
// the option was given, not whether its value is useful. The finish step of run counts on that.
cli::Option textOption(std::string name, std::string value, std::string help, std::optional<std::string>& into,
                       cli::Synopsis synopsis = cli::Synopsis::none) {
    return {std::move(name), std::move(value), std::move(help), [&into](const std::string& text) { into = text; },
            synopsis};
}

// Writes into a plain string, so an absent --plugin leaves whatever the command value already
// held; nothing here records whether the option was given.
cli::Option pluginOption(std::string& into, cli::Synopsis synopsis, std::string help) {
    return {"--plugin", "FILE.8bf", std::move(help), [&into](const std::string& path) { into = path; }, synopsis};
}

// An empty value name marks an option that takes no argument, and the handler ignores the text it
// is passed. A flag can only turn its target on.
cli::Option flag(std::string name, std::string help, bool& into) {
    return {std::move(name), "", std::move(help), [&into](const std::string&) { into = true; }};
}

// Used in the help of both run and effects. The path named here has to agree with the one
// builtFilter() puts together.
const char* const kBuiltFilterHelp = "(default: the filter the build lays out beside this program, "
                                     "../plugin/KivoStack.8bf)";

// Options write to the command as they are met, but operands are only gathered in files, since a
// single operand doesn't show whether it is an input or an output. The finish step pairs them and
// makes the checks that need the whole command line. Both references are kept by the handlers and
// must outlive the declaration.
cli::Command runDeclaration(RunCommand& command, std::vector<std::string>& files) {
    cli::OptionGroup what{"WHAT the filter applies (one of them)", "WHAT", {}};
    what.options = {
        textOption("--stack", "FILE.stk",
                   "the Stack of a Stack file, loaded in the filter's dialog for every pair (Load Stack, then OK), "
                   "with no window shown",
                   command.stackFile),
        textOption("--stack-text", "TEXT",
                   "a Stack typed out, e.g. \"Gaussian Blur,4;Unsharp Mask,2,10,4;\"; a kind or mode setting "
                   "may be given by its letter (\"Simplifier One,l,m,m,300,0;\")",
                   command.stackText),
        flag("--dialog",
             "the filter's dialog in a window on the first IN; the pairs after it repeat the Stack applied there",
             command.dialog),
        textOption("--script", "FILE",
                   "the filter's dialog driven by the steps of FILE, with no window shown, for every pair (the "
                   "language is in the README)",
                   command.script),
        {"--host-window", "ID",
         "the host's window identifier, which keys the filter's data file: the same ID as an earlier process "
         "repeats the Stack that process applied last, and an ID with none is exit 2 (default: a new one for "
         "every process)",
         [&command](const std::string& text) {
             // The low limit of 1 refuses 0 and negative identifiers. A value in this optional
             // also changes what finish accepts: with it, run may be given no Stack source at all.
             command.hostWindow = parseNumber<intptr_t>(text, 1, std::numeric_limits<intptr_t>::max());
             if (!command.hostWindow) throw UsageError("--host-window " + text + ": give a positive decimal number");
         }},
    };
    cli::OptionGroup options{"options", "", {}};
    options.options = {
        pluginOption(command.plugin, cli::Synopsis::none, std::string("the filter plug-in ") + kBuiltFilterHelp),
        flag("--keep-going", "run the pairs after one that fails; exit with the worst status", command.keepGoing),
        {"--mode", "MODE",
         "the image mode declared for the document: rgb cmyk lab hsl hsb grey multichannel duotone (default: rgb "
         "for colour and grey files, cmyk for CMYK files, lab for Lab TIFF); grey and duotone keep a grey file "
         "grey, where it is otherwise read as RGB",
         [&command](const std::string& name) {
             // The lookup result goes into the command before it is tested, which is harmless
             // because the throw abandons the whole parse.
             command.mode = imageModeByName(name);
             if (!command.mode)
                 throw UsageError("--mode " + name +
                                  ": not an image mode (rgb cmyk lab hsl hsb grey multichannel duotone)");
             // Assigned both ways and not merely switched on, so if --mode is handled twice the
             // last one decides: grey followed by rgb leaves keepGrey false.
             command.read.keepGrey = *command.mode == kModeGreyScale || *command.mode == kModeDuotone;
         }},
        {"--rect", "L,T,R,B", "the area to filter (default: the whole image)",
         [&command](const std::string& text) {
             command.rect = parseRect(text);
             if (!command.rect)
                 throw UsageError("--rect " + text +
                                  ": give left,top,right,bottom with left < right and top < bottom, "
                                  "each from 0 to 32767");
         }},
        {"--answer", "LIST",
         "answers to the filter's message boxes, in order, comma-separated: ok cancel yes no default (then: each "
         "box's default button)",
         [&command](const std::string& text) {
             // Receives the entry that parseAnswers could not accept, so that the message can
             // quote that word instead of the whole list.
             std::string bad;
             auto answers = parseAnswers(text, &bad);
             if (!answers) throw UsageError("--answer: \"" + bad + "\" is none of ok, cancel, yes, no, default");
             command.answers = *answers;
         }},
        numberOption("--png-level", "PNG compression level 0-9 (default 1)", 0, 9, "give a level from 0 to 9",
                     command.write.pngLevel),
        numberOption("--jpeg-quality", "JPEG quality 1-100 (default 90)", 1, 100, "give a quality from 1 to 100",
                     command.write.jpegQuality),
        {"--depth", "8", "round 16-bit samples to 8 bits (without it they are refused)",
         [&command](const std::string& text) {
             // The text itself is compared, not its number, so "08" is refused as well.
             if (text != "8") throw UsageError("--depth " + text + ": the only depth is 8");
             command.read.reduceToEightBits = true;
         }},
        flag("--keep-orientation",
             "keep a photo's stored layout and orientation tag (without it a photo is turned upright as viewers "
             "show it, orientation 1)",
             command.read.keepOrientation),
        flag("--timings", "print the time spent reading, filtering and writing", command.timings),
    };
    cli::Command declaration;
    declaration.name = "run";
    declaration.summary =
        "runs the filter on image files, applying a Stack file (--stack), a Stack typed out (--stack-text), the "
        "Stack built in its dialog (--dialog) or by a script (--script)";
    // The format list and the two size limits are inserted from the code, so the help follows them
    // when they change. The 160-column limit is typed into the text and has to be kept up to date
    // by hand.
    declaration.description =
        "Runs the filter once for every IN OUT pair, all in one process, as an image editor's\n"
        "repeated filter does. IN is a PNG, JPEG or TIFF file; OUT is written in the format of\n"
        "its extension (" + formatExtensions() + "), through a temporary file, so a failed run\n"
        "leaves no OUT. Images of more than " + std::to_string(kMaxSide) + " pixels a side or " +
        std::to_string(kMaxPixels) + " pixels in all are\nrefused; the filter refuses images of 160 columns or fewer.\n";
    declaration.groups = {std::move(what), std::move(options)};
    declaration.operands = "IN OUT [IN OUT ...]";
    declaration.operand = [&files](const std::string& file) { files.push_back(file); };
    // Checks what depends on more than one argument. Nothing is opened here: a missing input file
    // is not noticed at this point, but an output name with an unknown extension is refused before
    // any image is filtered.
    declaration.finish = [&command, &files] {
        if (files.empty()) throw UsageError("run needs at least one IN OUT pair");
        if (files.size() % 2 != 0) throw UsageError(files.back() + ": an input without an output; give IN OUT pairs");
        // Walks the operands two at a time, which the even count tested above makes safe for i +
        // 1. Operands a.png b.png c.tif d.jpg give the pairs (a.png, b.png) and (c.tif, d.jpg).
        for (size_t i = 0; i < files.size(); i += 2) {
            if (!formatForPath(files[i + 1]))
                throw UsageError(files[i + 1] + ": unknown output format; name it " + formatExtensions());
            command.files.emplace_back(files[i], files[i + 1]);
        }
        // Counts how many of the four Stack sources were given. --dialog and --script together
        // make 2 and are refused, and --stack-text with an empty string still counts as 1.
        const int sources = int{command.dialog} + int{command.script.has_value()} +
                            int{command.stackFile.has_value()} + int{command.stackText.has_value()};
        if (sources > 1) throw UsageError("give only one of --stack, --stack-text, --dialog and --script");
        // No source is accepted when a host window was named, because the filter can then repeat
        // the Stack kept under that identifier.
        if (sources == 0 && !command.hostWindow)
            throw UsageError("nothing to apply: give --stack FILE.stk, --stack-text TEXT, --dialog or --script FILE");
    };
    declaration.epilogue = kExitStatuses;
    return declaration;
}

// A separate flag records that a folder was given, so an empty string as DIR still counts as the
// one folder. The lambdas capture reference parameters by reference, which binds them to the
// caller's objects, so they stay valid after the return.
cli::Command listDeclaration(ListCommand& command, bool& folderGiven) {
    return {.name = "list",
            .summary = "lists the filters of a folder",
            .description =
                "Prints the filters (*.8bf) of DIR from their property lists: category, name, file and\n"
                "the image modes each supports. Exit status 4 when DIR cannot be searched, or when one of\n"
                "its files cannot be loaded or is not a filter (the others are listed).\n",
            .operands = "DIR",
            .operand =
                [&](const std::string& folder) {
                    if (folderGiven) throw UsageError("list takes one folder");
                    command.folder = folder;
                    folderGiven = true;
                },
            .finish =
                [&] {
                    if (!folderGiven) throw UsageError("list needs a folder");
                }};
}

// The options of a command that shows a window of the filter: --plugin, and --png.
cli::OptionGroup pluginAndPicture(std::string& plugin, std::optional<std::string>& png, std::string pngHelp) {
    return {"options",
            "",
            {pluginOption(plugin, cli::Synopsis::required, "the filter plug-in"),
             textOption("--png", "OUT", std::move(pngHelp), png, cli::Synopsis::optional)}};
}

// Has neither operands nor a finish step, so nothing in this declaration checks that --plugin was
// given; it is only marked as required.
cli::Command aboutDeclaration(AboutCommand& command) {
    return {.name = "about",
            .summary = "shows the filter's about box",
            .description =
                "Asks the filter for its about box: a window when there is a display (closed by a click),\n"
                "else drawn without one.\n",
            .groups = {pluginAndPicture(command.plugin, command.png, "writes the box into the PNG file OUT")}};
}

cli::Command panelDeclaration(PanelCommand& command) {
    // An empty effect string stands for "not given yet", which is why an empty name must be
    // refused here: once stored, it could not be told from none. A second name is refused because
    // the first is already in place.
    auto oneName = [&command](const std::string& name) {
        if (!command.effect.empty() || name.empty()) throw UsageError("give exactly one effect name");
        command.effect = name;
    };
    return {.name = "panel",
            .summary = "shows one effect's panel",
            .description =
                "Shows one effect's panel, made from the modules beside FILE.8bf, in a window; with\n"
                "--png (or without a display) draws it into the PNG file OUT. The name is matched without\n"
                "regard to case; an unknown one is exit status 2 with the list of names.\n",
            .groups = {pluginAndPicture(command.plugin, command.png, "draws the panel into the PNG file OUT")},
            .operands = "\"EFFECT NAME\"",
            .operand = oneName,
            .finish =
                [&command] {
                    if (command.effect.empty()) throw UsageError("give exactly one effect name");
                }};
}

// Takes only --plugin, marked optional here where about and panel mark it as required, since its
// help names the built filter as the default.
cli::Command effectsDeclaration(EffectsCommand& command) {
    return {.name = "effects",
            .summary = "lists the effects of the modules with their default settings",
            .description =
                "Lists every effect of the modules beside FILE.8bf from the descriptions in the modules'\n"
                "resources, without making an effect: its name and module, each parameter in settings\n"
                "order with its codec, default, meaning and range, and its settings text at its defaults\n"
                "(for an 800 x 600 filter area where a default is a share of it).\n",
            .groups = {{"options",
                        "",
                        {pluginOption(command.plugin, cli::Synopsis::optional,
                                      std::string("the filter whose modules are listed ") + kBuiltFilterHelp)}}}};
}

// Every command's declaration, each bound to a command value of its own.
class Declarations {
public:
    // The order of these calls is the order of the commands in the help and in names(). Each
    // second argument reads its member when it is called, so before a parse it yields the defaults
    // and after one the values the handlers wrote.
    Declarations() {
        add(runDeclaration(run_, runFiles_), [this] { return Command(run_); });
        add(listDeclaration(list_, listFolderGiven_), [this] { return Command(list_); });
        add(aboutDeclaration(about_), [this] { return Command(about_); });
        add(panelDeclaration(panel_), [this] { return Command(panel_); });
        add(effectsDeclaration(effects_), [this] { return Command(effects_); });
    }
    // A copy's handlers would still write into the members of the object it was copied from, and
    // its closures would still hold that object's this. Declaring these also keeps the compiler
    // from supplying moves.
    Declarations(const Declarations&) = delete;
    Declarations& operator=(const Declarations&) = delete;

    // The pointer leads into entries_, so it is valid only while this object lives and no entry is
    // added; add is called only by the constructor. An unknown name gives nullptr, leaving the
    // message to the caller.
    const cli::Command* find(const std::string& name) const {
        for (const Entry& entry : entries_)
            if (entry.declaration.name == name) return &entry.declaration;
        return nullptr;
    }
    // The command parsed by the declaration of that name.
    Command parsed(const std::string& name) const {
        // Run this after cli::parse has been applied to the declaration of the same name. The
        // result is a value of its own, so it can outlive this object.
        for (const Entry& entry : entries_)
            if (entry.declaration.name == name) return entry.parsed();
        throw UsageError("unknown command " + name);
    }
    std::string names() const {
        std::string text;
        for (const Entry& entry : entries_) text += (text.empty() ? "" : ", ") + entry.declaration.name;
        return text;
    }
    // The program's help: every synopsis, then every summary.
    std::string programUsage() const {
        // The seven spaces after each line break are as wide as "usage: ", so the synopses line up
        // below the first one. The last indent serves the line of general options that follows the
        // loop.
        std::string text = "usage: ";
        for (const Entry& entry : entries_) text += cli::synopsis(entry.declaration) + "\n       ";
        text += "filterhost --help | COMMAND --help | --version\n\n";
        for (const Entry& entry : entries_) text += cli::summaryLine(entry.declaration);
        return text + "\n'filterhost COMMAND --help' tells more of each.\n\n" + kExitStatuses;
    }

private:
    // Keeps a declaration together with the closure that reads the command value its handlers
    // fill; pairing the wrong two would parse into one command and return another.
    struct Entry {
        cli::Command declaration;
        std::function<Command()> parsed;
    };
    void add(cli::Command declaration, std::function<Command()> parsed) {
        entries_.push_back({std::move(declaration), std::move(parsed)});
    }

    // The handlers in entries_ refer to these values. They are declared before it, so they are
    // destroyed after it.
    RunCommand run_;
    std::vector<std::string> runFiles_;
    ListCommand list_;
    bool listFolderGiven_ = false;
    AboutCommand about_;
    PanelCommand panel_;
    EffectsCommand effects_;
    std::vector<Entry> entries_;
};

}  // namespace

// The address of this very function tells which module holds the code, so the result follows the
// program's location and not the current directory. A program in /x/bin gives
// /x/bin/../plugin/KivoStack.8bf; the ".." is left in the path, and nothing here tests that the
// file exists.
std::string builtFilter() {
    return system::folderOf(system::moduleFileName(reinterpret_cast<const void*>(&builtFilter))) +
           "/../plugin/KivoStack.8bf";
}

// An empty topic gives the program's help and a command name that command's help. An unknown topic
// gives an empty string, not an exception; parseArguments refuses such topics itself.
std::string usage(const std::string& topic) {
    const Declarations declarations;
    if (topic.empty()) return declarations.programUsage();
    const cli::Command* command = declarations.find(topic);
    return command ? cli::help(*command) : std::string();
}

// General help and --version are looked for first, then a command name. Each call builds fresh
// Declarations, so nothing carries over from an earlier parse.
Command parseArguments(const std::vector<std::string>& arguments) {
    if (arguments.empty()) throw UsageError("no command given");
    const std::string& name = arguments.front();
    const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
    Declarations declarations;
    if (cli::isHelpArgument(name) || name == "help") {
        // Only the first word after help is taken as the topic: "help run list" shows the help of
        // run. With no topic, or an empty one, the whole program's help is meant.
        HelpCommand help{false, rest.empty() ? "" : rest.front()};
        if (!help.topic.empty() && !declarations.find(help.topic))
            throw UsageError("no command " + help.topic + " (" + declarations.names() + ")");
        return help;
    }
    if (name == "--version") return HelpCommand{true, ""};
    const cli::Command* command = declarations.find(name);
    if (!command) throw UsageError("unknown command " + name);
    // Tested before parsing, because "run --help" has no IN OUT pair and the finish step would
    // refuse it.
    if (cli::asksForHelp(rest)) return HelpCommand{false, name};
    // Fills the member bound to this declaration, and the next line takes the result from it. The
    // order matters: read first, the command would hold only defaults.
    cli::parse(*command, rest);
    return declarations.parsed(name);
}

}  // namespace kivo::filterhost
