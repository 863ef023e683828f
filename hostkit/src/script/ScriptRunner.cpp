/*
 * Plays a parsed script against the dialogs that the automation layer hands over. The install
 * method resets the progress and registers drive; drive passes one step at a time to take, which
 * finds the window or control, performs the action and records a failure through fail or
 * failUnless. Nested calls of drive share next_, so a dialog opened by a step goes on from the
 * step after it, while modal_ and target_ tell which dialog is innermost and which window is
 * addressed. Once failure_ is set, the loops at every level stop. The installed driver captures
 * this, so the runner must outlive its installation.
 */
#include "script/ScriptRunner.h"

#include <algorithm>

#include "desktop/Pictures.h"
#include "kivo/ui/Automation.h"
#include "kivo/ui/Dialog.h"
#include "kivo/ui/Menu.h"

namespace kivo::hostkit::script {

namespace automation = ui::automation;

namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Two items a and b read "a" "b". An empty list reads nothing, which keeps it apart from a list
// that holds one empty string and reads "".
std::string listed(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : " ") + quoted(item);
    return text.empty() ? "nothing" : text;
}

// Goes up to the top-level window first, so that a message about a control names the window it
// sits in rather than the control's own text.
std::string captionOf(ui::WindowHandle window) { return quoted(ui::getWindowText(ui::topLevelOf(window))); }

// The tool window a dialog owns: the filter's stack window.
ui::WindowHandle toolWindowOf(ui::WindowHandle dialog) {
    // Takes the first match in the order of enumeration; the style is tested as well because a
    // dialog may own windows that are not tool windows.
    for (ui::WindowHandle window : ui::topLevelWindows())
        if (ui::getOwner(window) == dialog && (ui::windowStyle(window) & ui::kStyleToolWindow)) return window;
    return nullptr;
}

// What a control shows as its text: a combo or list its selected item.
std::string shownText(ui::WindowHandle control) {
    automation::WindowState state = automation::readState(control);
    const bool itemList = state.kind == ui::WindowKind::comboBox || state.kind == ui::WindowKind::listBox;
    if (!itemList) return state.text;
    // A negative selection stands for none, and the second test keeps an index beyond the items
    // from being read. Both give empty text, so an expected text of "" matches a list with nothing
    // selected.
    if (state.selection < 0 || static_cast<size_t>(state.selection) >= state.items.size()) return "";
    return state.items[static_cast<size_t>(state.selection)];
}

}  // namespace

// The first reason that applies is returned, so the order matters: the other questions make sense
// only for a window that still exists. The last one catches a control that is itself enabled but
// sits in a window that takes no input.
std::string whyNoInput(ui::WindowHandle window) {
    if (!ui::isWindow(window)) return "it is gone";
    if (!ui::isWindowVisible(window)) return "it is hidden";
    if (!ui::isWindowEnabled(window)) return "it is disabled";
    if (!ui::isInputEnabled(window)) return "its window is disabled";
    return "";
}

void ScriptRunner::install() {
    next_ = 0;
    modal_.clear();
    target_ = nullptr;
    // Boxes already on record are counted as seen, or a box from an earlier run could satisfy an
    // expect box step of this one.
    boxesSeen_ = automation::shownMessageBoxes().size();
    failure_.reset();
    drove_ = false;
    automation::setModalDriver([this](ui::WindowHandle dialog) { drive(dialog); });
}

void ScriptRunner::uninstall() { automation::setModalDriver(nullptr); }

void ScriptRunner::fail(const Step& step, const std::string& message) {
    // Keeps the first failure and ignores later ones, so that what goes wrong as a consequence
    // does not hide the cause.
    if (!failure_) failure_ = StepFailure{step.line, step.source, message};
}

// The reason is looked up after the attempt and describes the window as it is then. When
// whyNoInput finds none, the message ends with "could not be done".
void ScriptRunner::failUnless(bool done, const Step& step, ui::WindowHandle target, const std::string& what) {
    if (done) return;
    const std::string why = whyNoInput(target);
    fail(step, what + " in " + captionOf(target) + " could not be done" + (why.empty() ? "" : ": " + why));
}

// Runs once for each dialog and is entered again when a step opens another one, before take has
// returned. For that reason next_ is advanced before the step is taken: if step 1 opens a box, the
// inner call starts at step 2, and if step 3 ends that box, the outer loop resumes at step 4.
void ScriptRunner::drive(ui::WindowHandle dialog) {
    drove_ = true;
    modal_.push_back(dialog);
    ui::WindowHandle outerTarget = target_;
    // A dialog that opens becomes the addressed window at once, without a window step.
    target_ = dialog;
    while (!failure_ && next_ < script_.size() && !ui::dialogEnded(dialog)) take(script_[next_++]);
    // With no failure and the dialog still open, the loop can have stopped only because the steps
    // ran out. The last step is blamed, or a blank one when the script is empty.
    if (!failure_ && !ui::dialogEnded(dialog)) {
        Step last = script_.empty() ? Step{} : script_.back();
        fail(last, "the script ended with " + captionOf(dialog) + " still open");
    }
    // Left-over steps are an error for the outermost dialog alone; after an inner one they belong
    // to the dialog around it.
    if (!failure_ && modal_.size() == 1 && next_ < script_.size())
        fail(script_[next_], "the dialog has closed; this step and those after it are left");
    // The dialog is popped before the target is restored, so that modal_.back() is the enclosing
    // dialog. That one takes over when the window addressed earlier has closed in the meantime;
    // with no dialog left the target is null.
    modal_.pop_back();
    target_ = ui::isWindow(outerTarget) ? outerTarget : (modal_.empty() ? nullptr : modal_.back());
}

ui::WindowHandle ScriptRunner::control(const Step& step) const {
    // Scripts count panels from 1 and the automation from 0, so panel 2 is looked up as 1; 0 means
    // no panel. Panels are searched in the innermost dialog, whatever window is addressed. This
    // needs a dialog in modal_, which holds while drive is taking steps.
    if (step.control.panel > 0) return automation::findPanelControl(dialog(), step.control.panel - 1, step.control.id);
    return automation::findControl(target_, step.control.id);
}

void ScriptRunner::take(const Step& step) {
    // Comes before the check that the target is still open, because a window step is how a script
    // moves on after the addressed window has closed.
    if (step.action == Action::window) {
        ui::WindowHandle window = step.text.empty() ? dialog() : automation::findWindow(step.text);
        // A window found under the name "stack" wins; the dialog's tool window is the fallback.
        if (step.text == "stack") window = window ? window : toolWindowOf(dialog());
        if (!window) {
            std::vector<std::string> captions;
            for (ui::WindowHandle open : ui::topLevelWindows())
                if (ui::isWindowVisible(open)) captions.push_back(ui::getWindowText(open));
            return fail(step, "no window " + quoted(step.text) + "; open: " + listed(captions));
        }
        target_ = window;
        return;
    }
    if (!ui::isWindow(target_)) return fail(step, "the window addressed has closed");

    // These actions address a control by its id; the others receive the addressed window itself. A
    // new action that reads step.control must be added here, or it would act on the window
    // instead.
    const bool needsControl = step.action == Action::click || step.action == Action::type ||
                              step.action == Action::replace || step.action == Action::trackbar ||
                              step.action == Action::spin || step.action == Action::combo ||
                              step.action == Action::select || step.action == Action::doubleClick ||
                              step.action == Action::drag || step.action == Action::expectText ||
                              step.action == Action::expectList;
    ui::WindowHandle target = needsControl ? control(step) : target_;
    if (!target) {
        const std::string where = step.control.panel > 0 ? "panel " + std::to_string(step.control.panel) + " of " +
                                                               captionOf(dialog())
                                                         : captionOf(target_);
        return fail(step, "no control " + std::to_string(step.control.id) + " in " + where);
    }
    // Turns an item given by index or by text into an index. Text matches the first equal item, so
    // "a" in the list a, b, a gives 0. An index is passed on unchecked, leaving the automation
    // call to refuse it. On false the failure is already recorded and the caller just skips its
    // action.
    auto itemIndex = [&](int32_t& index, const Item& item) {
        if (!item.byText) return (index = item.index), true;
        const std::vector<std::string> items = automation::readState(target).items;
        auto found = std::find(items.begin(), items.end(), item.text);
        if (found == items.end()) return fail(step, "no item " + quoted(item.text) + " in " + listed(items)), false;
        index = static_cast<int32_t>(found - items.begin());
        return true;
    };
    const std::string name = quoted(step.source);
    // The same pair serves as a mouse position and, for resize, as width and height.
    const ui::Point point{static_cast<int32_t>(step.number), static_cast<int32_t>(step.second)};
    int32_t index = 0;
    switch (step.action) {
    case Action::click: return failUnless(automation::click(target), step, target, name);
    case Action::menu:
        return failUnless(automation::chooseMenuItem(target, static_cast<int32_t>(step.number)), step, target, name);
    case Action::type: return failUnless(automation::typeText(target, step.text), step, target, name);
    case Action::replace: return failUnless(automation::replaceText(target, step.text), step, target, name);
    case Action::trackbar:
        return failUnless(automation::moveTrackbar(target, static_cast<int32_t>(step.number)), step, target, name);
    // The sign alone counts: 1 and 3 both make one call upwards, 0 and negative numbers one
    // downwards.
    case Action::spin: return failUnless(automation::spinUpDown(target, step.number > 0), step, target, name);
    case Action::combo:
        return failUnless(automation::pickComboItem(target, static_cast<int32_t>(step.number)), step, target, name);
    case Action::select:
        if (itemIndex(index, step.item)) failUnless(automation::selectListItem(target, index), step, target, name);
        return;
    case Action::doubleClick:
        if (itemIndex(index, step.item))
            failUnless(automation::doubleClickListItem(target, index), step, target, name);
        return;
    case Action::drag: {
        int32_t to = 0;
        // Both items are resolved before the drag starts, and a missing first item stops the
        // lookup of the second.
        if (itemIndex(index, step.item) && itemIndex(to, step.to))
            failUnless(automation::dragListItem(target, index, to), step, target, name);
        return;
    }
    case Action::press: return failUnless(automation::mousePress(target, point), step, target, name);
    case Action::move: return failUnless(automation::mouseMove(target, point), step, target, name);
    case Action::release: return failUnless(automation::mouseRelease(target, point), step, target, name);
    case Action::resize:
        return failUnless(automation::resizeWindow(target, point.x, point.y), step, target, name);
    case Action::key: return failUnless(automation::pressKey(target, step.key), step, target, name);
    case Action::chord:
        failUnless(automation::keyDown(target, step.chord.key, step.chord.modifiers), step, target, name);
        // The key is released even when pressing it failed, so that later steps do not run with it
        // held down.
        automation::keyUp(target, step.chord.key, step.chord.modifiers);
        return;
    case Action::chordDown:
        return failUnless(automation::keyDown(target, step.chord.key, step.chord.modifiers), step, target, name);
    case Action::chordUp:
        return failUnless(automation::keyUp(target, step.chord.key, step.chord.modifiers), step, target, name);
    case Action::wait: return automation::advanceClock(step.number);
    // Prepares the answer for a box still to come, so this step stands before the one that opens
    // the box. The file step works the same way.
    case Action::answer: return automation::answerNextMessageBox(static_cast<int>(step.number));
    case Action::file:
        // A cancelled dialog is passed as no value, which keeps it distinct from an empty path.
        return automation::answerNextFileDialog(step.cancelled ? std::nullopt : std::optional<std::string>(step.text));
    case Action::expectText: {
        const std::string shown = shownText(target);
        if (shown != step.text)
            fail(step, "control " + std::to_string(step.control.id) + " shows " + quoted(shown) + ", not " +
                           quoted(step.text));
        return;
    }
    case Action::expectCaption: {
        const std::string caption = ui::getWindowText(target);
        if (caption != step.text) fail(step, "the caption is " + quoted(caption) + ", not " + quoted(step.text));
        return;
    }
    case Action::expectMenu: {
        ui::MenuHandle menu = ui::getMenu(ui::topLevelOf(target));
        // A window without a menu reads as empty text, so expecting "" passes there too.
        const std::string text = menu ? ui::menuItemText(menu, static_cast<int32_t>(step.number)) : "";
        if (text != step.text)
            fail(step, "menu item " + std::to_string(step.number) + " reads " + quoted(text) + ", not " +
                           quoted(step.text));
        return;
    }
    case Action::expectList: {
        const std::vector<std::string> items = automation::readState(target).items;
        // Order, number and text of the items must all agree.
        if (items != step.items)
            fail(step, "control " + std::to_string(step.control.id) + " lists " + listed(items) + " where " +
                           listed(step.items) + " was expected");
        return;
    }
    case Action::expectBox: {
        // A box shown since the last expect box step, with that caption (and text).
        const std::vector<ui::MessageBoxRequest> boxes = automation::shownMessageBoxes();
        // A match also passes over the boxes before it: with boxesSeen_ at 2 and a match at index
        // 3, the next search starts at 4 and box 2 can no longer be matched. Without a match
        // boxesSeen_ stays put. The box's text is compared only when the step gives one.
        for (size_t i = boxesSeen_; i < boxes.size(); ++i) {
            if (boxes[i].caption == step.text && (step.items.empty() || boxes[i].text == step.items.front())) {
                boxesSeen_ = i + 1;
                return;
            }
        }
        std::vector<std::string> shown;
        for (size_t i = boxesSeen_; i < boxes.size(); ++i) shown.push_back(boxes[i].caption + ": " + boxes[i].text);
        return fail(step, "no box " + quoted(step.text) + " was shown; shown: " + listed(shown));
    }
    case Action::pngWindow:
        if (!writeWindowPicture(target, step.text)) fail(step, step.text + ": the picture could not be written");
        return;
    case Action::pngPreview:
        // Takes the innermost dialog, not the addressed window, so the preview can be written
        // while the steps address the stack window.
        if (!writeCanvasPicture(dialog(), step.text)) fail(step, step.text + ": the picture could not be written");
        return;
    // Handled at the top. With this case listed the switch needs no default, and a compiler can
    // warn about an action left out.
    case Action::window: return;
    }
}

}  // namespace kivo::hostkit::script
