#include "run/DocumentRun.h"

#include <filesystem>
#include <fstream>

#include "desktop/Interactive.h"
#include "kivo/stacktext/StackText.h"
#include "kivo/system/TemporaryFolder.h"
#include "kivo/ui/Automation.h"
#include "kivo/ui/SystemMetrics.h"
#include "modules/ModuleCatalogue.h"
#include "modules/StackCheck.h"
#include "script/ScriptRunner.h"
#include "script/StackLoading.h"
#include "services/Interrupt.h"

namespace kivo::hostkit {

// A Stack typed as text, as the Stack file the dialog loads: Custom.stk in a
// folder of its own, removed with it (or, after a kill, by the next run that
// types a Stack).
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

DialogPlan::DialogPlan() = default;
DialogPlan::~DialogPlan() = default;
DialogPlan::DialogPlan(DialogPlan&&) noexcept = default;
DialogPlan& DialogPlan::operator=(DialogPlan&&) noexcept = default;

DialogPlan DialogPlan::inWindow() {
    DialogPlan plan;
    plan.inWindow_ = true;
    return plan;
}

DialogPlan DialogPlan::driven(script::Script script, std::string name, bool generated) {
    DialogPlan plan;
    plan.runner_ = std::make_unique<script::ScriptRunner>(std::move(script));
    plan.name_ = std::move(name);
    plan.generated_ = generated;
    return plan;
}

namespace {

// The screen a driven dialog sees, whatever the machine, so that scripts and
// Stack files lay out the same everywhere: one monitor 1920 wide, 1080 high
// for scripts; for the steps that load a Stack as tall as window coordinates
// go, so that the panels of every effect of any sensible Stack are shown (the
// dialog grows only as far as its panels need).
ui::ScreenConfiguration fixedScreen(bool loadsStack) {
    const int32_t height = loadsStack ? 32767 : 1080;
    ui::ScreenConfiguration screens;
    screens.primaryWidth = 1920;
    screens.primaryHeight = height;
    screens.virtualScreen = {0, 0, 1920, height};
    return screens;
}

PlanOrProblem planStackLoading(const std::string& text, const std::string& path, const std::string& name,
                               const ModuleCatalogue& catalogue) {
    if (auto why = whyStackIsBad(text, catalogue)) {
        // What was left out of the catalogue may be why a name is unknown.
        std::string message = *why;
        for (const std::string& problem : catalogue.problems()) message += "; " + problem + " (left out)";
        return PlanProblem{PlanProblem::Kind::Bad, message};
    }
    std::vector<std::string> names;
    for (const StackEntry& entry : splitStackText(text)) names.push_back(entry.name);
    return DialogPlan::driven(script::stackLoadingScript(path, names), name, true);
}

}  // namespace

bool nothingToRepeat(const std::string& pluginPath, intptr_t hostWindow) {
    const std::filesystem::path dataFolder = std::filesystem::path(pluginPath).parent_path() / stacktext::kDataFolderName;
    std::error_code error;
    if (!std::filesystem::is_directory(dataFolder, error)) return false;
    const std::filesystem::path dataFile = dataFolder / stacktext::kDataFileName;
    if (!std::filesystem::is_regular_file(dataFile, error)) return true;
    std::ifstream file(dataFile, std::ios::binary);
    return !stacktext::recordHoldsStack(file, hostWindow);
}

PlanOrProblem planStackFile(const std::string& path, const std::string& name, const std::string& pluginPath) {
    std::string why;
    std::optional<StackFile> file = readStackFile(path, &why);
    if (!file) return PlanProblem{PlanProblem::Kind::Unreadable, why};
    return planStackLoading(file->count != 0 ? file->text : std::string(), std::filesystem::absolute(path).string(),
                            name, ModuleCatalogue(pluginPath));
}

PlanOrProblem planStackText(const std::string& typedText, const std::string& name, const std::string& pluginPath) {
    const ModuleCatalogue catalogue(pluginPath);
    const std::string text = withLetterCodes(typedText, catalogue);
    auto typed = std::make_unique<TypedStackFile>(text);
    if (!typed->written())
        return PlanProblem{PlanProblem::Kind::Internal, "the Stack could not be written to a temporary file"};
    PlanOrProblem planned = planStackLoading(text, typed->path(), name, catalogue);
    if (auto* plan = std::get_if<DialogPlan>(&planned)) plan->typedStack_ = std::move(typed);
    return planned;
}

DocumentRun runDocument(FilterSession& session, DialogPlan& plan, Document& document, Rect16 rect,
                    const std::string& label) {
    const bool showDialog = plan.runner_ || (plan.inWindow_ && plan.runs_ == 0);
    ++plan.runs_;
    if (plan.runner_) {
        ui::setScreenConfiguration(fixedScreen(plan.generated_));
        plan.runner_->install();
    }
    const int dialogsBefore = interactiveDialogsRun();
    const size_t boxesBefore = ui::automation::shownMessageBoxes().size();
    DocumentRun run;
    run.outcome = session.run(document, RunRequest{rect, showDialog, label});
    if (plan.runner_) script::ScriptRunner::uninstall();

    if (plan.runner_ && plan.runner_->failure()) {
        const script::StepFailure& failure = *plan.runner_->failure();
        run.ending = DocumentRun::Ending::StepFailed;
        run.why = plan.name_ + (plan.generated_ ? "" : ":" + std::to_string(failure.line)) + ": " +
                  failure.message;
    } else if (!run.outcome.succeeded()) {
        const bool dialogRan = plan.runner_ ? plan.runner_->drove() : interactiveDialogsRun() > dialogsBefore;
        const bool cancel = run.outcome.result == kResultCancelled && !interrupted();
        // A cancel without a dialog, after a box of the filter's own: it said why.
        const bool refused = cancel && !dialogRan && ui::automation::shownMessageBoxes().size() > boxesBefore;
        run.ending = cancel && showDialog && dialogRan ? DocumentRun::Ending::Cancelled
                     : refused                         ? DocumentRun::Ending::Refused
                                                       : DocumentRun::Ending::FilterFailed;
    } else if (plan.runner_ && !plan.runner_->drove()) {
        // Whatever the filter applied, it was not what the steps were to build.
        run.ending = DocumentRun::Ending::DialogNotShown;
    }
    return run;
}

}  // namespace kivo::hostkit
