// The filter's main dialog and stack window in real GTK windows under a
// virtual X server, driven with real X input (xdotool) through the built
// filter and the real effect modules in a private install folder. After
// every input the core's state is read back, so that a broken input path
// fails the run. One case per run, named by the first argument ("ok" or
// "escape"); the second names the screenshot folder. Exits 77 without a
// display or without xdotool.
#include <gtk/gtk.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "DialogFixture.h"
#include "GtkTestSupport.h"
#include "kivo/ui/Automation.h"
#include "kivo/ui/Controls.h"
#include "kivo/ui/Dialog.h"
#include "kivo/ui/Drawing.h"
#include "kivo/ui/Messages.h"
#include "kivo/ui/Mouse.h"
#include "kivo/ui/SystemMetrics.h"
#include "kivo/ui/gtk/GtkView.h"
#include "resources/ResourceIds.h"

// Last: the X headers define names (None, Status) that others use.
#include <gdk/gdkx.h>

using namespace kivo::ui;
using namespace kivo::ui::gtk::testing;
using kivo::testing::FakeHost;
using kivo::testing::Image;
using Names = std::vector<std::string>;
namespace filter = kivo::filter;

namespace {

const std::string kThreeEffects = "Simplifier Two,115,109,109,5000,20;Gaussian Blur,20;Unsharp Mask,1,3,1;";
const Names kThreeNames = {"Simplifier Two", "Gaussian Blur", "Unsharp Mask"};
// The radius trackbar of the Gaussian Blur panel.
constexpr int32_t kGaussianRadiusTrackbar = 1063;

// Every module the build put into the filter's module folder.
FakeHost::Install builtModules() {
    FakeHost::Install install;
    install.moduleSource = KIVO_REAL_MODULE_DIR;
    install.modules.clear();
    for (const auto& entry : std::filesystem::directory_iterator(install.moduleSource))
        if (entry.path().extension() == ".plug") install.modules.push_back(entry.path().filename().string());
    return install;
}

// Larger than the preview box, so that the picture can be dragged: soft
// rings of colour over a diagonal ramp, with hard-edged squares.
Image photoLike(int32_t rows = 480, int32_t columns = 640) {
    Image image = kivo::testing::makeImage(rows, columns, 3, 0);
    for (int32_t r = 0; r < image.rows; ++r)
        for (int32_t c = 0; c < image.columns; ++c) {
            const int32_t ring = ((r - rows / 2) * (r - rows / 2) + (c - columns / 2) * (c - columns / 2)) / 400;
            const bool square = (r / 48 + c / 48) % 3 == 0;
            image.at(r, c, 0) = static_cast<uint8_t>((ring * 9) % 256);
            image.at(r, c, 1) = static_cast<uint8_t>((r + c) * 255 / (image.rows + image.columns));
            image.at(r, c, 2) = static_cast<uint8_t>(square ? 230 : 40);
        }
    return image;
}

// The open dialog as the headless tests see it, with what this run reads.
struct Dialog : kivo::testing::OpenDialog {
    FakeHost& host;

    int32_t availableIndex(const std::string& name) const {
        return listFindString(stackControl(filter::kAvailableEffectsList), -1, name);
    }
    const Rect16& visible() const { return host.globals().preview.previewVisible; }
    std::vector<uint32_t> canvas() const {
        CanvasView view = windowCanvas(main);
        return {view.pixels, view.pixels + size_t(view.width) * view.height};
    }
    Rect previewFrame() const { return automation::readState(control(filter::kPreviewFrame)).rect; }
    bool refreshPending() const { return !automation::pendingTimers().empty(); }
};

// A sanitizer build of the three-effect preview on a loaded machine can take
// tens of seconds; a passing run returns as soon as it is drawn.
constexpr int kPreviewWait = 90000;

// The refresh timer fires on the real clock and the processed picture is
// drawn: no timer left, OK enabled again, the canvas changed from what it
// showed before, and the host asked to display it.
bool waitForPreview(Dialog& dialog, const std::vector<uint32_t>& before, size_t displayedBefore) {
    return runUntil(
        [&] {
            return !dialog.refreshPending() && isWindowEnabled(dialog.control(kIdOk)) &&
                   dialog.host.displayed.size() > displayedBefore && dialog.canvas() != before;
        },
        kPreviewWait);
}

// What the screen shows at a client point of a top-level window, as the
// core's 0x00RRGGBB.
uint32_t screenPixel(WindowHandle top, Point client) {
    Point at = onScreen(top, client);
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), at.x, at.y, 1, 1);
    if (!shot) return 0xFFFFFFFF;
    const guchar* p = gdk_pixbuf_get_pixels(shot);
    uint32_t rgb = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    g_object_unref(shot);
    return rgb;
}

// The canvas is on the screen: the middle of the preview as GTK shows it
// is the core's pixel there.
void checkPreviewShown(Dialog& dialog, const std::string& when) {
    gtk::processPendingEvents();
    const Rect frame = dialog.previewFrame();
    const Point middle{(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
    CanvasView view = windowCanvas(dialog.main);
    const uint32_t core = view.pixels[size_t(middle.y) * view.width + middle.x] & 0xFFFFFF;
    check(runUntil([&] { return screenPixel(dialog.main, middle) == core; }),
          "the screen shows the preview " + when);
}

void screenshot(WindowHandle window, const std::string& name) {
    check(gtk::screenshotPng(window, (shots / name).string()), "screenshot " + name);
}

// Both windows as they stand on the screen, side by side.
void screenshotPair(Dialog& dialog, const std::string& name) {
    pause(150);  // GTK draws on its frame clock
    const Rect main = getWindowRect(dialog.main), tools = getWindowRect(dialog.stackWindow());
    const int left = std::min(main.left, tools.left), top = std::min(main.top, tools.top);
    const int right = std::max(main.right, tools.right), bottom = std::max(main.bottom, tools.bottom);
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), left, top, right - left + 8, bottom - top + 8);
    check(shot && gdk_pixbuf_save(shot, (shots / name).c_str(), "png", nullptr, nullptr), "screenshot " + name);
    if (shot) g_object_unref(shot);
}

// Waits until GTK shows a top-level window where the core placed it (the
// pair moves when the main dialog grows or shrinks). Without a window
// manager the GTK window stands at the core's outer rectangle.
void waitPlaced(WindowHandle top) {
    check(runUntil([&] {
              GtkWidget* shown = gtkWindowOf(top);
              int x = 0, y = 0;
              if (shown) gdk_window_get_origin(gtk_widget_get_window(shown), &x, &y);
              const Rect placed = getWindowRect(top);
              return shown && x == placed.left && y == placed.top;
          }),
          "GTK shows \"" + getWindowText(top) + "\" where the core placed it");
}

void click(WindowHandle control) {
    waitPlaced(topLevelOf(control));
    GtkWidget* widget = widgetOf(control);
    check(widget != nullptr, "GTK shows control " + std::to_string(automation::readState(control).id));
    if (widget) xdotool("mousemove --sync " + at(centreOnScreen(widget)) + " click 1");
}

// The middle of a row once the tree view has laid out the rows it shows (a
// row just added has no place before that).
Point rowWhenShown(WindowHandle list, int row) {
    waitPlaced(topLevelOf(list));
    Point shown = rowOnScreen(list, row);
    runUntil([&] {
        pause(50);
        const Point now = rowOnScreen(list, row);
        const bool settled = now.x == shown.x && now.y == shown.y;
        shown = now;
        return settled;
    });
    return shown;
}

void clickRow(WindowHandle list, int row, int clicks = 1) {
    xdotool("mousemove --sync " + at(rowWhenShown(list, row)) + " click --repeat " + std::to_string(clicks) + " --delay 60 1");
}

// A press in the preview, a move, a move out of the window and a release
// there: the picture follows the pointer, the capture ends with the release,
// and the processed preview follows on the refresh timer.
void dragThePreview(Dialog& dialog) {
    const Rect frame = dialog.previewFrame();
    const Point start{(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
    const Rect16 before = dialog.visible();
    xdotool("mousemove --sync " + at(onScreen(dialog.main, start)) + " mousedown 1");
    check(runUntil([&] { return getCapture() == dialog.main; }), "a press in the preview captures the mouse");
    xdotool("mousemove --sync " + at(onScreen(dialog.main, {start.x - 40, start.y - 30})));
    check(runUntil([&] { return dialog.visible().left == before.left + 40 && dialog.visible().top == before.top + 30; }),
          "the shown region follows the pointer");
    check(dialog.refreshPending(), "dragging restarts the refresh timer");
    // Out past the right edge of the window: the region stops at the image's edge.
    const Point outside{getClientRect(dialog.main).width() + 60, start.y - 30};
    xdotool("mousemove --sync " + at(onScreen(dialog.main, outside)));
    check(runUntil([&] { return dialog.visible().left == 0; }), "a captured move outside the window drags on to the edge");
    const std::vector<uint32_t> resampled = dialog.canvas();
    const size_t displayed = dialog.host.displayed.size();
    xdotool("mouseup 1");
    check(runUntil([] { return getCapture() == nullptr; }) && captureEnded(),
          "the release outside the preview leaves no capture");
    check(waitForPreview(dialog, resampled, displayed), "the processed preview follows the drag");
    checkPreviewShown(dialog, "after the drag");
    screenshot(dialog.main, "main-dialog-gtk-dragged.png");

    // Without the capture a press and release outside the preview drag nothing.
    const Rect16 now = dialog.visible();
    xdotool("mousemove --sync " + at(onScreen(dialog.main, {frame.right + 20, frame.bottom + 10})) + " click 1");
    pause(100);
    check(getCapture() == nullptr && dialog.visible().left == now.left && !dialog.refreshPending(),
          "a click beside the preview neither captures nor drags");
}

// Add >> and << Remove, double-clicks in both lists, and dragging a Stack
// item to a new place, each with real clicks.
void editTheStack(Dialog& dialog) {
    WindowHandle available = dialog.stackControl(filter::kAvailableEffectsList);
    WindowHandle current = dialog.stackControl(filter::kCurrentStackList);

    // Gaussian Blur's panel is short enough for a fourth on the screen.
    const int32_t gaussian = dialog.availableIndex("Gaussian Blur");
    clickRow(available, gaussian);
    check(runUntil([&] { return listSelection(available) == gaussian; }), "a click selects Gaussian Blur");
    click(dialog.stackControl(filter::kAddButton));
    const Names added = {"Simplifier Two", "Gaussian Blur", "Unsharp Mask", "Gaussian Blur"};
    check(runUntil([&] { return dialog.currentStack() == added; }), "Add >> appends it to the Stack");
    check(dialog.panelNames() == added, "with its panel at the bottom");
    check(dialog.caption() == "Custom" && dialog.refreshPending(), "the Stack is Custom and refreshes");
    check(getWindowRect(dialog.main).bottom <= screenConfiguration().primaryHeight, "the grown dialog stays on the screen");
    screenshotPair(dialog, "main-dialog-gtk-four-effects.png");

    clickRow(current, 3);
    check(runUntil([&] { return listSelection(current) == 3; }), "a click selects the fourth Stack item");
    click(dialog.stackControl(filter::kRemoveButton));
    check(runUntil([&] { return dialog.currentStack() == kThreeNames; }), "<< Remove takes it out");
    check(dialog.panelNames() == kThreeNames, "and its panel");

    clickRow(available, gaussian, 2);
    check(runUntil([&] { return dialog.currentStack() == added; }), "a double-click in Available Effects adds");
    check(dialog.panelNames() == added, "with a panel");
    clickRow(current, 3, 2);
    check(runUntil([&] { return dialog.currentStack() == kThreeNames; }), "a double-click in Current Stack removes");
    check(dialog.panelNames() == kThreeNames, "and the panel goes");

    // The first item onto the third: it lands second.
    const Point first = rowWhenShown(current, 0);
    xdotool("mousemove --sync " + at(first) + " mousedown 1 mousemove --sync " + at({first.x + 2, first.y + 6}));
    xdotool("mousemove --sync " + at(rowOnScreen(current, 2)));
    check(runUntil([&] { return listInsertMark(current) == 2; }), "dragging marks the third item");
    check(dialog.currentStack().size() == 4, "the placeholder stands at the end while dragging");
    xdotool("mouseup 1");
    const Names reordered = {"Gaussian Blur", "Simplifier Two", "Unsharp Mask"};
    check(runUntil([&] { return dialog.currentStack() == reordered; }), "the drop moves Simplifier Two second");
    check(dialog.panelNames() == reordered, "the panels follow");
    check(captureEnded() && listInsertMark(current) == kNoItem, "no capture and no mark after the drop");
    check(dialog.refreshPending(), "the reorder restarts the refresh timer");
    screenshotPair(dialog, "main-dialog-gtk-reordered.png");
}

// The Gaussian Blur panel's slider dragged with the real pointer: the
// trackbar and the radius follow and the refresh timer fires.
void moveASlider(Dialog& dialog, int panel) {
    WindowHandle trackbar = automation::findPanelControl(dialog.main, panel, kGaussianRadiusTrackbar);
    GtkWidget* scale = trackbar ? widgetOf(trackbar) : nullptr;
    check(scale != nullptr, "the Gaussian Blur slider");
    if (!scale) return;
    const int32_t before = automation::readState(trackbar).position;
    const std::vector<uint32_t> shown = dialog.canvas();
    const size_t displayed = dialog.host.displayed.size();
    GdkRectangle slider{};
    gtk_range_get_slider_range(GTK_RANGE(scale), &slider.x, &slider.width);
    const Point origin = rootOrigin(scale);
    const Point grip{origin.x + (slider.x + slider.width) / 2, origin.y + gtk_widget_get_allocated_height(scale) / 2};
    xdotool("mousemove --sync " + at(grip) + " mousedown 1 mousemove --sync " + at({grip.x + 25, grip.y}) + " mouseup 1");
    check(runUntil([&] { return automation::readState(trackbar).position > before; }),
          "dragging the slider right raises the radius (" + std::to_string(before) + " -> " +
              std::to_string(automation::readState(trackbar).position) + ")");
    check(dialog.refreshPending(), "the slider restarts the refresh timer");
    check(captureEnded(), "the slider leaves no capture");
    check(waitForPreview(dialog, shown, displayed), "the refresh timer fires and the preview changes");
}

// Opens the dialog with the three-effect Stack and waits for its first
// processed preview.
bool openAndWait(Dialog& dialog) {
    check(runUntil([&] { return dialog.stackWindow() && gtkWindowOf(dialog.main) && gtkWindowOf(dialog.stackWindow()); }),
          "the main dialog and the stack window are shown");
    if (!dialog.stackWindow()) return false;
    check(dialog.panelNames() == kThreeNames && dialog.currentStack() == kThreeNames, "three panels, three Stack items");
    check(dialog.caption() == "Mine", "the stack window bears the Stack's name");
    const Rect main = getWindowRect(dialog.main), tools = getWindowRect(dialog.stackWindow());
    check(tools.left == main.right && tools.top == main.top, "the stack window stands beside the main dialog");
    // The first refresh may have fired while GTK was showing the windows.
    check(runUntil([&] { return !dialog.refreshPending() && isWindowEnabled(dialog.control(kIdOk)); }, kPreviewWait),
          "the processed preview is shown");
    checkPreviewShown(dialog, "once processed");
    return true;
}

void okRun() {
    FakeHost host(builtModules());
    host.setImage(photoLike());
    host.writeDataFile("4242:0:1:3:Mine:" + kThreeEffects);
    const std::vector<uint8_t> before = host.image().pixels;
    bool ended = false;
    automation::setModalDriver([&](WindowHandle main) {
        Dialog dialog{{main}, host};
        if (!openAndWait(dialog)) return;
        screenshot(main, "main-dialog-gtk.png");
        screenshot(dialog.stackWindow(), "stack-window-gtk.png");
        screenshotPair(dialog, "main-dialog-gtk-three-effects.png");
        dragThePreview(dialog);
        editTheStack(dialog);
        moveASlider(dialog, 0);
        xdotool("key Return");
        ended = runUntil([&] { return dialogEnded(main); });
    });
    const int16_t result = host.run(true);
    automation::setModalDriver(nullptr);
    check(ended, "Enter ends the dialog");
    check(result == 0, "the run applies the Stack (" + std::to_string(result) + ")");
    check(host.image().pixels != before, "the image is filtered");
    const std::string saved = host.readDataFile();
    check(saved.rfind("4242:0:1:3:Custom:Gaussian Blur,", 0) == 0 && saved.find("Gaussian Blur,20;") == std::string::npos &&
              saved.find(";Simplifier Two,115,109,109,5000,20;Unsharp Mask,1,3,1;") != std::string::npos,
          "the data file keeps the edited Stack: " + saved);
}

void escapeRun() {
    FakeHost host(builtModules());
    host.setImage(photoLike());
    const std::string stored = "4242:0:1:3:Mine:" + kThreeEffects;
    host.writeDataFile(stored);
    const std::vector<uint8_t> before = host.image().pixels;
    bool ended = false;
    automation::setModalDriver([&](WindowHandle main) {
        Dialog dialog{{main}, host};
        if (!openAndWait(dialog)) return;
        // A click on the zoom text gives the dialog the keyboard.
        click(dialog.control(filter::kZoomText));
        check(runUntil([&] { return activeWindow() == main; }), "a click in the main dialog activates it");
        xdotool("key Escape");
        ended = runUntil([&] { return dialogEnded(main); });
    });
    const int16_t result = host.run(true);
    automation::setModalDriver(nullptr);
    check(ended, "Esc ends the dialog");
    check(result == kResultCancelled, "the run is cancelled (" + std::to_string(result) + ")");
    check(host.image().pixels == before, "the image is untouched");
    check(host.readDataFile() == stored, "the data file is untouched");
}

// A menu bar item and then an item of its menu, with real clicks.
void chooseFromMenuBar(WindowHandle top, const char* popup, const std::string& item) {
    const auto labelled = [](const std::string& label) {
        return [label](GtkWidget* w) {
            return GTK_IS_MENU_ITEM(w) && gtk_widget_get_mapped(w) &&
                   g_strcmp0(gtk_menu_item_get_label(GTK_MENU_ITEM(w)), label.c_str()) == 0;
        };
    };
    GtkWidget* bar = findWidget(gtkWindowOf(top), labelled(popup));
    check(bar != nullptr, std::string("the menu bar shows ") + popup);
    if (!bar) return;
    xdotool("mousemove --sync " + at(centreOnScreen(bar)) + " click 1");
    GtkWidget* entry = nullptr;
    runUntil([&] {
        GtkWidget* menu = toplevel([&](GtkWidget* w) { return findWidget(w, labelled(item)) != nullptr; });
        entry = menu ? findWidget(menu, labelled(item)) : nullptr;
        return entry != nullptr;
    });
    check(entry != nullptr, "the " + std::string(popup) + " menu shows \"" + item + "\"");
    if (entry) xdotool("mousemove --sync " + at(centreOnScreen(entry)) + " click 1");
}

// What a window manager sends when the close box is clicked: the
// WM_DELETE_WINDOW message of the window's protocols.
void pressCloseBox(WindowHandle top) {
    GtkWidget* shown = gtkWindowOf(top);
    check(shown != nullptr, "GTK shows \"" + getWindowText(top) + "\"");
    if (!shown) return;
    GdkWindow* window = gtk_widget_get_window(shown);
    Display* display = GDK_WINDOW_XDISPLAY(window);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = GDK_WINDOW_XID(window);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XFlush(display);
}

// Gives a top-level window the X keyboard focus, as a window manager does
// when it is clicked.
void focusWindow(WindowHandle top) {
    GtkWidget* shown = gtkWindowOf(top);
    if (shown) xdotool("windowfocus --sync " + std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(shown))));
}

double scaleOf(const Dialog& dialog) { return dialog.host.globals().preview.previewScale; }
bool wholeImageShown(const Dialog& dialog) {
    const Rect16& v = dialog.visible();
    return v.left == 0 && v.top == 0 && v.right == 640 && v.bottom == 480;
}

// Fit and 100 % by keys and by double-clicks, a wheel step, and the before
// view while B and the right button are held, with real X input.
void quickViews(Dialog& dialog) {
    const Rect frame = dialog.previewFrame();
    const Point middle{(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
    focusWindow(dialog.main);
    xdotool("key ctrl+0");
    check(runUntil([&] { return wholeImageShown(dialog) && scaleOf(dialog) < 1; }), "Ctrl+0 fits the whole image");
    check(waitForPreview(dialog, dialog.canvas(), dialog.host.displayed.size()), "the fitted preview is processed");
    screenshot(dialog.main, "main-dialog-gtk-fit.png");
    xdotool("key ctrl+1");
    check(runUntil([&] { return scaleOf(dialog) == 1.0; }), "Ctrl+1 shows 100 %");
    check(runUntil([&] { return dialog.state(filter::kZoomText).text == " 100%"; }), "the zoom text says 100 %");
    screenshot(dialog.main, "main-dialog-gtk-100.png");

    const Point picture = onScreen(dialog.main, middle);
    // Resting on the picture, the pointer is told the mouse and keys.
    xdotool("mousemove --sync " + at(picture));
    GtkWidget* tip = nullptr;
    check(runUntil([&] {
              tip = toplevel([](GtkWidget* w) { return g_strcmp0(G_OBJECT_TYPE_NAME(w), "GtkTooltipWindow") == 0; });
              return tip != nullptr;
          }),
          "a tooltip shows over the picture");
    if (tip) {
        pause(200);
        screenshot(dialog.main, "main-dialog-gtk-tooltip.png");
        GdkPixbuf* shot = gdk_pixbuf_get_from_window(gtk_widget_get_window(tip), 0, 0, gtk_widget_get_allocated_width(tip),
                                                     gtk_widget_get_allocated_height(tip));
        if (shot) {
            gdk_pixbuf_save(shot, (shots / "main-dialog-gtk-tooltip-text.png").c_str(), "png", nullptr, nullptr);
            g_object_unref(shot);
        }
    }
    // The pointer rests on the picture from here on (a --sync move onto the
    // point it is at would wait for a motion that never comes).
    xdotool("click --repeat 2 --delay 80 1");
    check(runUntil([&] { return wholeImageShown(dialog); }), "a double-click on the picture fits it");
    check(runUntil([] { return getCapture() == nullptr; }) && captureEnded(), "the double-click leaves no capture");
    pause(800);  // past the double-click time: a new double-click, not a triple click
    xdotool("click --repeat 2 --delay 80 1");
    check(runUntil([&] { return scaleOf(dialog) == 1.0; }), "a double-click on the fitted picture shows 100 %");
    check(runUntil([] { return getCapture() == nullptr; }) && captureEnded(), "and leaves no capture");

    xdotool("click 4");
    check(runUntil([&] { return scaleOf(dialog) == 2.0; }), "a wheel notch zooms one step in");
    const std::vector<uint32_t> resampled = dialog.canvas();
    check(waitForPreview(dialog, resampled, dialog.host.displayed.size()), "the processed preview follows the wheel");
    checkPreviewShown(dialog, "after the wheel");
    screenshot(dialog.main, "main-dialog-gtk-wheel.png");
    const std::vector<uint32_t> processed = dialog.canvas();

    xdotool("keydown b");
    check(runUntil([&] { return dialog.canvas() == resampled; }), "B held shows the picture before the Stack");
    checkPreviewShown(dialog, "before the Stack");
    screenshot(dialog.main, "main-dialog-gtk-before.png");
    xdotool("keyup b");
    check(runUntil([&] { return dialog.canvas() == processed; }), "let go, the processed picture is back");
    checkPreviewShown(dialog, "after the key is let go");
    screenshot(dialog.main, "main-dialog-gtk-after.png");

    xdotool("mousedown 3");
    check(runUntil([&] { return dialog.canvas() == resampled; }), "the right button held shows the picture before");
    xdotool("mouseup 3");
    check(runUntil([&] { return dialog.canvas() == processed; }), "let go, the processed picture is back");
}

// Ctrl+Z and Ctrl+Shift+Z in both windows.
void undoAndRedo(Dialog& dialog) {
    WindowHandle available = dialog.stackControl(filter::kAvailableEffectsList);
    const Names added = {"Simplifier Two", "Gaussian Blur", "Unsharp Mask", "Gaussian Blur"};
    clickRow(available, dialog.availableIndex("Gaussian Blur"), 2);
    check(runUntil([&] { return dialog.currentStack() == added; }), "a double-click adds Gaussian Blur");
    focusWindow(dialog.stackWindow());
    xdotool("key ctrl+z");
    check(runUntil([&] { return dialog.currentStack() == kThreeNames; }), "Ctrl+Z in the stack window undoes it");
    check(dialog.panelNames() == kThreeNames, "and its panel goes");
    focusWindow(dialog.main);
    xdotool("key ctrl+shift+z");
    check(runUntil([&] { return dialog.currentStack() == added; }), "Ctrl+Shift+Z in the main dialog redoes it");
    check(dialog.panelNames() == added, "with its panel");
    chooseFromMenuBar(dialog.main, "Edit", "Undo (Ctrl+Z)");
    check(runUntil([&] { return dialog.currentStack() == kThreeNames; }), "Edit > Undo undoes it again");
}

void viewsRun() {
    FakeHost host(builtModules());
    host.setImage(photoLike());
    host.writeDataFile("4242:0:1:3:Mine:" + kThreeEffects);
    bool ended = false;
    automation::setModalDriver([&](WindowHandle main) {
        Dialog dialog{{main}, host};
        if (!openAndWait(dialog)) return;
        quickViews(dialog);
        undoAndRedo(dialog);
        focusWindow(main);
        xdotool("key Escape");
        ended = runUntil([&] { return dialogEnded(main); });
    });
    check(host.run(true) == kResultCancelled, "Esc cancels the run");
    automation::setModalDriver(nullptr);
    check(ended, "Esc ends the dialog");
}

// The insertion mark while an item is dragged, and the stack window's
// close box, which hides it as the menu does; the menu brings it back.
void stackWindowRun() {
    FakeHost host(builtModules());
    host.setImage(photoLike());
    host.writeDataFile("4242:0:1:3:Mine:" + kThreeEffects);
    automation::setModalDriver([&](WindowHandle main) {
        Dialog dialog{{main}, host};
        if (!openAndWait(dialog)) return;
        WindowHandle current = dialog.stackControl(filter::kCurrentStackList);
        const Point first = rowWhenShown(current, 0);
        xdotool("mousemove --sync " + at(first) + " mousedown 1 mousemove --sync " + at({first.x + 2, first.y + 6}));
        xdotool("mousemove --sync " + at(rowOnScreen(current, 2)));
        check(runUntil([&] { return listInsertMark(current) == 2; }), "dragging marks the item under the pointer");
        GtkTreePath* marked = nullptr;
        GtkTreeViewDropPosition where{};
        GtkTreeView* tree = GTK_TREE_VIEW(widgetOf(current));
        check(runUntil([&] {
                  gtk_tree_view_get_drag_dest_row(tree, &marked, &where);
                  const bool shown = marked && gtk_tree_path_get_indices(marked)[0] == 2;
                  if (marked) gtk_tree_path_free(marked);
                  return shown;
              }),
              "GTK draws the mark before the third item");
        screenshotPair(dialog, "stack-window-gtk-insertion-mark.png");
        xdotool("mouseup 1");
        check(runUntil([&] { return dialog.currentStack() == Names{"Gaussian Blur", "Simplifier Two", "Unsharp Mask"}; }),
              "the drop moves Simplifier Two second");

        focusWindow(dialog.stackWindow());
        xdotool("key Escape");
        pause(200);
        check(dialog.stackWindow() != nullptr && !dialogEnded(main), "Esc in the stack window is ignored");
        pressCloseBox(dialog.stackWindow());
        check(runUntil([&] { return dialog.stackWindow() == nullptr; }), "the close box hides the stack window");
        check(!dialogEnded(main), "and leaves the main dialog open");
        check(runUntil([&] { return dialog.menuText(filter::kMenuStackWindow) == "Show The Stack Window"; }),
              "the menu offers to show it again");
        pause(150);
        screenshot(main, "main-dialog-gtk-stack-window-closed.png");
        chooseFromMenuBar(main, "Effects", "Show The Stack Window");
        check(runUntil([&] { return dialog.stackWindow() && gtkWindowOf(dialog.stackWindow()); }),
              "Effects > Show The Stack Window brings it back");
        check(dialog.currentStack() == Names{"Gaussian Blur", "Simplifier Two", "Unsharp Mask"}, "with the Stack");
        check(dialog.menuText(filter::kMenuStackWindow) == "Hide The Stack Window", "the menu text follows");
        screenshotPair(dialog, "stack-window-gtk-reopened.png");
    });
    host.run(true);
    automation::setModalDriver(nullptr);
}

// Whether the stack window stands beside the main dialog's right edge, or
// as near it as the screen's right edge lets it.
bool stackWindowBeside(Dialog& dialog) {
    const Rect main = getWindowRect(dialog.main), tools = getWindowRect(dialog.stackWindow());
    const int32_t screenRight = systemMetric(kMetricScreenWidth);
    return tools.left == std::min(main.right, screenRight - tools.width()) && tools.right <= screenRight;
}

// Whether the window manager stacks upper over lower.
bool stackedAbove(WindowHandle upper, WindowHandle lower) {
    GdkWindow* upperShown = gtk_widget_get_window(gtkWindowOf(upper));
    GdkWindow* lowerShown = gtk_widget_get_window(gtkWindowOf(lower));
    GList* stack = gdk_screen_get_window_stack(gdk_screen_get_default());  // bottom first
    const int upperAt = g_list_index(stack, upperShown), lowerAt = g_list_index(stack, lowerShown);
    g_list_free_full(stack, g_object_unref);
    return lowerAt >= 0 && upperAt > lowerAt;
}

// The main dialog enlarged by the X server's resize of its window (as a
// window manager's corner drag or maximise gives it) to 1600 x 1000: the
// preview box fills the larger dialog and is processed at its size, and the
// stack window keeps beside it; resized smaller than it opened, the dialog
// keeps the size it opened at.
void resizeRun() {
    FakeHost host(builtModules());
    host.setImage(photoLike(1500, 2200));
    host.writeDataFile("4242:0:1:3:Mine:" + kThreeEffects);
    automation::setModalDriver([&](WindowHandle main) {
        Dialog dialog{{main}, host};
        if (!openAndWait(dialog)) return;
        const Rect opened = getClientRect(main), frame = dialog.previewFrame(), ok = dialog.state(kIdOk).rect;
        const std::string window = std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(gtkWindowOf(main))));
        std::vector<uint32_t> before = dialog.canvas();
        size_t displayed = host.displayed.size();
        xdotool("windowmove --sync " + window + " 0 0 windowsize --sync " + window + " 1600 1000");
        const int32_t menuBar = kMenuBarHeight;  // the window holds the menu bar and the client area
        check(runUntil([&] {
                  const Rect client = getClientRect(main);
                  return client.width() == 1600 && client.height() + menuBar == 1000;
              }),
              "the dialog takes the window's new size");
        const Rect grown = dialog.previewFrame();
        check(grown.width() == frame.width() + 1600 - opened.width() &&
                  grown.height() == frame.height() + 1000 - menuBar - opened.height(),
              "the preview frame grows with the dialog");
        const Rect16& box = host.globals().preview.previewBox;
        check(box.right - box.left == grown.width() - 2 && host.record().outRect.right == grown.width() - 2,
              "the preview buffer is the larger box's size");
        check(dialog.state(kIdOk).rect.left == ok.left + 1600 - opened.width() && dialog.state(kIdOk).rect.top == ok.top,
              "OK keeps the top right corner");
        check(waitForPreview(dialog, before, displayed), "the larger preview is processed");
        checkPreviewShown(dialog, "enlarged");
        check(getWindowRect(main).left == 0 && getWindowRect(main).top == 0, "the dialog follows the window's move");
        check(runUntil([&] { return stackWindowBeside(dialog); }), "the stack window keeps beside the grown dialog");
        screenshotPair(dialog, "main-dialog-gtk-1600x1000.png");

        xdotool("windowsize --sync " + window + " 200 200");
        check(runUntil([&] {
                  return getClientRect(main).width() == opened.width() && dialog.previewFrame().height() == frame.height();
              }),
              "resized smaller, the dialog keeps the size it opened at");
        check(runUntil([&] { return stackWindowBeside(dialog); }), "and the stack window follows it back");
        checkPreviewShown(dialog, "back at the template's size");
        focusWindow(main);
        xdotool("key Escape");
        runUntil([&] { return dialogEnded(main); });
    });
    host.run(true);
    automation::setModalDriver(nullptr);
}

// A window manager's maximise, by a double-click on the dialog's title bar
// under openbox started for the run on the virtual screen: the dialog fills
// the screen and its preview box grows with it; a second double-click gives
// back the size it opened at. Skipped without openbox.
void maximiseRun() {
    gchar* openbox = g_find_program_in_path("openbox");
    if (!openbox) {
        std::fprintf(stderr, "openbox not found: skipped\n");
        std::exit(kSkipped);
    }
    gchar* command[] = {openbox, const_cast<gchar*>("--sm-disable"), nullptr};
    GPid manager = 0;
    check(g_spawn_async(nullptr, command, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &manager, nullptr) != FALSE,
          "openbox starts");
    g_free(openbox);
    GdkScreen* screen = gdk_screen_get_default();
    check(runUntil([&] { return gdk_x11_screen_supports_net_wm_hint(screen, gdk_atom_intern_static_string("_NET_WM_STATE_MAXIMIZED_VERT")); }),
          "the window manager runs");

    FakeHost host(builtModules());
    host.setImage(photoLike(1500, 2200));
    host.writeDataFile("4242:0:1:3:Mine:" + kThreeEffects);
    automation::setModalDriver([&](WindowHandle main) {
        Dialog dialog{{main}, host};
        check(runUntil([&] { return dialog.stackWindow() && gtkWindowOf(dialog.main); }), "the dialog is shown");
        const Rect opened = getClientRect(main), frame = dialog.previewFrame();
        GdkWindow* shown = gtk_widget_get_window(GTK_WIDGET(gtkWindowOf(main)));
        check(runUntil([&] {
                  GdkRectangle extents{};
                  gdk_window_get_frame_extents(shown, &extents);
                  int x = 0, y = 0;
                  gdk_window_get_origin(shown, &x, &y);
                  return y > extents.y;
              }),
              "the window manager frames the dialog");
        auto doubleClickTitle = [&] {
            GdkRectangle extents{};
            gdk_window_get_frame_extents(shown, &extents);
            int x = 0, y = 0;
            gdk_window_get_origin(shown, &x, &y);
            xdotool("mousemove --sync " + at({x + 40, (extents.y + y) / 2}) + " click --repeat 2 --delay 80 1");
        };
        doubleClickTitle();
        check(runUntil([&] { return getClientRect(main).width() > 1500 && getClientRect(main).height() > 900; }),
              "a double-click on the title bar maximises the dialog");
        const Rect grown = dialog.previewFrame();
        check(grown.width() == frame.width() + getClientRect(main).width() - opened.width() &&
                  grown.height() == frame.height() + getClientRect(main).height() - opened.height(),
              "the preview frame grows with the maximised dialog");
        check(runUntil([&] { return !dialog.refreshPending() && isWindowEnabled(dialog.control(kIdOk)); }, kPreviewWait),
              "the maximised preview is processed");
        checkPreviewShown(dialog, "maximised");
        check(runUntil([&] { return stackWindowBeside(dialog); }), "the stack window stays on the screen at its right edge");
        check(runUntil([&] { return stackedAbove(dialog.stackWindow(), main); }), "over the maximised dialog");
        pause(300);  // GTK draws on its frame clock
        // The whole screen: the stack window over the maximised dialog, at the screen's edge.
        GdkWindow* root = gdk_get_default_root_window();
        GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
        check(shot && gdk_pixbuf_save(shot, (shots / "main-dialog-gtk-maximised.png").c_str(), "png", nullptr, nullptr),
              "screenshot main-dialog-gtk-maximised.png");
        if (shot) g_object_unref(shot);
        doubleClickTitle();
        check(runUntil([&] { return getClientRect(main).width() == opened.width(); }),
              "a second double-click gives back the size it opened at");
        check(runUntil([&] { return dialog.previewFrame().height() == frame.height(); }), "and the preview's");
        check(runUntil([&] { return stackWindowBeside(dialog); }), "the stack window comes back beside the dialog");
        focusWindow(main);
        xdotool("key Escape");
        runUntil([&] { return dialogEnded(main); });
    });
    host.run(true);
    automation::setModalDriver(nullptr);
    kill(manager, SIGTERM);
    g_spawn_close_pid(manager);
}

}  // namespace

int main(int argc, char** argv) {
    return runCase(argc, argv,
                   {{"ok", okRun}, {"escape", escapeRun}, {"views", viewsRun}, {"stack-window", stackWindowRun},
                    {"resize", resizeRun}, {"maximise", maximiseRun}});
}
