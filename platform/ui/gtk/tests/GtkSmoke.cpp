// Smoke run of the GTK view under a virtual X server: a dialog from a
// template with a child panel in real windows, mirrored without echoes,
// input from GTK signals reaching the dialog's procedure, the nested loop of
// a modal dialog ended by a timer, a real message dialog answered, and a
// screenshot written to the folder given as the first argument.
#include <gtk/gtk.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "GtkTestSupport.h"
#include "kivo/resources/Resources.h"
#include "kivo/ui/Automation.h"
#include "kivo/ui/Controls.h"
#include "kivo/ui/Dialog.h"
#include "kivo/ui/Drawing.h"
#include "kivo/ui/Messages.h"
#include "kivo/ui/MessageBox.h"
#include "kivo/ui/Mouse.h"
#include "kivo/ui/Timer.h"
#include "kivo/ui/gtk/GtkView.h"

using namespace kivo::ui;
using namespace kivo::ui::gtk::testing;

namespace {

constexpr int32_t kDialogId = 101;
constexpr int32_t kMenuId = 124;
constexpr int32_t kOpenHandId = 200;
enum : int32_t { kPreviewFrame = 1003, kZoomText = 1004, kEffects = 1034, kStackList = 1073, kTrackbar = 1063, kEdit = 1053, kUpDown = 1055 };

// The item tables store the kind as a plain number, and a scoped enum does not convert by itself,
// so this cast keeps the rows short.
constexpr uint32_t K(WindowKind kind) { return static_cast<uint32_t>(kind); }

const DialogItemTemplate kMainItems[] = {
    {K(WindowKind::pushButton), kControlDefault, kIdOk, 172, 3, 43, 14, "OK", 0},
    {K(WindowKind::pushButton), 0, kIdCancel, 172, 24, 43, 14, "Cancel", 0},
    {K(WindowKind::staticText), kControlSunken | kControlHidden, kPreviewFrame, 3, 3, 157, 137, "", 0},
    {K(WindowKind::staticText), kControlCentred, kZoomText, 70, 145, 24, 8, " 100%", 0},
    {K(WindowKind::pushButton), 0, 1000, 70, 155, 10, 9, "+", 0},
    {K(WindowKind::pushButton), 0, 1001, 84, 155, 10, 9, "-", 0},
    {K(WindowKind::comboBox), kControlVerticalScroll, kEffects, 140, 151, 75, 85, "", 0},
    {K(WindowKind::listBox), kControlNotify | kControlBorder | kControlVerticalScroll, kStackList, 166, 60, 55, 70, "", 0},
};
// The 8 just before kMainItems is the item count, written by hand: adding or removing a row there
// means changing it too. The 8 after the font name is the font's size.
const DialogTemplate kMainDialog = {kStyleCaption | kStyleSystemMenu | kStyleModalFrame | kStyleVisible, 0, 0, 225, 172,
                                    "Smoke Dialog", "MS Sans Serif", 8, kMenuId, 8, kMainItems};

const DialogItemTemplate kPanelItems[] = {
    {K(WindowKind::groupBox), 0, -1, 2, 0, 177, 27, "Gaussian Blur", 0},
    {K(WindowKind::trackbar), kControlNoTicks, kTrackbar, 7, 8, 129, 15, "", 0},
    {K(WindowKind::edit), kControlBorder | kControlAutoScroll, kEdit, 137, 9, 22, 13, "", 0},
    {K(WindowKind::upDown), kControlAutoBuddy | kControlArrowKeys, kUpDown, 159, 9, 11, 13, "", 0},
};
// The panel has no entry in kEntries, so it has no id to load it by; main hands this template
// straight to createDialogIndirect.
const DialogTemplate kPanel = {kStyleChild | kStyleVisible | kStyleControlParent, 0, 0, 181, 29, "", "MS Sans Serif", 8, 0,
                               4, kPanelItems};

const MenuItemTemplate kEffectsMenu[] = {{40001, "Hide The Stack Window"}, {40002, "Show Selected Effect Only"}};
const MenuItemTemplate kOptionsMenu[] = {{40003, "Hide Memory Warning"}};
// The 2 and the 1 are the lengths of the two item arrays and must change with them.
const MenuPopupTemplate kPopups[] = {{"Effects", 2, kEffectsMenu}, {"Options", 1, kOptionsMenu}};
const MenuTemplate kMenu = {2, kPopups};

const char* const kHandRows[] = {
    "     ##     ", "    #--#    ", "    #--#    ", "    #--###  ", " ## #--#--##", "#--##--#--#-#",
    "#---#-------#", " #----------#", "  #---------#", "   #-------# ", "    #------# ", "     ###### ",
};
const CursorResource kOpenHand = {12, 12, 6, 6, kHandRows};

const ResourceEntry kEntries[] = {
    {kivo::resources::kTypeDialog, kDialogId, &kMainDialog},
    {kivo::resources::kTypeMenu, kMenuId, &kMenu},
    {kivo::resources::kTypeCursor, kOpenHandId, &kOpenHand},
};

// Both the dialog and its panel log here, since they share one procedure. A check that depends on
// what arrives clears it first, so messages from earlier steps do not count.
std::vector<std::pair<uint32_t, WParam>> received;
// Not cleared during the run, so the comparison in main covers every drag notification since the
// start; a second drag before it would break the match.
std::vector<uint32_t> dragNotifications;
// Starting from kNoItem keeps a drop that never arrives from passing as a drop on row 2.
int32_t droppedOn = kNoItem;

intptr_t recording(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
    // lParam is a DragListInfo pointer only for this message, so the test has to come before the
    // cast.
    if (message == dragListMessage()) {
        auto* info = reinterpret_cast<DragListInfo*>(lParam);
        dragNotifications.push_back(info->notification);
        if (info->notification == kDragDropped) droppedOn = listItemFromPoint(info->list, info->cursor, false);
        // The non-zero answer to kDragBegin accepts the drag; with 0 the later dragging and
        // dropped steps would not be expected.
        return info->notification == kDragBegin ? 1 : kDragCursorMove;
    }
    if (message == kMessageCommand || message == kMessageHScroll || message == kMessageTimer)
        received.emplace_back(message, wParam);
    // The panel runs this procedure too, but it has kStyleChild and so leaves its paint message
    // alone; only the top-level dialog draws the coloured box.
    if (message == kMessagePaint && !(windowStyle(window) & kStyleChild)) {
        DrawingContext* context = beginPaint(window, nullptr);
        fillRect(context, {6, 6, 238, 226}, {90, 140, 200});
        frameRect(context, {5, 5, 239, 227}, {0, 0, 0});
        endPaint(window);
    }
    return 0;
}

// The dialog ends itself: the timer set at initialisation fires after 30 ms inside the nested
// loop, and endDialog makes 42 the result of dialogBox. If that loop did not serve timers,
// dialogBox would not return.
intptr_t endsOnTimer(WindowHandle window, uint32_t message, WParam, LParam) {
    if (message == kMessageInitDialog) setTimer(window, 1, 30);
    if (message == kMessageTimer) endDialog(window, 42);
    return 0;
}

GtkWidget* toplevelTitled(const char* title) {
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    // There is no early exit, so the last match in the list wins. g_strcmp0 also copes with
    // windows that have no title.
    for (GList* each = windows; each; each = each->next)
        if (g_strcmp0(gtk_window_get_title(GTK_WINDOW(each->data)), title) == 0) found = GTK_WIDGET(each->data);
    // This frees the list alone; the widgets stay GTK's, and the caller gets a pointer without a
    // reference of its own.
    g_list_free(windows);
    return found;
}

// Sends the tree view a synthesised pointer event at the middle of a row.
void pointerAtRow(GtkWidget* tree, GdkEventType type, int row) {
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    GdkRectangle cell{};
    // With no column given GTK sets x and width to 0 and fills in just y and height. A row at y 40
    // that is 20 high therefore gives the point (10, 50).
    gtk_tree_view_get_cell_area(GTK_TREE_VIEW(tree), path, nullptr, &cell);
    gtk_tree_path_free(path);
    GdkEvent* event = gdk_event_new(type);
    // Cell areas are measured in the bin window, which excludes the headers and moves with
    // scrolling, so the event must name that window for its coordinates to fit.
    GdkWindow* bin = gtk_tree_view_get_bin_window(GTK_TREE_VIEW(tree));
    double x = cell.x + 10, y = cell.y + cell.height / 2.0;
    const char* signal = "motion-notify-event";
    if (type == GDK_MOTION_NOTIFY) {
        // gdk_event_free drops a reference to the event's window, so the event needs one of its
        // own; without it the tree view's window would lose a reference it still relies on.
        event->motion.window = GDK_WINDOW(g_object_ref(bin));
        event->motion.x = x, event->motion.y = y;
    } else {
        event->button.window = GDK_WINDOW(g_object_ref(bin));
        event->button.x = x, event->button.y = y;
        event->button.button = GDK_BUTTON_PRIMARY;
        signal = type == GDK_BUTTON_PRESS ? "button-press-event" : "button-release-event";
    }
    gboolean handled = FALSE;
    // Emitting the signal calls the handlers directly, without the X server or the main loop, so
    // their effects can be checked as soon as this function returns.
    g_signal_emit_by_name(tree, signal, event, &handled);
    gdk_event_free(event);
}

// Answers the first GTK message dialog that appears with No.
gboolean answerMessageDialog(gpointer) {
    GList* windows = gtk_window_list_toplevels();
    bool answered = false;
    for (GList* each = windows; each && !answered; each = each->next)
        if (GTK_IS_MESSAGE_DIALOG(each->data) && gtk_widget_get_visible(GTK_WIDGET(each->data))) {
            // The answer's number serves as the GTK response id, so the check in main relies on
            // the view using the same numbers for its buttons.
            gtk_dialog_response(GTK_DIALOG(each->data), kAnswerNo);
            answered = true;
        }
    g_list_free(windows);
    // Until a dialog is found the timeout stays installed and looks again at the next interval;
    // after one answer it removes itself.
    return answered ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

}  // namespace

KIVO_RESOURCE_TABLE = {sizeof(kEntries) / sizeof(kEntries[0]), kEntries};

int main(int argc, char** argv) {
    // The folder is copied out before enableGtkView, which receives the addresses of argc and argv
    // and could change them.
    std::filesystem::path folder = argc > 1 ? argv[1] : ".";
    if (!gtk::enableGtkView(&argc, &argv)) {
        std::fprintf(stderr, "no display: skipped\n");
        return kSkipped;
    }
    std::filesystem::create_directories(folder);

    WindowHandle dialog = createDialog(nullptr, kDialogId, nullptr, recording, 0);
    check(dialog != nullptr, "dialog from its template");
    WindowHandle panel = createDialogIndirect(kPanel, dialog, recording, 0);
    // The zoom buttons end at 155 + 9 = 164 dialog units, so the panel starts right below them;
    // the next statement makes the dialog taller by the panel's height to hold it.
    setWindowPosition(panel, 4, dialogUnitsToPixelsY(164));
    setWindowSize(dialog, getWindowRect(dialog).width(), getWindowRect(dialog).height() + getWindowRect(panel).height());
    WindowHandle combo = getDialogItem(dialog, kEffects);
    for (const char* name : {"Gaussian Blur", "Unsharp Mask"}) comboAddString(combo, name);
    comboSetSelection(combo, 0);
    WindowHandle list = getDialogItem(dialog, kStackList);
    for (const char* name : {"Simplifier One", "Gaussian Blur", "Unsharp Mask"}) listAddString(list, name);
    listSetSelection(list, 1);
    setTrackbarRange(getDialogItem(panel, kTrackbar), 0, 100, true);
    setCursor(loadCursor(nullptr, kOpenHandId));
    invalidateRect(dialog, nullptr, true);
    updateWindow(dialog);

    // Mirroring sends no echo: exactly the core's own two notifications.
    received.clear();
    setDialogItemText(panel, kEdit, "13");
    // An echo from the GTK entry could arrive late, so pending events are run before the messages
    // are counted.
    gtk::processPendingEvents();
    check(received.size() == 2, "setting an edit from code notifies twice, without echoes");

    // The lookup goes by caption and must stay ahead of the modal dialog below, which uses the
    // same template and so the same title.
    GtkWidget* window = toplevelTitled("Smoke Dialog");
    check(window != nullptr, "a GtkWindow titled with the caption");
    GtkWidget* scale = window ? findWidget(window, GTK_TYPE_SCALE) : nullptr;
    GtkWidget* entry = window ? findWidget(window, GTK_TYPE_ENTRY) : nullptr;
    check(scale && entry, "the panel's scale and entry");
    if (scale && entry) {
        received.clear();
        gboolean handled = FALSE;
        // The value travels as a variable argument, so it must be written as a double: 40.0, not
        // 40. The signal asks for a change, and the view's handler passes it to the core.
        g_signal_emit_by_name(scale, "change-value", GTK_SCROLL_JUMP, 40.0, &handled);
        check(trackbarPosition(getDialogItem(panel, kTrackbar)) == 40, "a scale change moves the core's trackbar");
        check(!received.empty() && received[0].first == kMessageHScroll, "and reaches the panel as a scroll message");
        check(gtk_range_get_value(GTK_RANGE(scale)) == 40.0, "the scale shows the core's position");
        // Setting the text from code emits the entry's changed signal, as typing does, though no
        // key events are involved.
        gtk_entry_set_text(GTK_ENTRY(entry), "77");
        check(getWindowText(getDialogItem(panel, kEdit)) == "77", "typing into the entry sets the core's text");
    }

    setTimer(dialog, 5, 50);
    // Only the newest message is examined, and the wait gives up after runUntil's default of 20
    // seconds.
    check(runUntil([] { return !received.empty() && received.back().first == kMessageTimer; }),
          "a core timer fires from the GTK main loop");

    check(dialogBox(nullptr, kDialogId, dialog, endsOnTimer, 0) == 42, "a modal dialog's nested loop ends with its value");
    check(isWindowEnabled(dialog), "its owner is enabled again");

    // The timeout has to be installed first, because messageBox blocks; its nested loop is what
    // runs the callback.
    g_timeout_add(100, answerMessageDialog, nullptr);
    check(messageBox(dialog, "Replace the Stack?", "Kivo", kButtonsYesNo | kIconQuestion) == kAnswerNo,
          "a real message dialog answers the button pressed");

    gtk::processPendingEvents();
    // The condition is never true, so this waits the full 300 ms, and its result is of no
    // interest.
    runUntil([] { return false; }, 300);  // let the windows map and draw

    // A drag list turns GTK's press, motion and release into its notifications,
    // on the rows GTK shows.
    GtkWidget* tree = window ? findWidget(window, GTK_TYPE_TREE_VIEW) : nullptr;
    check(tree != nullptr, "the list's tree view");
    if (tree) {
        // The list must hold at least three items by now, as the drag goes from row 0 to row 2.
        makeDragList(list);
        pointerAtRow(tree, GDK_BUTTON_PRESS, 0);
        check(getCapture() == list, "a press on a drag list begins the drag and captures the mouse");
        pointerAtRow(tree, GDK_MOTION_NOTIFY, 2);
        pointerAtRow(tree, GDK_BUTTON_RELEASE, 2);
        // The match is exact: one press, one motion and one release must give one notification
        // apiece, in that order.
        check((dragNotifications == std::vector<uint32_t>{kDragBegin, kDragging, kDragDropped}), "begin, dragging, dropped");
        check(droppedOn == 2, "dropped on the row GTK showed under the pointer");
        check(getCapture() == nullptr, "the drop releases the capture");
    }
    // The drag answered kDragCursorMove, which may have replaced the cursor, so the hand is set
    // again before it is looked for.
    setCursor(loadCursor(nullptr, kOpenHandId));
    check(window && gdk_window_get_cursor(gtk_widget_get_window(window)) != nullptr, "the hand cursor is shown");
    std::filesystem::path shot = folder / "gtk-smoke-dialog.png";
    check(gtk::screenshotPng(dialog, shot.string()), "screenshot written");
    // The existence test comes first because file_size throws for a missing file.
    check(std::filesystem::exists(shot) && std::filesystem::file_size(shot) > 1000, "screenshot has content");
    // The core's own rendering is saved beside the GTK screenshot for comparison; its result does
    // not affect the failure count.
    automation::renderWindowPng(dialog, (folder / "headless-smoke-dialog.png").string());

    destroyWindow(dialog);
    gtk::processPendingEvents();
    std::printf("%s: %d failure(s); screenshot %s\n", failures ? "FAILED" : "passed", failures, shot.c_str());
    // Any number of failures gives status 1. Returning the count itself could wrap to 0 at 256, or
    // equal kSkipped at 77.
    return failures ? 1 : 0;
}
