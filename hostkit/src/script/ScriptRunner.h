// Takes the steps of a script (script/Script.h) in the filter's dialog,
// through the windowing layer's automation interface, as the dialog's modal
// driver: the dialog's loop hands it the dialog, and it takes steps until
// the dialog ends. A dialog opened by a step (the about box, say) is driven
// by the steps after it until it ends in turn.
//
// The first step that fails stops the script: the driver returns at every
// level, the automation cancels each dialog still open, and failure() tells
// the line and why. A script whose steps run out while the dialog is open,
// or that has steps left once it has ended, fails too.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kivo/ui/Window.h"
#include "script/Script.h"

namespace kivo::hostkit::script {

struct StepFailure {
    int line = 0;
    std::string source;   // the step as written
    std::string message;  // what went wrong
};

class ScriptRunner {
public:
    explicit ScriptRunner(Script script) : script_(std::move(script)) {}

    // Starts the script afresh for a new run and installs the runner as the
    // modal driver (until uninstall or another driver).
    void install();
    static void uninstall();

    const std::optional<StepFailure>& failure() const { return failure_; }
    // Whether a dialog came to be driven since install.
    bool drove() const { return drove_; }

private:
    void drive(ui::WindowHandle dialog);
    void take(const Step& step);
    ui::WindowHandle control(const Step& step) const;
    ui::WindowHandle dialog() const { return modal_.back(); }
    void fail(const Step& step, const std::string& message);
    void failUnless(bool done, const Step& step, ui::WindowHandle target, const std::string& what);

    Script script_;
    size_t next_ = 0;
    std::vector<ui::WindowHandle> modal_;  // the dialogs being driven, innermost last
    ui::WindowHandle target_ = nullptr;    // the window the steps address
    size_t boxesSeen_ = 0;
    bool drove_ = false;
    std::optional<StepFailure> failure_;
};

// Why input cannot reach window, as a user would see it ("hidden",
// "disabled", ...), or empty when nothing stands in the way.
std::string whyNoInput(ui::WindowHandle window);

}  // namespace kivo::hostkit::script
