/*
 * Opens the filter's main dialog under a fake host and lets a test operate it through UI
 * automation. runDialog installs a modal driver and starts a host run; when the dialog goes modal,
 * the driver wraps its handle in an OpenDialog and passes that to the test's callback. OpenDialog
 * holds nothing but the main handle and looks up windows, lists and panels anew on each call, so
 * answers follow the dialog as it changes. Automation state is global, so it is reset before and
 * after each test.
 */
#include "DialogFixture.h"

#include <algorithm>

#include "kivo/ui/Controls.h"
#include "kivo/ui/Dialog.h"
#include "kivo/ui/Menu.h"
#include "kivo/ui/Timer.h"
#include "resources/ResourceIds.h"
#include "ui/MainDialog.h"

namespace kivo::testing {

namespace auto_ = ui::automation;

namespace {

FakeHost::Install realModules() {
    FakeHost::Install install;
    install.modules = {"Simplify.plug", "Banded.plug",  "Huewise.plug",   "Radial.plug",  "Tonemono.plug",
                       "Tonetint.plug", "Spreader.plug", "Smoothing.plug", "Crispen.plug"};
    install.moduleSource = KIVO_REAL_MODULE_DIR;
    return install;
}

// A photograph-like image: smooth gradients with a few sharp edges.
Image patternImage(int32_t rows, int32_t columns) {
    Image image = makeImage(rows, columns, 3, 0);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) {
            // Scales the column to 0..254: in a 400-column image the last one gives 399 * 255 /
            // 400 = 254.
            image.at(r, c, 0) = static_cast<uint8_t>(c * 255 / columns);
            image.at(r, c, 1) = static_cast<uint8_t>(r * 255 / rows);
            // A checkerboard of 20-pixel squares with values 20 and 220; row 0, column 20 gives (0
            // + 1) % 2 = 1, so 220.
            image.at(r, c, 2) = static_cast<uint8_t>(((r / 20 + c / 20) % 2) * 200 + 20);
        }
    return image;
}

}  // namespace

ui::WindowHandle OpenDialog::stackWindow() const {
    for (ui::WindowHandle window : ui::topLevelWindows())
        if (ui::getOwner(window) == main) return window;
    return nullptr;
}

ui::WindowHandle OpenDialog::control(int32_t id) const { return auto_::findControl(main, id); }
ui::WindowHandle OpenDialog::stackControl(int32_t id) const { return auto_::findControl(stackWindow(), id); }

// Looks in the main dialog first and falls back to the stack window, so callers need not know
// which of them holds the control.
auto_::WindowState OpenDialog::state(int32_t id) const {
    ui::WindowHandle found = control(id);
    return auto_::readState(found ? found : stackControl(id));
}

std::vector<std::string> OpenDialog::currentStack() const {
    return auto_::readState(stackControl(filter::kCurrentStackList)).items;
}

std::vector<std::string> OpenDialog::available() const {
    return auto_::readState(stackControl(filter::kAvailableEffectsList)).items;
}

bool OpenDialog::add(const std::string& name, int32_t button) {
    ui::WindowHandle list = stackControl(filter::kAvailableEffectsList);
    const int32_t index = ui::listFindString(list, -1, name);
    // The text is compared again so that a find that matched only part of an entry is refused. The
    // chain stops at the first failure, so the button is not pressed with a wrong selection. True
    // means the click was made, not that the Stack took the effect.
    return index != ui::kNoItem && ui::listItemText(list, index) == name && auto_::selectListItem(list, index) &&
           auto_::click(stackControl(button ? button : filter::kAddButton));
}

std::vector<ui::Rect> OpenDialog::panels() const {
    std::vector<ui::Rect> rects;
    for (ui::WindowHandle child : ui::childWindows(main))
        if (ui::windowKind(child) == ui::WindowKind::dialog) rects.push_back(auto_::readState(child).rect);
    return rects;
}

std::vector<std::string> OpenDialog::panelNames() const {
    std::vector<std::pair<int32_t, std::string>> shown;
    for (ui::WindowHandle child : ui::childWindows(main))
        if (ui::windowKind(child) == ui::WindowKind::dialog)
            shown.emplace_back(auto_::readState(child).rect.top, ui::getWindowText(ui::childWindows(child).front()));
    // Sorts by the top edge, since child windows come in creation order and an inserted panel is
    // created later than those below it.
    std::sort(shown.begin(), shown.end());
    std::vector<std::string> names;
    for (const auto& panel : shown) names.push_back(panel.second);
    return names;
}

std::string OpenDialog::caption() const { return ui::getWindowText(stackWindow()); }

int32_t OpenDialog::height() const { return ui::getWindowRect(main).height(); }

std::string OpenDialog::menuText(int32_t item) const { return ui::menuItemText(ui::getMenu(main), item); }

void OpenDialog::refresh() const { auto_::advanceClock(filter::kRefreshDelay); }

DialogTest::DialogTest() : DialogTest(realModules()) {}

DialogTest::DialogTest(const FakeHost::Install& install) : host(install) {
    auto_::resetAll();
    host.setImage(patternImage(300, 400));
}

DialogTest::~DialogTest() {
    // The driver goes first; the host member, with the loaded library, is destroyed after this
    // body.
    auto_::setModalDriver(nullptr);
    auto_::resetAll();
}

void DialogTest::writeStack(const std::string& stackText) {
    // Each entry ends in a semicolon, so their number is the stack count: "Gaussian Blur,0;Unsharp
    // Mask,1,0,1;" is written with a count of 2, and an empty text with 0.
    const auto count = std::count(stackText.begin(), stackText.end(), ';');
    host.writeDataFile(std::to_string(host.window) + ":0:1:" + std::to_string(count) + ":Mine:" + stackText);
}

std::vector<std::string> DialogTest::boxCaptions() const {
    std::vector<std::string> captions;
    for (const ui::MessageBoxRequest& box : host.boxes) captions.push_back(box.caption);
    return captions;
}

int16_t DialogTest::runDialog(const std::function<void(OpenDialog&)>& drive) {
    auto_::setModalDriver([&](ui::WindowHandle dialog) {
        OpenDialog open{dialog};
        drive(open);
    });
    const int16_t result = host.run(true);
    // The driver refers to this call's drive parameter, so it must not outlive the call.
    auto_::setModalDriver(nullptr);
    return result;
}

}  // namespace kivo::testing
