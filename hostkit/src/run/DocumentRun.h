// One document through the filter, with the filter's dialog met as the host
// plans it: not shown (the filter applies the Stack it kept from the last
// run of this host window: a repeat), shown in a window for the user, or
// driven by steps: a script of the user's steps, or the steps that load a
// Stack file (or a Stack text, written as one) in the dialog and apply it.
// Both host programs run documents this way; what they say of the outcome is
// their own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "document/Document.h"
#include "run/FilterRun.h"
#include "script/Script.h"

namespace kivo::hostkit {

namespace script {
class ScriptRunner;
}
class TypedStackFile;
class DialogPlan;
struct DocumentRun;
struct PlanProblem;
using PlanOrProblem = std::variant<DialogPlan, PlanProblem>;

class DialogPlan {
public:
    // No dialog: every run repeats.
    DialogPlan();
    ~DialogPlan();
    DialogPlan(DialogPlan&&) noexcept;
    DialogPlan& operator=(DialogPlan&&) noexcept;

    // The first run's dialog for the user, in the interactive view (which
    // the caller has enabled); the runs after it repeat.
    static DialogPlan inWindow();
    // Every run's dialog driven by the steps of script, on one screen of
    // 1920 x 1080 whatever the machine's, so that the dialog lays out the
    // same everywhere; failures are reported against name, with the step's
    // line unless the steps were generated from a Stack.
    static DialogPlan driven(script::Script script, std::string name, bool generated = false);

    // What the steps' failures are reported against.
    const std::string& name() const { return name_; }
    // The dialog is shown in a window for the user.
    bool showsWindow() const { return inWindow_; }

private:
    friend DocumentRun runDocument(FilterSession&, DialogPlan&, Document&, Rect16, const std::string&);
    friend PlanOrProblem planStackText(const std::string&, const std::string&, const std::string&);
    bool inWindow_ = false;
    bool generated_ = false;
    size_t runs_ = 0;
    std::string name_;
    std::unique_ptr<script::ScriptRunner> runner_;
    std::unique_ptr<TypedStackFile> typedStack_;
};

// Why a Stack cannot be planned; message leaves out the name it is reported against.
struct PlanProblem {
    enum class Kind {
        Unreadable,  // the Stack file is missing, unreadable or not a Stack file
        Bad,         // an unknown effect, a setting that is no number
        Internal,    // the host could not write the Stack text as a file
    };
    Kind kind;
    std::string message;
};

// A Stack file, or a Stack text, checked as the filter would read it
// against the effects of the modules beside the filter library pluginPath,
// then the steps that load it in the dialog and press OK. A Stack text may
// give a kind or mode letter where a byte setting goes (withLetterCodes).
PlanOrProblem planStackFile(const std::string& path, const std::string& name, const std::string& pluginPath);
PlanOrProblem planStackText(const std::string& text, const std::string& name, const std::string& pluginPath);

// Whether a repeat under hostWindow would apply nothing: the filter library
// pluginPath keeps the last applied Stack in the data folder beside it, and
// its data file holds none recorded under that window (the filter would apply
// the empty Stack and record it over the one it keeps). A library without a
// data folder keeps what it repeats to itself: false.
bool nothingToRepeat(const std::string& pluginPath, intptr_t hostWindow);

struct DocumentRun {
    enum class Ending {
        Applied,          // the document holds the result
        Cancelled,        // the user (or the steps) cancelled the dialog
        Refused,          // the filter refused the document, with a box of its own saying why
        FilterFailed,     // the filter answered an error (outcome.result)
        StepFailed,       // a step of the plan failed (why)
        DialogNotShown,   // the steps were planned, but the filter never opened its dialog
    };
    Ending ending = Ending::Applied;
    RunOutcome outcome;
    std::string why;  // StepFailed: "name:line: what went wrong" (no line for generated steps)

    bool applied() const { return ending == Ending::Applied; }
};

// Runs the filter once over rect of document, with the dialog as planned.
// The document holds whatever the filter wrote back; the host keeps it only
// when the run is applied.
DocumentRun runDocument(FilterSession& session, DialogPlan& plan, Document& document, Rect16 rect,
                        const std::string& label);

}  // namespace kivo::hostkit
