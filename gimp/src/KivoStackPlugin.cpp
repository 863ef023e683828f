// The GIMP 2.10 plug-in program kivo-stack: one procedure,
// plug-in-kivo-stack, under Filters > Kivo.Pro. GIMP starts the program for
// each call; it loads KivoStack.8bf from its own folder and plays the
// editor's part of the plug-in interface through hostkit, as filterhost does,
// with the drawable's pixels as the document:
//
//   interactive          the filter's dialog, in GTK 3 in this process; OK applies
//   with last values     the filter's repeat run: the Stack it kept from the last
//                        applied run of this GIMP session, without a dialog
//   non-interactive      the Stack file or the Stack text given, checked first as
//                        filterhost checks them, loaded in the dialog driven
//                        headless; neither given repeats as above
//
// The filter works on the selection's bounds; the result goes to the shadow
// buffer and GIMP merges it by the selection, inside one undo group.
#include <libgimp/gimp.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "DrawablePixels.h"
#include "desktop/Interactive.h"
#include "progress/Progress.h"
#include "run/DocumentRun.h"
#include "run/FilterResult.h"
#include "run/FilterRun.h"
#include "run/Plugin.h"
#include "services/Answers.h"

namespace kivo::gimp {

namespace {

using hostkit::DialogPlan;
using hostkit::Document;
using hostkit::DocumentRun;
using hostkit::PlanOrProblem;
using hostkit::PlanProblem;

constexpr const char* kProcedure = "plug-in-kivo-stack";
// Where GIMP keeps the session's host window for the filter between calls.
constexpr const char* kHostWindowKey = "plug-in-kivo-stack/host-window";

struct Failure {
    GimpPDBStatusType status;
    std::string message;
};

// The filter's host window is the GIMP session: an identifier made at the
// first call of the session and kept by GIMP (in memory, for the session
// only), so that the last applied Stack carries into the session's next
// runs, and never into another session, whatever process id it gets.
intptr_t sessionHostWindow() {
    intptr_t window = 0;
    if (gimp_get_data_size(kHostWindowKey) == sizeof window && gimp_get_data(kHostWindowKey, &window) && window != 0)
        return window;
    window = hostkit::newHostWindowId(getppid());
    gimp_set_data(kHostWindowKey, &window, sizeof window);
    return window;
}

std::string filterPath() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path() / "KivoStack.8bf").string();
}

std::string text(const GimpParam& param) { return param.data.d_string ? param.data.d_string : ""; }

std::variant<DialogPlan, Failure> planRun(GimpRunMode mode, const std::string& stackFile,
                                          const std::string& stackText, const std::string& plugin) {
    if (mode == GIMP_RUN_INTERACTIVE) {
        if (!hostkit::enableInteractiveView())
            return Failure{GIMP_PDB_EXECUTION_ERROR, "the filter's dialog needs a display, and none can be opened"};
        return DialogPlan::inWindow();
    }
    hostkit::installAnswerPolicy({});
    if (mode == GIMP_RUN_WITH_LAST_VALS || (stackFile.empty() && stackText.empty())) {
        if (hostkit::nothingToRepeat(plugin, sessionHostWindow()))
            return Failure{GIMP_PDB_CALLING_ERROR,
                           "nothing to repeat: no Stack was applied in this session; give a Stack file or a Stack text"};
        return DialogPlan();
    }
    if (!stackFile.empty() && !stackText.empty())
        return Failure{GIMP_PDB_CALLING_ERROR, "give a Stack file or a Stack text, not both"};
    const std::string name = stackFile.empty() ? "the Stack text" : stackFile;
    PlanOrProblem planned = stackFile.empty() ? hostkit::planStackText(stackText, name, plugin)
                                              : hostkit::planStackFile(stackFile, name, plugin);
    if (auto* problem = std::get_if<PlanProblem>(&planned))
        return Failure{problem->kind == PlanProblem::Kind::Internal ? GIMP_PDB_EXECUTION_ERROR : GIMP_PDB_CALLING_ERROR,
                       name + ": " + problem->message};
    return std::move(std::get<DialogPlan>(planned));
}

std::optional<Failure> whyNotApplied(const DocumentRun& run, const DialogPlan& plan) {
    switch (run.ending) {
    case DocumentRun::Ending::Applied:
        return std::nullopt;
    case DocumentRun::Ending::Cancelled:
        return Failure{GIMP_PDB_CANCEL, "cancelled in the dialog"};
    case DocumentRun::Ending::StepFailed:
        return Failure{GIMP_PDB_EXECUTION_ERROR, run.why};
    case DocumentRun::Ending::DialogNotShown:
        return Failure{GIMP_PDB_EXECUTION_ERROR, "the filter's dialog did not open, so " + plan.name() +
                                                     " could not be applied"};
    case DocumentRun::Ending::Refused:  // the box it showed says why
    case DocumentRun::Ending::FilterFailed:
        break;
    }
    std::string message = "the filter answered " + std::to_string(run.outcome.result) + " " +
                          hostkit::resultMeaning(run.outcome.result) + " (" + run.outcome.stage + ")";
    if (!hostkit::lastAnsweredBox().empty()) message += ": " + hostkit::lastAnsweredBox();
    return Failure{GIMP_PDB_EXECUTION_ERROR, message};
}

// One call of the procedure; nothing on success.
std::optional<Failure> applyFilter(GimpRunMode mode, int32_t image, int32_t drawable, const std::string& stackFile,
                                   const std::string& stackText) {
    if (gimp_drawable_is_indexed(drawable))
        return Failure{GIMP_PDB_CALLING_ERROR, "the filter takes no indexed layer: convert the image to RGB first"};
    int x = 0, y = 0, width = 0, height = 0;
    if (!gimp_drawable_mask_intersect(drawable, &x, &y, &width, &height)) return std::nullopt;  // nothing selected

    const std::string plugin = filterPath();
    std::optional<hostkit::FilterLibrary> library;
    try {
        library.emplace(plugin);
    } catch (const hostkit::PluginError& error) {
        return Failure{GIMP_PDB_EXECUTION_ERROR, error.what()};
    }
    std::variant<DialogPlan, Failure> planned = planRun(mode, stackFile, stackText, plugin);
    if (auto* failure = std::get_if<Failure>(&planned)) return *failure;
    DialogPlan& plan = std::get<DialogPlan>(planned);

    Document document;
    if (auto why = readDrawable(drawable, document)) return Failure{GIMP_PDB_EXECUTION_ERROR, *why};
    const Rect16 rect{static_cast<int16_t>(y), static_cast<int16_t>(x), static_cast<int16_t>(y + height),
                      static_cast<int16_t>(x + width)};

    // Cancel in GIMP's progress kills this process 10 ms after a quit request
    // that libgimp reads only at its next call, too late for the filter's
    // abort test; nothing is written back before the run has ended.
    gimp_progress_init("Kivo.Stack");
    hostkit::reportProgressTo([](int percent) { gimp_progress_update(percent / 100.0); });
    hostkit::FilterSession session(library->entry(), sessionHostWindow());
    DocumentRun run = hostkit::runDocument(session, plan, document, rect, "Kivo.Stack");
    gimp_progress_end();
    if (auto failure = whyNotApplied(run, plan)) return failure;

    gimp_image_undo_group_start(image);
    writeShadow(drawable, document, rect);
    gimp_drawable_merge_shadow(drawable, TRUE);
    gimp_drawable_update(drawable, x, y, width, height);
    gimp_image_undo_group_end(image);
    if (mode != GIMP_RUN_NONINTERACTIVE) gimp_displays_flush();
    return std::nullopt;
}

void query() {
    static const GimpParamDef arguments[] = {
        {GIMP_PDB_INT32, const_cast<gchar*>("run-mode"),
         const_cast<gchar*>("The run mode { RUN-INTERACTIVE (0), RUN-NONINTERACTIVE (1), RUN-WITH-LAST-VALS (2) }")},
        {GIMP_PDB_IMAGE, const_cast<gchar*>("image"), const_cast<gchar*>("Input image")},
        {GIMP_PDB_DRAWABLE, const_cast<gchar*>("drawable"), const_cast<gchar*>("Input drawable")},
        {GIMP_PDB_STRING, const_cast<gchar*>("stack-file"),
         const_cast<gchar*>("A Stack file (.stk) to apply, or empty")},
        {GIMP_PDB_STRING, const_cast<gchar*>("stack-text"),
         const_cast<gchar*>("A Stack text to apply (\"Gaussian Blur,8;\"), or empty")},
    };
    gimp_install_procedure(kProcedure, "Applies a Stack of Kivo.Pro effects",
                           "Interactive: the Kivo.Pro 3 dialog. Non-interactive: the Stack file or the Stack text "
                           "given (one of them), or with neither the Stack last applied in this session. With last "
                           "values: the Stack last applied in this session. High-bit-depth drawables are filtered "
                           "at 8 bits.",
                           "Kivo.Stack", "Kivo.Stack", "2026", "Kivo.Stack...", "RGB*, GRAY*", GIMP_PLUGIN,
                           G_N_ELEMENTS(arguments), 0, arguments, nullptr);
    gimp_plugin_menu_register(kProcedure, "<Image>/Filters/Kivo.Pro");
}

void run(const gchar*, gint count, const GimpParam* params, gint* resultCount, GimpParam** results) {
    static GimpParam values[2];
    static std::string message;
    *resultCount = 1;
    *results = values;
    values[0].type = GIMP_PDB_STATUS;
    values[0].data.d_status = GIMP_PDB_SUCCESS;
    if (count < 3) {
        values[0].data.d_status = GIMP_PDB_CALLING_ERROR;
        return;
    }
    const auto mode = static_cast<GimpRunMode>(params[0].data.d_int32);
    std::optional<Failure> failure =
        applyFilter(mode, params[1].data.d_image, params[2].data.d_drawable, count > 3 ? text(params[3]) : "",
                    count > 4 ? text(params[4]) : "");
    if (!failure) return;
    message = failure->message;
    values[0].data.d_status = failure->status;
    values[1].type = GIMP_PDB_STRING;
    values[1].data.d_string = message.data();
    *resultCount = 2;
}

}  // namespace

}  // namespace kivo::gimp

const GimpPlugInInfo PLUG_IN_INFO = {nullptr, nullptr, kivo::gimp::query, kivo::gimp::run};

MAIN()
