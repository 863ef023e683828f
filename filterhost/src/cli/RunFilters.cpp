// filterhost run: every IN OUT pair one run of the filter in this process,
// with the filter's dialog shown in a window, driven by a script, or driven
// to load a Stack file, or not shown at all (a repeated run).
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <variant>

#include "cli/BatchFiles.h"
#include "cli/Commands.h"
#include "cli/ExitStatus.h"
#include "cli/Say.h"
#include "desktop/Interactive.h"
#include "document/Document.h"
#include "images/ImageFile.h"
#include "kivo/system/PhysicalMemory.h"
#include "kivo/system/Processors.h"
#include "kivo/system/RegularFile.h"
#include "progress/Progress.h"
#include "progress/ProgressWindow.h"
#include "run/DocumentRun.h"
#include "run/FilterResult.h"
#include "run/Plugin.h"
#include "script/ScriptParser.h"
#include "services/Answers.h"
#include "services/Interrupt.h"

namespace kivo::filterhost {

using hostkit::BufferCount;
using hostkit::DialogPlan;
using hostkit::Document;
using hostkit::DocumentRun;
using hostkit::FilterLibrary;
using hostkit::FilterSession;
using hostkit::PlanOrProblem;
using hostkit::PlanProblem;
using hostkit::beforeEachBox;
using hostkit::enableInteractiveView;
using hostkit::imageModeName;
using hostkit::installAnswerPolicy;
using hostkit::installInterruptHandler;
using hostkit::interrupted;
using hostkit::newHostWindowId;
using hostkit::nothingToRepeat;
using hostkit::planStackFile;
using hostkit::planStackText;
using hostkit::resultMeaning;
using hostkit::runDocument;
using hostkit::unusedAnswers;
using hostkit::progressWindowCancelled;
using hostkit::useProgressWindow;
using hostkit::wholeImage;
using hostkit::whyModeDoesNotFit;
namespace script = hostkit::script;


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

// --stack or --stack-text: the Stack checked against the modules'
// catalogue, then the steps that load it in the dialog.
int planStack(const RunCommand& command, DialogPlan& plan) {
    const std::string name = command.stackFile ? "--stack " + *command.stackFile : "--stack-text";
    PlanOrProblem planned = command.stackFile ? planStackFile(*command.stackFile, name, command.plugin)
                                              : planStackText(*command.stackText, name, command.plugin);
    if (auto* problem = std::get_if<PlanProblem>(&planned)) {
        switch (problem->kind) {
        case PlanProblem::Kind::Unreadable:
            say(*command.stackFile + ": " + problem->message);
            return kExitInputError;
        case PlanProblem::Kind::Internal:
            say(name + ": " + problem->message);
            return kExitInternalError;
        case PlanProblem::Kind::Bad:
            say(name + ": " + problem->message);
            return kExitBadArguments;
        }
    }
    plan = std::move(std::get<DialogPlan>(planned));
    return kExitSuccess;
}

int planScript(const std::string& path, DialogPlan& plan) {
    std::string why;
    const std::optional<std::string> text = system::readRegularFile(path, system::kTextFileLimit, &why);
    if (!text) {
        say(path + ": the script cannot be read: " + why);
        return kExitInputError;
    }
    auto parsed = script::parseScript(*text);
    if (auto* error = std::get_if<script::ScriptError>(&parsed)) {
        say(path + ":" + std::to_string(error->line) + ": " + error->message);
        return kExitBadArguments;
    }
    if (std::get<script::Script>(parsed).empty()) {
        say(path + ": nothing to do: the script has no steps");
        return kExitBadArguments;
    }
    plan = DialogPlan::driven(std::move(std::get<script::Script>(parsed)), path);
    return kExitSuccess;
}

int planDialog(const RunCommand& command, DialogPlan& plan) {
    if (command.dialog) {
        if (!enableInteractiveView()) {
            say("--dialog needs a display, and none can be opened (is DISPLAY set?); "
                "--script FILE or --stack FILE.stk drive the dialog without one");
            return kExitBadArguments;
        }
        plan = DialogPlan::inWindow();
        useProgressWindow(true);
        return kExitSuccess;
    }
    if (!command.script && !command.stackFile && !command.stackText) {
        if (!nothingToRepeat(command.plugin, *command.hostWindow)) return kExitSuccess;
        say("--host-window " + std::to_string(*command.hostWindow) +
            ": nothing to repeat; no Stack was applied under that window (give --stack FILE.stk, "
            "--stack-text TEXT, --dialog or --script FILE)");
        return kExitBadArguments;
    }
    return command.script ? planScript(*command.script, plan) : planStack(command, plan);
}

// Whether the document of one pair can be run as the options ask: success,
// or an exit status with the reason in *why.
int checkDocument(const RunCommand& command, const std::string& output, Document& document, Rect16& rect,
                  std::string* why) {
    if (command.mode) {
        document.imageMode = *command.mode;
        if (auto misfit = whyModeDoesNotFit(document.imageMode, document)) {
            *why = "--mode " + imageModeName(document.imageMode) + ": " + *misfit;
            return kExitBadArguments;
        }
    }
    rect = command.rect.value_or(wholeImage(document));
    if (rect.right > document.width || rect.bottom > document.height) {
        *why = "--rect " + rectText(rect) + ": outside the image of " + std::to_string(document.width) + " x " +
               std::to_string(document.height) + " pixels";
        return kExitBadArguments;
    }
    if (auto misfit = whyFormatCannotHold(*formatForPath(output), document)) {
        *why = output + ": " + *misfit;
        return kExitOutputError;
    }
    return kExitSuccess;
}

// A pair dropped unsaid: the batch stopped at the write of the pair before it.
constexpr int kPairDropped = -1;

// What a reader or writer left out of a file, said in the order of the pairs.
void sayWarnings(const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings) say("warning: " + warning);
}

int reportWrite(const RunCommand& command, const BatchFiles::Written& written);

// The writes of a batch, settled oldest first, each said as it is settled;
// the batch stops at the first that fails, unless it keeps going.
class Settling {
public:
    Settling(const RunCommand& command, BatchFiles& files, int& worst) : command_(command), files_(files), worst_(worst) {}

    BatchFiles& files() const { return files_; }
    bool stopped() const { return stopped_; }
    // Settles the oldest pending write; false when the batch stops there or
    // has stopped before.
    bool oldest() {
        if (stopped_) return false;
        std::optional<BatchFiles::Written> written = files_.settle();
        const int status = written ? reportWrite(command_, *written) : kExitSuccess;
        worst_ = worseStatus(worst_, status);
        stopped_ = status != kExitSuccess && !command_.keepGoing;
        return !stopped_;
    }
    // Every pending write, before the next pair says anything.
    bool all() {
        while (files_.writing())
            if (!oldest()) return false;
        return !stopped_;
    }
    // The writes of the pairs before `pair` but its last.
    void allBefore(size_t pair) {
        while (files_.writing() && files_.oldestWrite() + 1 < pair && oldest()) {
        }
    }

private:
    const RunCommand& command_;
    BatchFiles& files_;
    int& worst_;
    bool stopped_ = false;
};

// One pair: its input as read ahead, the run, and its output's write started.
// Before it says anything it settles the writes of the pairs before it, which
// answers false when the batch stops there. Sets *leaked when the run left
// buffers.
int runPair(const RunCommand& command, FilterSession& session, DialogPlan& plan, size_t pair, ReadInput read,
            Settling& settling, bool* leaked) {
    const auto& [input, output] = command.files[pair];
    if (read.error) {
        if (!settling.all()) return kPairDropped;
        sayWarnings(read.warnings);
        say(*read.error);
        return interrupted() ? kExitFilterError : kExitInputError;  // Ctrl-C stops a long read
    }
    Document& document = read.document;
    Rect16 rect{};
    std::string why;
    if (int status = checkDocument(command, output, document, rect, &why); status != kExitSuccess) {
        if (!settling.all()) return kPairDropped;
        sayWarnings(read.warnings);
        say(why);
        return status;
    }

    Clock::time_point runStart = Clock::now();
    DocumentRun run = runDocument(session, plan, document, rect, input);
    const double runSeconds = secondsSince(runStart);
    // A write that failed while this pair ran (see beforeEachBox) stops the batch here too.
    const bool saysSomething = !read.warnings.empty() || run.outcome.buffers.leaked != 0 || !run.applied();
    if (saysSomething ? !settling.all() : settling.stopped()) return kPairDropped;
    sayWarnings(read.warnings);
    if (run.outcome.buffers.leaked != 0) {
        say(input + ": " + bufferLeakText(run.outcome.buffers));
        *leaked = true;
    }
    if (!run.applied() && interrupted()) {
        say(input + ": interrupted; " + output + " is not written");
        return kExitFilterError;
    }
    if (!run.applied() && progressWindowCancelled()) {
        say(input + ": cancelled in the progress window; " + output + " is not written");
        return kExitCancelled;
    }
    switch (run.ending) {
    case DocumentRun::Ending::Applied:
        break;
    case DocumentRun::Ending::Refused:
        say(input + ": the filter refused the image; " + output + " is not written");
        return kExitFilterError;
    case DocumentRun::Ending::StepFailed:
        say(input + ": " + run.why + "; " + output + " is not written");
        return kExitStepFailed;
    case DocumentRun::Ending::Cancelled:
        say(input + ": cancelled in the dialog; " + output + " is not written");
        return kExitCancelled;
    case DocumentRun::Ending::FilterFailed:
        say(input + ": the filter answered " + std::to_string(run.outcome.result) + " " +
            resultMeaning(run.outcome.result) + " (" + run.outcome.stage + "); " + output + " is not written");
        return kExitFilterError;
    case DocumentRun::Ending::DialogNotShown:
        say(input + ": the filter's dialog did not open, so " + plan.name() + " could not be applied; " + output +
            " is not written");
        return kExitStepFailed;
    }
    while (settling.files().full(document))
        if (!settling.oldest()) return kPairDropped;
    settling.files().write(pair, std::move(document), read.seconds, runSeconds);
    return kExitSuccess;
}

// Says how the write of a pair ended; answers its status.
int reportWrite(const RunCommand& command, const BatchFiles::Written& written) {
    sayWarnings(written.warnings);
    if (written.error) {
        say(*written.error);
        return kExitOutputError;
    }
    if (command.timings)
        std::fprintf(stderr, "filterhost: %s: read %.3f s, filter %.3f s, write %.3f s (%d x %d pixels)\n",
                     written.input.c_str(), written.readSeconds, written.runSeconds, written.writeSeconds,
                     written.width, written.height);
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
    if (!plan.showsWindow() || !command.answers.empty()) installAnswerPolicy(command.answers);

    FilterSession session(library->entry(), command.hostWindow.value_or(newHostWindowId(getpid())));

    BatchFiles files(command.files, command.read, command.write,
                     batchDepth(system::threadsAllowed(), system::physicalMemory().available));
    int worst = kExitSuccess;
    bool leaked = false;
    Settling settling(command, files, worst);
    // A box of a pair's run comes after what the pairs before the one before
    // it had to say, as it would with one write at a time.
    size_t pair = 0;
    beforeEachBox([&] { settling.allBefore(pair); });
    struct BoxHookRemoved {
        ~BoxHookRemoved() { beforeEachBox(nullptr); }
    } boxHookRemoved;
    for (; pair < command.files.size(); ++pair) {
        if (interrupted()) {
            if (!settling.all()) break;
            say("interrupted: " + command.files[pair].first + " and the pairs after it were not run");
            worst = worseStatus(worst, kExitFilterError);
            break;
        }
        // An input that an earlier pair writes is read once it is written.
        if (files.readsPendingOutput(pair) && !settling.all()) break;
        const int status = runPair(command, session, plan, pair, files.take(pair), settling, &leaked);
        if (status == kPairDropped) break;
        worst = worseStatus(worst, status);
        if (status != kExitSuccess && !command.keepGoing) break;
    }
    settling.all();
    if (size_t unused = unusedAnswers(); unused != 0 && worst == kExitSuccess)
        say(std::to_string(unused) + " of the --answer answers were not needed");
    return worseStatus(worst, leaked ? kExitBufferLeak : kExitSuccess);
}

}  // namespace kivo::filterhost
