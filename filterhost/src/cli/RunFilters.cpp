// filterhost run: every IN OUT pair one run of the filter in this process,
// with the filter's dialog shown in a window, driven by a script, or driven
// to load a Stack file, or not shown at all (a repeated run).
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <variant>

#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/Say.h"
#include "desktop/Interactive.h"
#include "document/Document.h"
#include "modules/ModuleCatalogue.h"
#include "modules/StackCheck.h"
#include "images/ImageFile.h"
#include "kivo/system/TemporaryFolder.h"
#include "kivo/ui/SystemMetrics.h"
#include "progress/Progress.h"
#include "run/FilterResult.h"
#include "run/FilterRun.h"
#include "run/Plugin.h"
#include "script/ScriptParser.h"
#include "script/ScriptRunner.h"
#include "script/StackLoading.h"
#include "services/Answers.h"
#include "services/Interrupt.h"

namespace kivo::filterhost {

using hostkit::BufferCount;
using hostkit::Document;
using hostkit::FilterLibrary;
using hostkit::FilterSession;
using hostkit::ModuleCatalogue;
using hostkit::RunOutcome;
using hostkit::RunRequest;
using hostkit::StackEntry;
using hostkit::StackFile;
using hostkit::enableInteractiveView;
using hostkit::imageModeName;
using hostkit::installAnswerPolicy;
using hostkit::installInterruptHandler;
using hostkit::interactiveDialogsRun;
using hostkit::interrupted;
using hostkit::readStackFile;
using hostkit::resultMeaning;
using hostkit::splitStackText;
using hostkit::stackFileContent;
using hostkit::unusedAnswers;
using hostkit::useProgressWindow;
using hostkit::wholeImage;
using hostkit::whyModeDoesNotFit;
using hostkit::whyStackIsBad;


namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string rectText(const Rect16& rect) {
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
           std::to_string(rect.bottom);
}

std::string bufferLeakText(const BufferCount& buffers) {
    return "the filter left " + std::to_string(buffers.leaked) + " buffer" + (buffers.leaked == 1 ? "" : "s") + " (" +
           std::to_string(buffers.leakedBytes) + " bytes) allocated after its run; " +
           std::to_string(buffers.allocated) + " allocated, " + std::to_string(buffers.freed) + " freed";
}

// The screens a driven dialog sees, whatever the machine: one monitor of
// 1920 x 1080, so that scripts and Stack files lay out the same everywhere.
ui::ScreenConfiguration fixedScreens() {
    ui::ScreenConfiguration screens;
    screens.primaryWidth = 1920;
    screens.primaryHeight = 1080;
    screens.virtualScreen = {0, 0, 1920, 1080};
    return screens;
}

// A Stack typed on the command line, as the Stack file the dialog loads:
// Custom.stk in a folder of its own, removed with it (or, after a kill, by
// the next run that types a Stack).
class TypedStackFile {
public:
    explicit TypedStackFile(const std::string& text) : folder_("filterhost-stack") {
        if (!folder_.created()) return;
        std::ofstream file(path(), std::ios::binary);
        file << stackFileContent(text);
        written_ = static_cast<bool>(file.flush());
    }

    bool written() const { return written_; }
    std::string path() const { return folder_.path() + "/Custom.stk"; }

private:
    system::TemporaryFolder folder_;
    bool written_ = false;
};

// How the pairs reach the filter's dialog.
struct DialogPlan {
    bool interactive = false;  // --dialog: the first pair in a window
    std::string scriptName;    // what failures are reported against: the script file, or --stack
    std::unique_ptr<script::ScriptRunner> runner;
    std::unique_ptr<TypedStackFile> typedStack;

    bool showsDialog(size_t pair) const { return runner || (interactive && pair == 0); }
};

// --stack or --stack-text: the Stack checked against the modules'
// catalogue, then the steps that load it in the dialog.
int planStack(const RunCommand& command, DialogPlan& plan) {
    std::string text, path;
    if (command.stackFile) {
        std::string why;
        std::optional<StackFile> file = readStackFile(*command.stackFile, &why);
        if (!file) {
            say(*command.stackFile + ": " + why);
            return kExitInputError;
        }
        if (file->count != 0) text = file->text;
        path = std::filesystem::absolute(*command.stackFile).string();
        plan.scriptName = "--stack " + *command.stackFile;
    } else {
        text = *command.stackText;
        plan.typedStack = std::make_unique<TypedStackFile>(text);
        if (!plan.typedStack->written()) {
            say("--stack-text: the Stack could not be written to a temporary file");
            return kExitInternalError;
        }
        path = plan.typedStack->path();
        plan.scriptName = "--stack-text";
    }
    ModuleCatalogue catalogue(command.plugin);
    if (auto why = whyStackIsBad(text, catalogue)) {
        say(plan.scriptName + ": " + *why);
        return kExitBadArguments;
    }
    std::vector<std::string> names;
    for (const StackEntry& entry : splitStackText(text)) names.push_back(entry.name);
    plan.runner = std::make_unique<script::ScriptRunner>(script::stackLoadingScript(path, names));
    return kExitSuccess;
}

int planScript(const std::string& path, DialogPlan& plan) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    if (!file || !(text << file.rdbuf())) {
        say(path + ": the script cannot be read");
        return kExitInputError;
    }
    auto parsed = script::parseScript(text.str());
    if (auto* error = std::get_if<script::ScriptError>(&parsed)) {
        say(path + ":" + std::to_string(error->line) + ": " + error->message);
        return kExitBadArguments;
    }
    plan.runner = std::make_unique<script::ScriptRunner>(std::move(std::get<script::Script>(parsed)));
    plan.scriptName = path;
    return kExitSuccess;
}

int planDialog(const RunCommand& command, DialogPlan& plan) {
    if (command.dialog) {
        if (!enableInteractiveView()) {
            say("--dialog needs a display, and none can be opened (is DISPLAY set?); "
                "--script FILE or --stack FILE.stk drive the dialog without one");
            return kExitBadArguments;
        }
        plan.interactive = true;
        useProgressWindow(true);
        return kExitSuccess;
    }
    if (!command.script && !command.stackFile && !command.stackText) return kExitSuccess;
    ui::setScreenConfiguration(fixedScreens());
    return command.script ? planScript(*command.script, plan) : planStack(command, plan);
}

// Prepares the document of one pair for its run; an exit status, or success.
int prepareDocument(const RunCommand& command, const std::string& output, Document& document, Rect16& rect) {
    if (command.mode) {
        document.imageMode = *command.mode;
        if (auto why = whyModeDoesNotFit(document.imageMode, document)) {
            say("--mode " + imageModeName(document.imageMode) + ": " + *why);
            return kExitBadArguments;
        }
    }
    rect = command.rect.value_or(wholeImage(document));
    if (rect.right > document.width || rect.bottom > document.height) {
        say("--rect " + rectText(rect) + ": outside the image of " + std::to_string(document.width) + " x " +
            std::to_string(document.height) + " pixels");
        return kExitBadArguments;
    }
    if (auto why = whyFormatCannotHold(*formatForPath(output), document)) {
        say(output + ": " + *why);
        return kExitOutputError;
    }
    return kExitSuccess;
}

// One pair: read, run, write. Sets *leaked when the run left buffers.
int runPair(const RunCommand& command, FilterSession& session, DialogPlan& plan, size_t pair, bool* leaked) {
    const auto& [input, output] = command.files[pair];
    Clock::time_point readStart = Clock::now();
    Document document;
    try {
        document = readImageFile(input, command.read);
    } catch (const ImageError& error) {
        say(error.what());
        return interrupted() ? kExitFilterError : kExitInputError;  // Ctrl-C stops a long read
    }
    const double readSeconds = secondsSince(readStart);
    Rect16 rect{};
    if (int status = prepareDocument(command, output, document, rect); status != kExitSuccess) return status;

    const bool showDialog = plan.showsDialog(pair);
    if (plan.runner) plan.runner->install();
    const int dialogsBefore = interactiveDialogsRun();
    Clock::time_point runStart = Clock::now();
    RunOutcome outcome = session.run(document, RunRequest{rect, showDialog, input});
    const double runSeconds = secondsSince(runStart);
    if (plan.runner) script::ScriptRunner::uninstall();
    if (outcome.buffers.leaked != 0) {
        say(input + ": " + bufferLeakText(outcome.buffers));
        *leaked = true;
    }
    if (plan.runner && plan.runner->failure()) {
        const script::StepFailure& failure = *plan.runner->failure();
        const bool generated = plan.scriptName.compare(0, 2, "--") == 0;
        say(input + ": " + plan.scriptName + (generated ? "" : ":" + std::to_string(failure.line)) + ": " +
            failure.message + "; " + output + " is not written");
        return kExitStepFailed;
    }
    if (!outcome.succeeded()) {
        const bool dialogRan = plan.runner ? plan.runner->drove() : interactiveDialogsRun() > dialogsBefore;
        if (showDialog && dialogRan && outcome.result == kResultCancelled && !interrupted()) {
            say(input + ": cancelled in the dialog; " + output + " is not written");
            return kExitCancelled;
        }
        say(input + ": the filter answered " + std::to_string(outcome.result) + " " + resultMeaning(outcome.result) +
            " (" + outcome.stage + "); " + output + " is not written");
        return kExitFilterError;
    }
    // Whatever the filter applied, it was not what the steps were to build.
    if (plan.runner && !plan.runner->drove()) {
        say(input + ": the filter's dialog did not open, so " + plan.scriptName + " could not be applied; " + output +
            " is not written");
        return kExitStepFailed;
    }

    Clock::time_point writeStart = Clock::now();
    try {
        writeImageFile(output, document, command.write);
    } catch (const ImageError& error) {
        say(error.what());
        return kExitOutputError;
    }
    if (command.timings) {
        std::fprintf(stderr, "filterhost: %s: read %.3f s, filter %.3f s, write %.3f s (%d x %d pixels)\n",
                     input.c_str(), readSeconds, runSeconds, secondsSince(writeStart), document.width,
                     document.height);
    }
    return kExitSuccess;
}

}  // namespace

int runFilters(const RunCommand& command) {
    installInterruptHandler();
    std::optional<FilterLibrary> library;
    if (!loadFilterLibrary(command.plugin, library)) return kExitPluginError;
    DialogPlan plan;
    if (int status = planDialog(command, plan); status != kExitSuccess) return status;
    // In a window the boxes are the view's own, unless answers are given.
    if (!plan.interactive || !command.answers.empty()) installAnswerPolicy(command.answers);

    FilterSession session(library->entry(), command.hostWindow.value_or(newHostWindowId()));

    int worst = kExitSuccess;
    bool leaked = false;
    for (size_t pair = 0; pair < command.files.size(); ++pair) {
        if (interrupted()) {
            say("interrupted: " + command.files[pair].first + " and the pairs after it were not run");
            worst = worseStatus(worst, kExitFilterError);
            break;
        }
        const int status = runPair(command, session, plan, pair, &leaked);
        worst = worseStatus(worst, status);
        if (status != kExitSuccess && !command.keepGoing) break;
    }
    if (size_t unused = unusedAnswers(); unused != 0 && worst == kExitSuccess)
        say(std::to_string(unused) + " of the --answer answers were not needed");
    return worseStatus(worst, leaked ? kExitBufferLeak : kExitSuccess);
}

}  // namespace kivo::filterhost
