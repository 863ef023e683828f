// The GTK view: one real widget per core window, kept in step with the core
// and turning the user's input into the automation interface's calls.
//
// Every write into a widget happens inside a Mirroring scope, and every
// signal handler returns at once while one is open: the view's own writes
// never come back as input.
#include "kivo/ui/gtk/GtkView.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "GtkInternal.h"
#include "kivo/ui/Automation.h"
#include "kivo/ui/Controls.h"
#include "kivo/ui/Dialog.h"
#include "kivo/ui/Drawing.h"
#include "kivo/ui/Menu.h"
#include "kivo/ui/Messages.h"
#include "kivo/ui/Mouse.h"
#include "kivo/ui/SystemMetrics.h"
#include "kivo/ui/Timer.h"
#include "kivo/ui/View.h"

namespace kivo::ui::gtk {

namespace {

// Adwaita's minimum sizes would override the sizes the templates ask for.
constexpr const char* kStyleSheet = R"(
* { font-family: "MS Sans Serif", sans-serif; font-size: 8pt; }
entry { min-height: 0; min-width: 0; padding: 0 2px; }
button { min-height: 0; min-width: 0; padding: 0 2px; }
button.kivo-arrow { padding: 0; border-radius: 0; }
combobox button, combobox box { min-height: 0; padding-top: 0; padding-bottom: 0; }
checkbutton, radiobutton { min-height: 0; padding: 0; }
check, radio { min-width: 11px; min-height: 11px; margin: 0 2px 0 0; }
scale { min-height: 0; padding: 0 4px; }
scale trough { min-height: 3px; }
scale slider { min-width: 9px; min-height: 13px; margin: -6px 0; }
menubar > menuitem { min-height: 0; padding: 2px 6px; }
frame > border { border-radius: 0; }
scrollbar slider { min-width: 6px; min-height: 16px; border-width: 1px; }
treeview { padding: 0; -GtkTreeView-vertical-separator: 0; -GtkTreeView-horizontal-separator: 0; }
)";

// A count and not a flag, because scopes nest: mirrorItems opens one and calls mirrorState, which
// opens another. The depth goes 1, 2, 1, 0, and input stays shut out until the outermost scope has
// ended.
int mirroringDepth = 0;
// Must be a named local, as in "Mirroring scope;": a nameless temporary would be destroyed at the
// end of its own statement and leave the writes after it unguarded.
struct Mirroring {
    Mirroring() { ++mirroringDepth; }
    ~Mirroring() { --mirroringDepth; }
};
bool mirroring() { return mirroringDepth > 0; }

// What the view holds for one core window. A top-level container has a GtkWindow as outer, then
// content, then fixed; a nested container has its fixed as outer; a control has neither content
// nor fixed. For an edit, trackbar or combo box inner and outer are the same widget, while a list
// box has its tree view as inner and the scrolled window around it as outer. None of these
// pointers holds a reference: the widgets live as long as their GTK parents, or until
// windowDestroyed destroys outer.
struct Widgets {
    GtkWidget* outer = nullptr;   // what sits in the parent's GtkFixed, or the GtkWindow
    GtkWidget* fixed = nullptr;   // a container's children go here
    GtkWidget* canvas = nullptr;  // a container's drawing area, under its children
    GtkWidget* content = nullptr; // a top-level window's box: menu bar and fixed
    // Null while the window has no menu; menuBarHeight then counts it as 0.
    GtkWidget* menuBar = nullptr;
    // A resizable window's layout between content and fixed: it asks for the
    // smallest client area, the fixed inside it for the current one.
    GtkWidget* sizer = nullptr;
    // Written by mirrorResizable and compared in onConfigure, which so tells the view's own resize
    // from the user's.
    Size requested;  // the client size last asked of the window
    // While set, mirrorGeometry and mirrorResizable still update the size requests but neither
    // move nor resize the GtkWindow, so the view does not pull against a drag in progress.
    bool followingUser = false;  // the core takes the user's move or resize
    // Where set, it also carries the "kivo-control" mark and takes the keyboard focus; otherwise
    // outer does both.
    GtkWidget* inner = nullptr;   // the entry, scale, combo or tree view itself
    // Borrowed: createControl leaves the only reference with the tree view, so this is valid as
    // long as inner is.
    GtkListStore* store = nullptr;
    std::vector<GtkWidget*> layered;  // a container's children other than group boxes, in order
};

// Every signal here is connected with the core's handle as its data, not with a pointer to the
// Widgets; a handler that needs the widgets looks them up through find.
WindowHandle handleOf(gpointer data) { return static_cast<WindowHandle>(data); }

// The core's windows are the truth and the widgets a copy of them. The core reports through the
// overrides: windowCreated builds the widgets and mirrors everything once, windowChanged then
// re-reads just the part that changed, and windowDestroyed drops the entry. Input goes the other
// way, from the signal handlers into the core, and comes back to the widgets as another change.
// The mirror functions take no values from their caller; they read the core's current state
// themselves.
class GtkWindowView : public WindowView {
public:
    void windowCreated(WindowHandle window) override;
    void windowDestroyed(WindowHandle window) override;
    void windowChanged(WindowHandle window, Change change) override;
    void canvasChanged(WindowHandle window) override;
    void cursorChanged() override;
    void captureChanged(WindowHandle capture) override;
    void timersChanged() override;
    void runModalLoop(WindowHandle dialog, const std::function<void()>& drive) override;

    // Null for a window without an entry, which callers must expect. The pointer stays good while
    // other windows come and go, until windowDestroyed erases this one.
    Widgets* find(WindowHandle window) {
        auto found = widgets_.find(window);
        return found == widgets_.end() ? nullptr : &found->second;
    }

private:
    void createContainer(WindowHandle window, Widgets& w);
    void createControl(WindowHandle window, Widgets& w);
    void place(WindowHandle window, Widgets& w);
    void buildMenu(WindowHandle window, Widgets& w);
    void mirrorText(WindowHandle window, Widgets& w);
    void mirrorState(WindowHandle window, Widgets& w);
    void mirrorItems(WindowHandle window, Widgets& w);
    void mirrorGeometry(WindowHandle window, Widgets& w);
    void mirrorResizable(WindowHandle window, Widgets& w);

    // A std::map keeps its nodes in place when others are added or erased. windowCreated and
    // onConfigure rely on that: they hold on to an entry while calling functions that may look up
    // or change others.
    std::map<WindowHandle, Widgets> widgets_;
    // Set only while a grab made by captureChanged has succeeded; null means there is nothing to
    // ungrab.
    GdkSeat* grabbedSeat_ = nullptr;
};

// One instance serves both the core, which gets it from enableGtkView, and the signal handlers. It
// is not deleted, so no destructor of it runs at exit, when GTK may already be shutting down.
GtkWindowView& view() {
    static GtkWindowView* instance = new GtkWindowView;
    return *instance;
}

// --- Input ----------------------------------------------------------------

int menuBarHeight(const Widgets& w) {
    // GTK is asked for the height because kMenuBarHeight is merely the least the bar requests: a
    // larger font or theme can make it taller. Without a menu bar the result stays 0.
    int natural = 0;
    if (w.menuBar) gtk_widget_get_preferred_height(w.menuBar, nullptr, &natural);
    return natural;
}

// The user (or the window manager) moved or resized a resizable window: the
// core follows it, unless it is where and of the size last asked for; the
// window is then left where the user put it.
gboolean onConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
    WindowHandle window = handleOf(data);
    Widgets* w = view().find(window);
    // The mirroring check alone does not catch the view's own moves and resizes: GTK carries these
    // out later, from the event loop, when no scope is open any more. The comparisons below catch
    // them.
    if (!w || mirroring()) return FALSE;
    // The event gives the size of the GtkWindow's inside, menu bar included. With a bar 22 high,
    // an event of 300 by 340 means a client area of 300 by 318.
    const Size client{event->width, event->height - menuBarHeight(*w)};
    // Both are read before the core is changed, since their difference is the core's own frame,
    // which resizeWindow needs added. If the core's window is 208 wide around a client area of
    // 200, a user's client width of 300 is passed on as 308.
    const Rect outer = getWindowRect(window), inner = getClientRect(window);
    const bool moved = event->x != outer.left || event->y != outer.top;
    const bool resized = client.width != w->requested.width || client.height != w->requested.height;
    if (!moved && !resized) return FALSE;
    w->followingUser = true;
    if (moved) setWindowPosition(window, event->x, event->y);
    if (resized)
        automation::resizeWindow(window, client.width + outer.width() - inner.width(),
                                 client.height + outer.height() - inner.height());
    w->followingUser = false;
    // FALSE lets GtkWindow's own handler run, which lays out the contents for the new size.
    return FALSE;
}

// TRUE keeps GTK from destroying the window itself. Closing is the core's decision, and the
// widgets go when it calls windowDestroyed.
gboolean onDelete(GtkWidget*, GdkEvent*, gpointer data) {
    automation::closeWindow(handleOf(data));
    return TRUE;
}

// The letter or digit of a key as the core names it (upper case), whatever
// Shift makes of it; 0 for any other key.
uint32_t shortcutKey(const GdkEventKey* event) {
    guint plain = 0;
    // The hardware key is translated again with no modifiers but with the event's layout group.
    // Shift with the 1 key therefore gives 1 and not an exclamation mark, and the user's own
    // layout still decides which letter a key means.
    gdk_keymap_translate_keyboard_state(gdk_keymap_get_for_display(gdk_display_get_default()), event->hardware_keycode,
                                        GdkModifierType(0), event->group, &plain, nullptr, nullptr, nullptr);
    const guint upper = gdk_keyval_to_upper(plain);
    // The test against 128 comes before the cast: the cast keeps just the low eight bits, so a
    // larger key value could otherwise pass for a letter or digit. The A key arrives as 97 and is
    // returned as 65.
    return upper < 128 && g_ascii_isalnum(static_cast<gchar>(upper)) ? upper : 0;
}

// A letter or digit, alone or with Ctrl and Shift, is first offered to the
// window as its shortcut; what it does not take goes on to GTK (a digit
// into the focused edit, say).
bool offerShortcut(const GdkEventKey* event, gpointer data) {
    // With Alt held nothing is offered, and the key goes on to the rest of the handler.
    if (event->state & GDK_MOD1_MASK) return false;
    const uint32_t key = shortcutKey(event);
    if (!key) return false;
    const uint32_t modifiers = (event->state & GDK_CONTROL_MASK ? kModifierControl : 0) |
                               (event->state & GDK_SHIFT_MASK ? kModifierShift : 0);
    // Both key handlers share this function, so the event's type picks the call. The result says
    // whether the core took the key; true stops GTK from seeing it.
    return event->type == GDK_KEY_PRESS ? automation::keyDown(handleOf(data), key, modifiers)
                                        : automation::keyUp(handleOf(data), key, modifiers);
}

// Only shortcuts care about the release; Esc, Enter, Tab and the arrows act on the press in onKey.
gboolean onKeyRelease(GtkWidget*, GdkEventKey* event, gpointer data) { return offerShortcut(event, data); }

// Esc, Enter and Tab belong to the core's dialog keyboard; the arrow keys
// only where they step an up-down, else GTK moves in the focused widget.
gboolean onKey(GtkWidget*, GdkEventKey* event, gpointer data) {
    // Shortcuts come before the modifier test below, as Ctrl with a letter may be one. A
    // combination the window does not take, such as Ctrl+C in an edit, then leaves by that test
    // and reaches GTK.
    if (offerShortcut(event, data)) return TRUE;
    if (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return FALSE;
    bool shifted = event->state & GDK_SHIFT_MASK;
    switch (event->keyval) {
    // Esc, Enter and Tab return TRUE whatever pressKey answers, so GTK's own default button and
    // focus chain stay out of it. The arrows below return pressKey's answer instead, which lets an
    // unused one go on to GTK.
    case GDK_KEY_Escape: automation::pressKey(handleOf(data), automation::Key::escape); return TRUE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter: automation::pressKey(handleOf(data), automation::Key::enter); return TRUE;
    case GDK_KEY_Tab:
    case GDK_KEY_KP_Tab:
        automation::pressKey(handleOf(data), shifted ? automation::Key::backTab : automation::Key::tab);
        return TRUE;
    // X keyboard layouts commonly report Shift+Tab as this key of its own, so it means backwards
    // without a look at the Shift state.
    case GDK_KEY_ISO_Left_Tab: automation::pressKey(handleOf(data), automation::Key::backTab); return TRUE;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up: return automation::pressKey(handleOf(data), automation::Key::up);
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down: return automation::pressKey(handleOf(data), automation::Key::down);
    default: return FALSE;
    }
}

// The core control a GTK widget shows: the widget or the nearest ancestor
// marked with it.
WindowHandle controlOfWidget(GtkWidget* widget) {
    // The focus can sit on a widget that GTK made inside a control, such as the button within a
    // combo box, which has no mark. Walking up finds the marked one; null means the widget belongs
    // to no control.
    for (; widget; widget = gtk_widget_get_parent(widget))
        if (gpointer handle = g_object_get_data(G_OBJECT(widget), "kivo-control")) return handleOf(handle);
    return nullptr;
}

// The user moved the focus in GTK (a click into an entry, say): the core's
// focus follows, and with it its active window.
void onSetFocus(GtkWindow*, GtkWidget* focus, gpointer) {
    // A null focus means that no widget has it any more; the core then keeps its own. The
    // mirroring test drops the echo of the view's own gtk_widget_grab_focus in windowChanged.
    if (mirroring() || !focus) return;
    if (WindowHandle control = controlOfWidget(focus)) setFocus(control);
}

gboolean onCanvasDraw(GtkWidget*, cairo_t* cr, gpointer data) {
    // The core's pixels are wrapped, not copied, so the surface must not outlive this call. The
    // stride is four bytes a pixel with no padding, and CAIRO_FORMAT_RGB24 ignores the top byte of
    // each. The const_cast is needed for cairo's signature; as a source the surface is just read.
    CanvasView canvas = windowCanvas(handleOf(data));
    if (!canvas.pixels) return FALSE;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(canvas.pixels)), CAIRO_FORMAT_RGB24, canvas.width,
        canvas.height, canvas.width * 4);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(surface);
    return FALSE;
}

// Rounds down and does not cut towards zero: a pointer at -0.4, just left of the origin, must
// become -1, which is outside, and not 0, which is inside. Such points occur while the capture
// holds the pointer.
Point eventPoint(double x, double y) { return {static_cast<int32_t>(std::floor(x)), static_cast<int32_t>(std::floor(y))}; }

// Declared here because the canvas handlers use it, while its definition needs the list helpers
// further down.
bool forwardCaptured(GdkEvent* event);

// The secondary button goes to this container without regard to the capture; the primary one is
// offered to the capture first. GDK reports the second click of a double click as a
// GDK_BUTTON_PRESS and then a GDK_2BUTTON_PRESS, so without a capture the core gets mousePress and
// then mouseDoubleClick for it.
gboolean onCanvasButton(GtkWidget*, GdkEventButton* event, gpointer data) {
    const Point point = eventPoint(event->x, event->y);
    if (event->button == GDK_BUTTON_SECONDARY) {
        if (event->type == GDK_BUTTON_PRESS) automation::mouseRightPress(handleOf(data), point);
        if (event->type == GDK_BUTTON_RELEASE) automation::mouseRightRelease(handleOf(data), point);
        return TRUE;
    }
    if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
    if (forwardCaptured(reinterpret_cast<GdkEvent*>(event))) return TRUE;
    if (event->type == GDK_BUTTON_PRESS) automation::mousePress(handleOf(data), point);
    if (event->type == GDK_2BUTTON_PRESS) automation::mouseDoubleClick(handleOf(data), point);
    if (event->type == GDK_BUTTON_RELEASE) automation::mouseRelease(handleOf(data), point);
    return TRUE;
}

// Over a container's own area, the tooltip of the hidden control that
// marks the part under the pointer.
gboolean onCanvasQueryTooltip(GtkWidget*, gint x, gint y, gboolean, GtkTooltip* tooltip, gpointer data) {
    // The canvas lies at 0, 0 of the fixed, so x and y can be compared with the children's
    // rectangles as they are. Visible children are passed over because their widgets carry
    // tooltips of their own, set in mirrorText. Where hidden ones overlap, the first in child
    // order wins.
    for (WindowHandle child : childWindows(handleOf(data))) {
        const automation::WindowState state = automation::readState(child);
        if (state.visible || state.toolTip.empty() || !state.rect.contains({x, y})) continue;
        gtk_tooltip_set_text(tooltip, state.toolTip.c_str());
        return TRUE;
    }
    return FALSE;
}

gboolean onCanvasScroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
    // The canvas asks for GDK_SCROLL_MASK without smooth scrolling, so the wheel arrives in whole
    // notches. A sideways turn gives 0 and is taken without a call to the core.
    const int16_t turn = event->direction == GDK_SCROLL_UP     ? kWheelNotch
                         : event->direction == GDK_SCROLL_DOWN ? static_cast<int16_t>(-kWheelNotch)
                                                               : 0;
    if (turn) automation::mouseWheel(handleOf(data), eventPoint(event->x, event->y), turn);
    return TRUE;
}

gboolean onCanvasMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    // While a capture is held the motion is the capture's, in its top-level window's coordinates;
    // otherwise it is this container's, in its own.
    if (!forwardCaptured(reinterpret_cast<GdkEvent*>(event)))
        automation::mouseMove(handleOf(data), eventPoint(event->x, event->y));
    return TRUE;
}

// While the core holds the capture, the view's grab sends every pointer
// event of the seat to the capture's GtkWindow, wherever the pointer is.
gboolean onWindowPointer(GtkWidget*, GdkEvent* event, gpointer) { return forwardCaptured(event); }

void onClicked(GtkButton*, gpointer data) {
    if (!mirroring()) automation::click(handleOf(data));
}

void onToggled(GtkToggleButton* button, gpointer data) {
    if (mirroring()) return;
    // GTK also toggles the radio button the group turns off: only the one
    // turned on is the user's click.
    if (GTK_IS_RADIO_BUTTON(button) && !gtk_toggle_button_get_active(button)) return;
    automation::click(handleOf(data));
    // GTK has toggled the button before this handler runs, whatever the core made of the click.
    // Mirroring the state afterwards sets the button to the core's answer: if the core left the
    // box unchecked, the tick goes away again.
    view().windowChanged(handleOf(data), Change::state);
}

void onEntryChanged(GtkEditable* editable, gpointer data) {
    if (mirroring()) return;
    automation::replaceText(handleOf(data), gtk_entry_get_text(GTK_ENTRY(editable)));
}

// A digits-only edit filters typing only; text set from code passes.
void onEntryInsert(GtkEditable* editable, const gchar* text, gint length, gint* position, gpointer data) {
    if (mirroring()) return;
    // Works out what the whole text would be after the insertion and lets the core judge that, not
    // just the typed piece.
    std::string typed = gtk_entry_get_text(GTK_ENTRY(editable));
    // GTK counts the position in characters, std::string in bytes. In a text that begins with one
    // two-byte letter, position 1 is byte 2; used directly, 1 would split the letter.
    const size_t at = g_utf8_offset_to_pointer(typed.c_str(), *position) - typed.c_str();
    // GTK passes a negative length for text that ends with a null.
    typed.insert(at, text, length < 0 ? std::strlen(text) : size_t(length));
    if (editTakesTyping(handleOf(data), typed)) return;
    // This handler runs before GtkEntry's own, so stopping the signal here means that nothing is
    // inserted, "changed" does not follow and the core's text stays as it is.
    g_signal_stop_emission_by_name(editable, "insert-text");
    gtk_widget_error_bell(GTK_WIDGET(editable));
}

gboolean onScaleChange(GtkRange*, GtkScrollType, gdouble value, gpointer data) {
    // GTK sends this signal for the user's moves, with the value before it is applied. 41.6 is
    // passed on as 42.
    if (!mirroring()) automation::moveTrackbar(handleOf(data), static_cast<int32_t>(std::lround(value)));
    // Returning TRUE keeps GTK from setting the value itself, so the slider moves by this call
    // alone, to whatever position the core now has. Without it the slider would not follow the
    // user.
    view().windowChanged(handleOf(data), Change::state);
    return TRUE;
}

void onSpinUp(GtkButton*, gpointer data) { automation::spinUpDown(handleOf(data), true); }
void onSpinDown(GtkButton*, gpointer data) { automation::spinUpDown(handleOf(data), false); }

void onComboChanged(GtkComboBox* combo, gpointer data) {
    if (mirroring()) return;
    // -1 when no row is active, which is not a pick.
    int index = gtk_combo_box_get_active(combo);
    if (index >= 0) automation::pickComboItem(handleOf(data), index);
}

void onSelectionChanged(GtkTreeSelection* selection, gpointer data) {
    if (mirroring()) return;
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    // Fails when the selection has become empty; the core is not told of that.
    if (!gtk_tree_selection_get_selected(selection, &model, &iter)) return;
    // The path is a new one and must be freed below. The model is a flat list, so the path's
    // single index is the item's index.
    GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
    automation::selectListItem(handleOf(data), gtk_tree_path_get_indices(path)[0]);
    gtk_tree_path_free(path);
}

void onRowActivated(GtkTreeView*, GtkTreePath* path, GtkTreeViewColumn*, gpointer data) {
    // The path belongs to the signal's sender here, so unlike the one in onSelectionChanged it is
    // not freed.
    automation::doubleClickListItem(handleOf(data), gtk_tree_path_get_indices(path)[0]);
}

// A drag list's mouse goes to the core, which turns it into the drag-list
// notifications; the tree view's own selection by mouse is not used. The
// point is given to the core in the core's rows: the middle of the row GTK
// shows under the pointer, or just past the end of the items, or outside
// the list where the pointer has left it.
Point listPointInCore(GtkTreeView* tree, WindowHandle list, double x, double y) {
    automation::WindowState state = automation::readState(list);
    // The core's rows start inside the border, so a bordered list has its first row at y = 1.
    int32_t border = state.style & kControlBorder ? 1 : 0;
    int widgetX = 0, widgetY = 0;
    // x and y count from the tree view's bin window, which holds the rows. Widget coordinates are
    // needed to tell whether the pointer is still over the list's visible box.
    gtk_tree_view_convert_bin_window_to_widget_coords(tree, static_cast<int>(x), static_cast<int>(y), &widgetX, &widgetY);
    bool across = widgetX >= 0 && widgetX < gtk_widget_get_allocated_width(GTK_WIDGET(tree));
    // Only inside or outside matters across the list: any point over it becomes the middle column,
    // any point beside it becomes -1.
    int32_t column = across ? state.rect.width() / 2 : -1;
    GtkTreePath* path = nullptr;
    if (across &&
        gtk_tree_view_get_path_at_pos(tree, static_cast<int>(x), static_cast<int>(y), &path, nullptr, nullptr, nullptr)) {
        int32_t index = gtk_tree_path_get_indices(path)[0];
        gtk_tree_path_free(path);
        // GTK's rows need not be as high as the core's, so the row's index is carried over and not
        // its pixels. Taking 13 for kListItemHeight as an example, row 5 of a bordered list whose
        // top row is 2 gives 1 + 3 * 13 + 6 = 46, the middle of the core's fourth visible row.
        return {column, border + (index - state.topIndex) * kListItemHeight + kListItemHeight / 2};
    }
    // Above and below the box the point is put just outside the core's rectangle, at -1 or at the
    // height plus 1, however far the pointer has gone.
    if (widgetY < 0) return {column, -1};
    if (widgetY >= gtk_widget_get_allocated_height(GTK_WIDGET(tree))) return {column, state.rect.height() + 1};
    int32_t pastItems = static_cast<int32_t>(state.items.size()) - state.topIndex;
    // Over the empty part below the last item. With the same 13, four items from the top and a
    // border give 1 + 52 + 1 = 54, which is past the last row. The cap at the height less 1 keeps
    // the point inside the list when the items fill it.
    return {column, std::min(state.rect.height() - 1, border + pastItems * kListItemHeight + 1)};
}

// A list's point in its top-level window's client coordinates, from a point
// of the tree view's rows.
Point listPointInTop(GtkTreeView* tree, WindowHandle list, double x, double y) {
    return screenToClient(topLevelOf(list), clientToScreen(list, listPointInCore(tree, list, x, y)));
}

// Where an event happened on the screen, from its own window's origin (a
// synthesised event may carry no root coordinates).
bool eventRootPoint(GdkEvent* event, double& x, double& y) {
    GdkWindow* window = gdk_event_get_window(event);
    if (!window || !gdk_event_get_coords(event, &x, &y)) return false;
    int originX = 0, originY = 0;
    gdk_window_get_origin(window, &originX, &originY);
    x += originX, y += originY;
    return true;
}

// Hands a pointer event to the core's capture, in the client coordinates of
// the capture's top-level window (a drag list's in the rows GTK shows).
// False, leaving the event to GTK, when no capture is held.
bool forwardCaptured(GdkEvent* event) {
    // The order of the steps: find the capture's top-level window, turn the event into a screen
    // point, turn that into the window's client coordinates, then make the call for the event's
    // type. Going through the screen is needed because the event may come from any widget, each
    // with its own origin.
    WindowHandle capture = getCapture();
    WindowHandle top = topLevelOf(capture);
    Widgets* shown = top ? view().find(top) : nullptr;
    if (!shown || !shown->fixed) return false;
    double rootX = 0, rootY = 0;
    // A capture is held but the event has no position: it is taken without a call, so that GTK
    // does not act on it either.
    if (!eventRootPoint(event, rootX, rootY)) return true;
    Point point;
    Widgets* captured = view().find(capture);
    int originX = 0, originY = 0;
    // The bin window exists only once the tree view is realized; before that the list is treated
    // like any other capture.
    if (windowKind(capture) == WindowKind::listBox && captured && gtk_widget_get_realized(captured->inner)) {
        GtkTreeView* tree = GTK_TREE_VIEW(captured->inner);
        gdk_window_get_origin(gtk_tree_view_get_bin_window(tree), &originX, &originY);
        point = listPointInTop(tree, capture, rootX - originX, rootY - originY);
    } else {
        int fixedX = 0, fixedY = 0;
        // The fixed's offset within the window is the menu bar's height. With the window at 100,
        // 50 on the screen and a bar 22 high, an event at 130, 92 becomes 30, 20 in the client
        // area.
        gtk_widget_translate_coordinates(shown->fixed, shown->outer, 0, 0, &fixedX, &fixedY);
        gdk_window_get_origin(gtk_widget_get_window(shown->outer), &originX, &originY);
        point = eventPoint(rootX - originX - fixedX, rootY - originY - fixedY);
    }
    guint button = 0;
    // Leaves button at 0 for a motion, which has none.
    gdk_event_get_button(event, &button);
    // Event types not named here, a plain GDK_BUTTON_PRESS among them, make no call but still
    // count as handled: the function returns true for them.
    switch (gdk_event_get_event_type(event)) {
    case GDK_MOTION_NOTIFY: automation::mouseMove(top, point); break;
    case GDK_BUTTON_RELEASE:
        if (button == GDK_BUTTON_PRIMARY) automation::mouseRelease(top, point);
        break;
    case GDK_2BUTTON_PRESS:
        if (button == GDK_BUTTON_PRIMARY) automation::mouseDoubleClick(top, point);
        break;
    default: break;
    }
    return true;
}

// A drag list's press goes to the core, which makes it a click or a drag;
// the tree view's own selection by mouse is not used.
gboolean onListMouse(GtkWidget* tree, GdkEvent* event, gpointer data) {
    WindowHandle list = handleOf(data);
    // An ordinary list box leaves its mouse to the tree view, whose selection reaches the core
    // through onSelectionChanged.
    if (!automation::readState(list).dragList) return FALSE;
    if (forwardCaptured(event)) return TRUE;
    guint button = 0;
    double x = 0, y = 0;
    // A motion has no button and so ends here: without a capture, moving over the list is left to
    // GTK.
    if (!gdk_event_get_button(event, &button) || button != GDK_BUTTON_PRIMARY || !gdk_event_get_coords(event, &x, &y))
        return FALSE;
    Point point = listPointInTop(GTK_TREE_VIEW(tree), list, x, y);
    switch (gdk_event_get_event_type(event)) {
    // The core's answer is returned, so a press that it does not take goes on to the tree view.
    case GDK_BUTTON_PRESS: return automation::mousePress(topLevelOf(list), point);
    case GDK_2BUTTON_PRESS: return automation::mouseDoubleClick(topLevelOf(list), point);
    default: return FALSE;
    }
}

void onMenuItem(GtkMenuItem* item, gpointer data) {
    // buildMenu stored the id in the item itself, so one handler serves all items.
    int32_t id = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), "kivo-id"));
    automation::chooseMenuItem(handleOf(data), id);
}

// One GLib timeout stands for the core's next due timer.
guint timerSource = 0;

gboolean onTimer(gpointer) {
    // Cleared before the timers run: if they lead to timersChanged, it must not remove the source
    // that is running now, and the id of a new source it starts must not be overwritten
    // afterwards.
    timerSource = 0;
    fireDueTimers();
    return G_SOURCE_REMOVE;
}

// --- Widgets --------------------------------------------------------------

GdkPixbuf* pixbufOfBitmap(const BitmapResource& bitmap) {
    // The source has one 0xAARRGGBB word per pixel in rows without padding; the pixbuf wants the
    // bytes red, green, blue, alpha in rows of its own stride. 0x80FF4000 becomes FF 40 00 80. The
    // caller owns the result.
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, bitmap.width, bitmap.height);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int32_t y = 0; y < bitmap.height; ++y)
        for (int32_t x = 0; x < bitmap.width; ++x) {
            uint32_t argb = bitmap.pixels[y * bitmap.width + x];
            guchar* p = pixels + y * stride + x * 4;
            p[0] = (argb >> 16) & 0xFF, p[1] = (argb >> 8) & 0xFF, p[2] = argb & 0xFF, p[3] = argb >> 24;
        }
    return pixbuf;
}

GdkPixbuf* pixbufOfCursor(const CursorResource& cursor) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, cursor.width, cursor.height);
    // A new pixbuf's memory is not cleared. Filling it with 0 makes every pixel transparent that
    // the loop passes over.
    gdk_pixbuf_fill(pixbuf, 0);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int32_t y = 0; y < cursor.height; ++y) {
        const char* row = cursor.rows[y];
        // A row may be shorter than the width: the loop stops at its terminator and the rest stays
        // transparent. '#' gives black, '-' white, anything else transparent.
        for (int32_t x = 0; x < cursor.width && row[x]; ++x) {
            if (row[x] != '#' && row[x] != '-') continue;
            guchar value = row[x] == '#' ? 0 : 255;
            guchar* p = pixels + y * stride + x * 4;
            p[0] = p[1] = p[2] = value;
            p[3] = 255;
        }
    }
    return pixbuf;
}

// An image of the cursor's own goes before its standard shape. The caller owns the result, which
// can be null where the cursor theme lacks the name.
GdkCursor* gdkCursorOf(GdkDisplay* display, CursorHandle cursor) {
    CursorInfo info = cursorInfo(cursor);
    if (info.image) {
        GdkPixbuf* pixbuf = pixbufOfCursor(*info.image);
        GdkCursor* made = gdk_cursor_new_from_pixbuf(display, pixbuf, info.hotX, info.hotY);
        g_object_unref(pixbuf);
        return made;
    }
    switch (info.shape) {
    case StandardCursor::stop: return gdk_cursor_new_from_name(display, "not-allowed");
    case StandardCursor::copy: return gdk_cursor_new_from_name(display, "copy");
    case StandardCursor::move: return gdk_cursor_new_from_name(display, "move");
    default: return gdk_cursor_new_from_name(display, "default");
    }
}

void GtkWindowView::createContainer(WindowHandle window, Widgets& w) {
    // Each container gets a fixed with a drawing area in it; a top-level one is then wrapped in a
    // window. From the outside in that is GtkWindow, content box, fixed, canvas.
    w.fixed = gtk_fixed_new();
    w.canvas = gtk_drawing_area_new();
    // A drawing area does not ask for pointer events by itself; without this the handlers below
    // would not be called.
    gtk_widget_add_events(w.canvas,
                          GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK | GDK_SCROLL_MASK);
    g_signal_connect(w.canvas, "draw", G_CALLBACK(onCanvasDraw), window);
    g_signal_connect(w.canvas, "button-press-event", G_CALLBACK(onCanvasButton), window);
    g_signal_connect(w.canvas, "button-release-event", G_CALLBACK(onCanvasButton), window);
    g_signal_connect(w.canvas, "motion-notify-event", G_CALLBACK(onCanvasMotion), window);
    g_signal_connect(w.canvas, "scroll-event", G_CALLBACK(onCanvasScroll), window);
    gtk_widget_set_has_tooltip(w.canvas, TRUE);
    g_signal_connect(w.canvas, "query-tooltip", G_CALLBACK(onCanvasQueryTooltip), window);
    // GtkFixed draws its children in the order they were put in, so the canvas has to come first
    // to lie under the controls. It is not listed in layered, and place therefore leaves it at the
    // bottom.
    gtk_fixed_put(GTK_FIXED(w.fixed), w.canvas, 0, 0);
    gtk_widget_show(w.canvas);
    gtk_widget_show(w.fixed);
    // A nested container gets no window: its fixed is handed to place like a control.
    if (topLevelOf(window) != window) {
        w.outer = w.fixed;
        return;
    }
    w.outer = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // A window that is not resizable takes the size its contents request, which is how
    // mirrorGeometry sets it. mirrorResizable turns this on for windows with a minimum size.
    gtk_window_set_resizable(GTK_WINDOW(w.outer), FALSE);
    if (windowStyle(window) & kStyleToolWindow) {
        gtk_window_set_type_hint(GTK_WINDOW(w.outer), GDK_WINDOW_TYPE_HINT_UTILITY);
        // Its own group, so that a GTK-modal box elsewhere does not block it.
        GtkWindowGroup* group = gtk_window_group_new();
        gtk_window_group_add_window(group, GTK_WINDOW(w.outer));
        g_object_unref(group);
    }
    if (!(windowStyle(window) & kStyleCaption)) gtk_window_set_decorated(GTK_WINDOW(w.outer), FALSE);
    if (GtkWindow* owner = gtkWindowOf(getOwner(window))) gtk_window_set_transient_for(GTK_WINDOW(w.outer), owner);
    w.content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(w.outer), w.content);
    // Packed at the end while buildMenu packs at the start, so a menu bar made or rebuilt later
    // still comes out above the fixed.
    gtk_box_pack_end(GTK_BOX(w.content), w.fixed, TRUE, TRUE, 0);
    gtk_widget_show(w.content);
    g_signal_connect(w.outer, "delete-event", G_CALLBACK(onDelete), window);
    g_signal_connect(w.outer, "key-press-event", G_CALLBACK(onKey), window);
    g_signal_connect(w.outer, "key-release-event", G_CALLBACK(onKeyRelease), window);
    // Connected to run after GtkWindow's own handler, when the focus has really moved.
    g_signal_connect_after(w.outer, "set-focus", G_CALLBACK(onSetFocus), window);
    // Under a grab the pointer events go to this window, so it has to ask for them. Events its
    // children leave unhandled arrive here too; without a capture forwardCaptured returns false
    // for those.
    gtk_widget_add_events(w.outer, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
    for (const char* signal : {"button-press-event", "button-release-event", "motion-notify-event"})
        g_signal_connect(w.outer, signal, G_CALLBACK(onWindowPointer), window);
}

// Half the height of a 13-unit up-down: the arrows are drawn that small.
constexpr int kArrowPixels = 6;

GtkWidget* arrowButton(const char* icon, GCallback handler, WindowHandle window) {
    GtkWidget* image = gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_MENU);
    gtk_image_set_pixel_size(GTK_IMAGE(image), kArrowPixels);
    GtkWidget* button = gtk_button_new();
    gtk_container_add(GTK_CONTAINER(button), image);
    gtk_style_context_add_class(gtk_widget_get_style_context(button), "kivo-arrow");
    // A click on an arrow must not take the focus away from the control that has it.
    gtk_widget_set_can_focus(button, FALSE);
    g_signal_connect(button, "clicked", handler, window);
    return button;
}

void GtkWindowView::createControl(WindowHandle window, Widgets& w) {
    automation::WindowState state = automation::readState(window);
    // Points into state, which has to stay alive for as long as text is used.
    const char* text = state.text.c_str();
    switch (state.kind) {
    case WindowKind::staticText: {
        w.outer = gtk_label_new(text);
        gtk_label_set_xalign(GTK_LABEL(w.outer), state.style & kControlCentred ? 0.5f : 0.0f);
        gtk_label_set_yalign(GTK_LABEL(w.outer), 0.0f);
        break;
    }
    case WindowKind::groupBox:
        // An empty text becomes null, for which GtkFrame makes no label at all and leaves its
        // border unbroken.
        w.outer = gtk_frame_new(state.text.empty() ? nullptr : text);
        gtk_frame_set_label_align(GTK_FRAME(w.outer), state.style & kControlCentred ? 0.5f : 0.03f, 0.5f);
        break;
    case WindowKind::pushButton:
        w.outer = gtk_button_new_with_label(text);
        g_signal_connect(w.outer, "clicked", G_CALLBACK(onClicked), window);
        break;
    case WindowKind::checkBox:
        w.outer = gtk_check_button_new_with_label(text);
        g_signal_connect(w.outer, "toggled", G_CALLBACK(onToggled), window);
        break;
    case WindowKind::radioButton: {
        // Radio buttons next to each other in the template share a group.
        GSList* group = nullptr;
        // Only the sibling just before is looked at. Three radio buttons in a row chain up, the
        // second joining the first and the third the second; any other control between two of them
        // starts a new group. The previous one must already have its widget, so siblings have to
        // be created in order.
        std::vector<WindowHandle> siblings = childWindows(getParent(window));
        auto at = std::find(siblings.begin(), siblings.end(), window);
        if (at != siblings.begin() && windowKind(*(at - 1)) == WindowKind::radioButton)
            if (Widgets* previous = find(*(at - 1))) group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(previous->outer));
        w.outer = gtk_radio_button_new_with_label(group, text);
        g_signal_connect(w.outer, "toggled", G_CALLBACK(onToggled), window);
        break;
    }
    case WindowKind::edit:
        w.outer = w.inner = gtk_entry_new();
        // An entry otherwise asks for room for many characters, and a size request cannot make a
        // widget smaller than its own minimum.
        gtk_entry_set_width_chars(GTK_ENTRY(w.inner), 1);
        gtk_entry_set_has_frame(GTK_ENTRY(w.inner), (state.style & (kControlBorder | kControlStaticEdge)) != 0);
        gtk_editable_set_editable(GTK_EDITABLE(w.inner), !(state.style & kControlReadOnly));
        g_signal_connect(w.inner, "insert-text", G_CALLBACK(onEntryInsert), window);
        g_signal_connect(w.inner, "changed", G_CALLBACK(onEntryChanged), window);
        break;
    case WindowKind::trackbar:
        // The range is a placeholder: windowCreated calls mirrorItems, which ends in mirrorState,
        // and that sets the real one.
        w.outer = w.inner = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 100, 1);
        gtk_scale_set_draw_value(GTK_SCALE(w.inner), FALSE);
        g_signal_connect(w.inner, "change-value", G_CALLBACK(onScaleChange), window);
        break;
    case WindowKind::upDown:
        w.outer = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        gtk_box_pack_start(GTK_BOX(w.outer), arrowButton("pan-up-symbolic", G_CALLBACK(onSpinUp), window), TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(w.outer), arrowButton("pan-down-symbolic", G_CALLBACK(onSpinDown), window), TRUE, TRUE, 0);
        break;
    case WindowKind::comboBox:
        w.outer = w.inner = gtk_combo_box_text_new();
        g_signal_connect(w.inner, "changed", G_CALLBACK(onComboChanged), window);
        break;
    case WindowKind::listBox: {
        w.store = gtk_list_store_new(1, G_TYPE_STRING);
        w.inner = gtk_tree_view_new_with_model(GTK_TREE_MODEL(w.store));
        // The tree view has taken its own reference, so the store now lives and dies with it.
        g_object_unref(w.store);
        gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(w.inner), FALSE);
        GtkCellRenderer* cell = gtk_cell_renderer_text_new();
        // Asks for the core's item height, so that about as many rows fit the box as the core
        // reckons with.
        gtk_cell_renderer_set_fixed_size(cell, -1, kListItemHeight);
        gtk_cell_renderer_set_padding(cell, 2, 0);
        gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(w.inner), -1, "", cell, "text", 0, nullptr);
        GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(w.inner));
        g_signal_connect(selection, "changed", G_CALLBACK(onSelectionChanged), window);
        g_signal_connect(w.inner, "row-activated", G_CALLBACK(onRowActivated), window);
        // These handlers run before the tree view's own, so a TRUE from onListMouse keeps it from
        // selecting.
        for (const char* signal : {"button-press-event", "motion-notify-event", "button-release-event"})
            g_signal_connect(w.inner, signal, G_CALLBACK(onListMouse), window);
        w.outer = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(w.outer), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
        gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(w.outer), GTK_SHADOW_IN);
        // A list longer than its box shows a scroll bar, not an indicator that
        // appears only while the pointer moves over it.
        gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(w.outer), FALSE);
        gtk_container_add(GTK_CONTAINER(w.outer), w.inner);
        break;
    }
    case WindowKind::picture: {
        w.outer = gtk_image_new();
        break;
    }
    // Any other kind gets an empty label, so that outer is set for every control and the code
    // after this needs no null check.
    default: w.outer = gtk_label_new(nullptr); break;
    }
    gtk_widget_show_all(w.outer);
    // The mark that controlOfWidget looks for, put on the widget that takes the focus.
    g_object_set_data(G_OBJECT(w.inner ? w.inner : w.outer), "kivo-control", window);
}

// Puts a child into its parent's fixed; group boxes stay under the rest.
void GtkWindowView::place(WindowHandle window, Widgets& w) {
    Widgets* parent = find(getParent(window));
    // Without a parent that has a fixed the widget stays unplaced; mirrorGeometry checks for this
    // before it moves one.
    if (!parent || !parent->fixed) return;
    Rect rect = automation::readState(window).rect;
    GtkFixed* fixed = GTK_FIXED(parent->fixed);
    if (windowKind(window) == WindowKind::groupBox) {
        // GtkFixed has no call to insert a child lower down. To slip the group box under the
        // others they are all taken out, the box is put in, and they go back in the same order.
        // The extra reference keeps each alive meanwhile, as removal drops the container's. An
        // earlier group box is not in layered and so stays below the new one.
        for (GtkWidget* above : parent->layered) {
            g_object_ref(above);
            gtk_container_remove(GTK_CONTAINER(fixed), above);
        }
        gtk_fixed_put(fixed, w.outer, rect.left, rect.top);
        for (GtkWidget* above : parent->layered) {
            gtk_fixed_put(fixed, above, GPOINTER_TO_INT(g_object_get_data(G_OBJECT(above), "kivo-x")),
                          GPOINTER_TO_INT(g_object_get_data(G_OBJECT(above), "kivo-y")));
            g_object_unref(above);
        }
    } else {
        gtk_fixed_put(fixed, w.outer, rect.left, rect.top);
        parent->layered.push_back(w.outer);
    }
    // GtkFixed forgets a child's position when it is removed, so it is kept on the widget for the
    // next group box; mirrorGeometry keeps it current.
    g_object_set_data(G_OBJECT(w.outer), "kivo-x", GINT_TO_POINTER(rect.left));
    g_object_set_data(G_OBJECT(w.outer), "kivo-y", GINT_TO_POINTER(rect.top));
}

void GtkWindowView::buildMenu(WindowHandle window, Widgets& w) {
    // Only top-level windows have a content box, so this returns at once for controls and nested
    // containers and windowCreated can call it for every kind.
    if (!w.content) return;
    if (w.menuBar) gtk_widget_destroy(w.menuBar);
    // Cleared before the early return below: a window whose menu was taken away must not keep a
    // pointer to the destroyed bar, which menuBarHeight would use.
    w.menuBar = nullptr;
    MenuHandle menu = getMenu(window);
    if (!menu) return;
    w.menuBar = gtk_menu_bar_new();
    for (const MenuPopupInfo& popup : menuPopups(menu)) {
        GtkWidget* top = gtk_menu_item_new_with_label(popup.text.c_str());
        GtkWidget* items = gtk_menu_new();
        for (const auto& [id, text] : popup.items) {
            GtkWidget* item = gtk_menu_item_new_with_label(text.c_str());
            g_object_set_data(G_OBJECT(item), "kivo-id", GINT_TO_POINTER(id));
            g_signal_connect(item, "activate", G_CALLBACK(onMenuItem), window);
            gtk_menu_shell_append(GTK_MENU_SHELL(items), item);
        }
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), items);
        gtk_menu_shell_append(GTK_MENU_SHELL(w.menuBar), top);
    }
    gtk_widget_set_size_request(w.menuBar, -1, kMenuBarHeight);
    gtk_box_pack_start(GTK_BOX(w.content), w.menuBar, FALSE, FALSE, 0);
    gtk_widget_show_all(w.menuBar);
}

void GtkWindowView::mirrorText(WindowHandle window, Widgets& w) {
    Mirroring scope;
    std::string text = getWindowText(window);
    switch (windowKind(window)) {
    case WindowKind::dialog:
    case WindowKind::frame:
        // A nested dialog has a fixed as its outer widget and no title to set.
        if (GTK_IS_WINDOW(w.outer)) gtk_window_set_title(GTK_WINDOW(w.outer), text.c_str());
        break;
    case WindowKind::staticText: gtk_label_set_text(GTK_LABEL(w.outer), text.c_str()); break;
    case WindowKind::groupBox: gtk_frame_set_label(GTK_FRAME(w.outer), text.empty() ? nullptr : text.c_str()); break;
    case WindowKind::pushButton:
    case WindowKind::checkBox:
    case WindowKind::radioButton: gtk_button_set_label(GTK_BUTTON(w.outer), text.c_str()); break;
    case WindowKind::edit:
        // Setting an entry's text moves its cursor to the start. When the change began with the
        // user's typing the texts are already equal, and the cursor stays where it is.
        if (text != gtk_entry_get_text(GTK_ENTRY(w.inner))) gtk_entry_set_text(GTK_ENTRY(w.inner), text.c_str());
        break;
    default: break;
    }
    // A container's tooltips are its hidden controls' (onCanvasQueryTooltip).
    if (!w.fixed) {
        const std::string tip = automation::readState(window).toolTip;
        gtk_widget_set_tooltip_text(w.outer, tip.empty() ? nullptr : tip.c_str());
    }
}

void GtkWindowView::mirrorItems(WindowHandle window, Widgets& w) {
    Mirroring scope;
    automation::WindowState state = automation::readState(window);
    if (state.kind == WindowKind::comboBox) {
        // The rows are rebuilt from nothing. Emptying the combo box emits "changed" if a row was
        // active; the open scope keeps that from reaching the core as a pick.
        gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(w.inner));
        for (const std::string& item : state.items) gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(w.inner), item.c_str());
    } else if (state.kind == WindowKind::listBox) {
        gtk_list_store_clear(w.store);
        for (const std::string& item : state.items) gtk_list_store_insert_with_values(w.store, nullptr, -1, 0, item.c_str(), -1);
    }
    // Rebuilding loses the selection and the scroll position, so the state is written again. Kinds
    // without items get only this step, which is how windowCreated gives a check box or trackbar
    // its first state.
    mirrorState(window, w);
}

void GtkWindowView::mirrorState(WindowHandle window, Widgets& w) {
    Mirroring scope;
    automation::WindowState state = automation::readState(window);
    switch (state.kind) {
    case WindowKind::checkBox:
    case WindowKind::radioButton:
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w.outer), state.check == kChecked);
        break;
    case WindowKind::trackbar:
        // The range comes before the position because GTK clamps a value into the current range:
        // with 0 to 100 still set, a position of 150 would end as 100. The maximum is held at
        // least one above the minimum, so a range of 5 to 5 is shown as 5 to 6.
        gtk_range_set_range(GTK_RANGE(w.inner), state.rangeMinimum, std::max(state.rangeMinimum + 1, state.rangeMaximum));
        gtk_range_set_value(GTK_RANGE(w.inner), state.position);
        break;
    case WindowKind::comboBox: gtk_combo_box_set_active(GTK_COMBO_BOX(w.inner), state.selection); break;
    case WindowKind::listBox: {
        GtkTreeView* tree = GTK_TREE_VIEW(w.inner);
        GtkTreeSelection* selection = gtk_tree_view_get_selection(tree);
        // Clearing first also covers a selection of -1, where nothing is selected afterwards.
        gtk_tree_selection_unselect_all(selection);
        if (state.selection >= 0) {
            GtkTreePath* path = gtk_tree_path_new_from_indices(state.selection, -1);
            gtk_tree_selection_select_path(selection, path);
            gtk_tree_path_free(path);
        }
        // The insert mark is GTK's drop line above a row; a null path takes it away.
        GtkTreePath* mark = state.insertMark >= 0 ? gtk_tree_path_new_from_indices(state.insertMark, -1) : nullptr;
        gtk_tree_view_set_drag_dest_row(tree, mark, GTK_TREE_VIEW_DROP_BEFORE);
        if (mark) gtk_tree_path_free(mark);
        // Puts the core's top row at the top of the box. An empty list has no row to scroll to.
        if (!state.items.empty() && gtk_widget_get_realized(w.inner)) {
            GtkTreePath* top = gtk_tree_path_new_from_indices(state.topIndex, -1);
            gtk_tree_view_scroll_to_cell(tree, top, nullptr, TRUE, 0, 0);
            gtk_tree_path_free(top);
        }
        break;
    }
    default: break;
    }
}

void GtkWindowView::mirrorGeometry(WindowHandle window, Widgets& w) {
    Rect client = getClientRect(window);
    automation::WindowState state = automation::readState(window);
    if (w.canvas) gtk_widget_set_size_request(w.canvas, client.width(), client.height());
    if (w.fixed) gtk_widget_set_size_request(w.fixed, client.width(), client.height());
    if (GTK_IS_WINDOW(w.outer)) {
        // The move is left out while the core follows the user, as the window is already there.
        if (!w.followingUser) gtk_window_move(GTK_WINDOW(w.outer), state.rect.left, state.rect.top);
        const Size smallest = minimumSize(window);
        // A minimum size makes the window a resizable one. Any other is resized to 1 by 1, which
        // GTK raises to what the contents request. That is the client size just set on the fixed,
        // so the window shrinks as well as grows.
        if (smallest.width > 0 || smallest.height > 0)
            mirrorResizable(window, w);
        else
            gtk_window_resize(GTK_WINDOW(w.outer), 1, 1);
        return;
    }
    int height = state.rect.height();
    if (state.kind == WindowKind::upDown) {
        // Each arrow gets half the height, rounded down: 6 each for a height of 13. The list
        // returned is the caller's to free, the widgets in it are not.
        GList* arrows = gtk_container_get_children(GTK_CONTAINER(w.outer));
        for (GList* each = arrows; each; each = each->next)
            gtk_widget_set_size_request(GTK_WIDGET(each->data), state.rect.width(), height / 2);
        g_list_free(arrows);
    }
    gtk_widget_set_size_request(w.outer, state.rect.width(), height);
    if (Widgets* parent = find(getParent(window)); parent && parent->fixed && gtk_widget_get_parent(w.outer)) {
        gtk_fixed_move(GTK_FIXED(parent->fixed), w.outer, state.rect.left, state.rect.top);
        // Saved for place, which puts the widget back here if a group box is added later.
        g_object_set_data(G_OBJECT(w.outer), "kivo-x", GINT_TO_POINTER(state.rect.left));
        g_object_set_data(G_OBJECT(w.outer), "kivo-y", GINT_TO_POINTER(state.rect.top));
    }
}

// The window asks for its smallest size and is given the core's: the fixed
// moves into a layout, which asks for no more than its own size request.
void GtkWindowView::mirrorResizable(WindowHandle window, Widgets& w) {
    // Done the first time only. The fixed moves from the content box into the layout, and the
    // reference held around the move keeps it alive between its two parents.
    if (!w.sizer) {
        w.sizer = gtk_layout_new(nullptr, nullptr);
        g_object_ref(w.fixed);
        gtk_container_remove(GTK_CONTAINER(w.content), w.fixed);
        gtk_layout_put(GTK_LAYOUT(w.sizer), w.fixed, 0, 0);
        g_object_unref(w.fixed);
        gtk_box_pack_end(GTK_BOX(w.content), w.sizer, TRUE, TRUE, 0);
        gtk_widget_show(w.sizer);
        gtk_window_set_resizable(GTK_WINDOW(w.outer), TRUE);
        g_signal_connect(w.outer, "configure-event", G_CALLBACK(onConfigure), window);
    }
    const Rect outer = getWindowRect(window), client = getClientRect(window);
    const Size smallest = minimumSize(window);
    // minimumSize counts the core's frame, the layout does not. A minimum of 208 by 127 with a
    // frame that adds 8 and 27 makes a request of 200 by 100. A minimum left at 0 would come out
    // negative, hence the floor at 0.
    gtk_widget_set_size_request(w.sizer, std::max(0, smallest.width - (outer.width() - client.width())),
                                std::max(0, smallest.height - (outer.height() - client.height())));
    gtk_layout_set_size(GTK_LAYOUT(w.sizer), client.width(), client.height());
    // Recorded also while following the user, so that onConfigure compares the next event with the
    // latest size.
    w.requested = {client.width(), client.height()};
    if (!w.followingUser) gtk_window_resize(GTK_WINDOW(w.outer), client.width(), client.height() + menuBarHeight(w));
}

void GtkWindowView::windowCreated(WindowHandle window) {
    // The entry is made first because the steps below look windows up through find, windowChanged
    // among them.
    Widgets& w = widgets_[window];
    WindowKind kind = windowKind(window);
    if (kind == WindowKind::dialog || kind == WindowKind::frame)
        createContainer(window, w);
    else
        createControl(window, w);
    if (!GTK_IS_WINDOW(w.outer)) place(window, w);
    if (const BitmapResource* bitmap = kind == WindowKind::picture ? pictureImage(window) : nullptr) {
        GdkPixbuf* pixbuf = pixbufOfBitmap(*bitmap);
        gtk_image_set_from_pixbuf(GTK_IMAGE(w.outer), pixbuf);
        g_object_unref(pixbuf);
    }
    // The menu comes before the geometry, as mirrorResizable adds the bar's height to the
    // window's. Visibility comes last, so a window appears with its contents and size already in
    // place.
    buildMenu(window, w);
    mirrorText(window, w);
    mirrorItems(window, w);
    mirrorGeometry(window, w);
    windowChanged(window, Change::enabled);
    windowChanged(window, Change::visible);
}

void GtkWindowView::windowDestroyed(WindowHandle window) {
    Widgets* w = find(window);
    if (!w) return;
    // Taken off the parent's list before the widget is destroyed; place would otherwise put a dead
    // widget back when the next group box arrives.
    if (Widgets* parent = find(getParent(window))) std::erase(parent->layered, w->outer);
    // GTK may move the focus when a widget goes; the scope keeps onSetFocus from passing that on
    // as the user's doing.
    Mirroring scope;
    if (GTK_IS_WIDGET(w->outer)) gtk_widget_destroy(w->outer);
    widgets_.erase(window);
}

void GtkWindowView::windowChanged(WindowHandle window, Change change) {
    Widgets* w = find(window);
    // Changes of a window without widgets are ignored.
    if (!w) return;
    switch (change) {
    case Change::text: mirrorText(window, *w); break;
    case Change::state: mirrorState(window, *w); break;
    case Change::items: mirrorItems(window, *w); break;
    case Change::geometry: mirrorGeometry(window, *w); break;
    case Change::menu: buildMenu(window, *w); break;
    case Change::enabled:
        // A disabled top-level window keeps its frame: only its contents stop.
        gtk_widget_set_sensitive(w->content ? w->content : w->outer, isWindowEnabled(window));
        break;
    case Change::visible: gtk_widget_set_visible(w->outer, automation::readState(window).visible); break;
    case Change::active:
        // Also when GTK still calls it active: an activation of another
        // window may be on its way.
        if (GTK_IS_WINDOW(w->outer) && automation::readState(window).visible) {
            Mirroring scope;
            gtk_window_present(GTK_WINDOW(w->outer));
        }
        break;
    case Change::raised:
        // The GdkWindow to raise exists only once the widget is realized.
        if (GTK_IS_WINDOW(w->outer) && gtk_widget_get_realized(w->outer)) gdk_window_raise(gtk_widget_get_window(w->outer));
        break;
    case Change::focus:
        // An entry selects all its text when it grabs the focus, so one that has it already is
        // left alone; else the user's next key would replace the text.
        if (GtkWidget* focus = w->inner ? w->inner : w->outer; !gtk_widget_has_focus(focus)) {
            Mirroring scope;
            gtk_widget_grab_focus(focus);
        }
        break;
    }
}

void GtkWindowView::canvasChanged(WindowHandle window) {
    // This just marks the canvas for redrawing; onCanvasDraw fetches the pixels later, from the
    // event loop, so several changes in a row can end in one painting.
    if (Widgets* w = find(window); w && w->canvas) gtk_widget_queue_draw(w->canvas);
}

void GtkWindowView::cursorChanged() {
    GdkDisplay* display = gdk_display_get_default();
    GdkCursor* cursor = gdkCursorOf(display, currentCursor());
    // The cursor is set on the top-level windows; GDK windows inside them that have none of their
    // own show their parent's.
    for (WindowHandle top : topLevelWindows())
        if (Widgets* w = find(top); w && gtk_widget_get_realized(w->outer))
            gdk_window_set_cursor(gtk_widget_get_window(w->outer), cursor);
    if (cursor) g_object_unref(cursor);
}

void GtkWindowView::captureChanged(WindowHandle capture) {
    // The old grab is given up first, also when the capture merely passes from one window to
    // another, so at most one is held.
    if (grabbedSeat_) {
        gdk_seat_ungrab(grabbedSeat_);
        grabbedSeat_ = nullptr;
    }
    Widgets* w = capture ? find(topLevelOf(capture)) : nullptr;
    // A grab needs the GdkWindow, which an unrealized widget lacks.
    if (!w || !gtk_widget_get_realized(w->outer)) return;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    // Not owner events: every pointer event goes to the capture's window,
    // also over its other widgets and outside it.
    GdkEvent* trigger = gtk_get_current_event();
    // If the grab fails, grabbedSeat_ stays null and there is nothing to undo; events that reach
    // the view's own windows still go through forwardCaptured.
    if (gdk_seat_grab(seat, gtk_widget_get_window(w->outer), GDK_SEAT_CAPABILITY_ALL_POINTING, FALSE, nullptr, trigger,
                      nullptr, nullptr) == GDK_GRAB_SUCCESS)
        grabbedSeat_ = seat;
    if (trigger) gdk_event_free(trigger);
}

void GtkWindowView::timersChanged() {
    // The old timeout is dropped each time, since the next due timer may now be sooner, later or
    // gone. A negative due time means there is none.
    if (timerSource) g_source_remove(timerSource);
    timerSource = 0;
    int64_t due = nextTimerDue();
    if (due < 0) return;
    // Both times are in milliseconds of the clock set in enableGtkView. Due at 1500 with the clock
    // at 1420 waits 80; a timer already overdue waits 0 and not a negative time, which as a guint
    // would be huge.
    int64_t delay = std::max<int64_t>(0, due - clockNow());
    timerSource = g_timeout_add(static_cast<guint>(delay), onTimer, nullptr);
}

void GtkWindowView::runModalLoop(WindowHandle dialog, const std::function<void()>& drive) {
    // The drive runs once, from an idle call of this loop.
    struct Pending {
        const std::function<void()>* drive;
        guint source;
    } pending{&drive, 0};
    if (drive)
        pending.source = g_idle_add(
            [](gpointer data) -> gboolean {
                auto* waiting = static_cast<Pending*>(data);
                // Cleared before the drive runs, so the removal after the loop does not touch a
                // source that has already finished.
                waiting->source = 0;
                (*waiting->drive)();
                return G_SOURCE_REMOVE;
            },
            &pending);
    while (!dialogEnded(dialog)) g_main_context_iteration(nullptr, TRUE);
    // If the dialog ended before the idle call came, its source must go now: it points at pending,
    // which lives on this function's stack.
    if (pending.source) g_source_remove(pending.source);
}

}  // namespace

GtkWindow* gtkWindowOf(WindowHandle window) {
    WindowHandle top = topLevelOf(window);
    Widgets* w = top ? view().find(top) : nullptr;
    return w && GTK_IS_WINDOW(w->outer) ? GTK_WINDOW(w->outer) : nullptr;
}

bool enableGtkView(int* argc, char*** argv) {
    // Fails where there is no display; nothing has been installed then. All that follows needs GTK
    // started.
    if (!gtk_init_check(argc, argv)) return false;
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, kStyleSheet, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(css);

    GdkDisplay* display = gdk_display_get_default();
    ScreenConfiguration screens;
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    // Some displays, Wayland ones among them, name no primary monitor; the first then stands in.
    // With no monitor at all, the sizes ScreenConfiguration starts with are kept.
    if (!primary) primary = gdk_display_get_monitor(display, 0);
    GdkRectangle area{0, 0, screens.primaryWidth, screens.primaryHeight};
    if (primary) gdk_monitor_get_geometry(primary, &area);
    screens.primaryWidth = area.width;
    screens.primaryHeight = area.height;
    screens.monitorCount = std::max(1, gdk_display_get_n_monitors(display));
    Rect span{0, 0, area.width, area.height};
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
        GdkRectangle geometry;
        gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &geometry);
        // Grows the span to take in each monitor. A first one of 1920 by 1080 at 0, 0 and a second
        // 1280 wide at x = -1280 give a span from -1280 to 1920.
        span = {std::min(span.left, geometry.x), std::min(span.top, geometry.y),
                std::max(span.right, geometry.x + geometry.width), std::max(span.bottom, geometry.y + geometry.height)};
    }
    screens.virtualScreen = span;
    setScreenConfiguration(screens);

    // GLib counts microseconds, the core's timers milliseconds. The monotonic clock does not jump
    // when the system time is set, so timers keep their distance.
    setClock([] { return static_cast<int64_t>(g_get_monotonic_time() / 1000); });
    setMessageBoxHandler(showMessageDialog);
    setFileChooser(chooseFile);
    setWindowView(&view());
    return true;
}

void processPendingEvents() {
    // Sends the requests still waiting in GDK's buffer to the display, then handles events without
    // blocking until none is left.
    gdk_display_flush(gdk_display_get_default());
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

bool screenshotPng(WindowHandle window, const std::string& path) {
    GtkWindow* gtkWindow = gtkWindowOf(window);
    if (!gtkWindow || !gtk_widget_get_visible(GTK_WIDGET(gtkWindow))) return false;
    // Pending layout and drawing have to be done first, as the picture is taken from what the
    // window shows at that moment.
    processPendingEvents();
    GtkWidget* widget = GTK_WIDGET(gtkWindow);
    int width = gtk_widget_get_allocated_width(widget);
    int height = gtk_widget_get_allocated_height(widget);
    // Null when the window's contents cannot be read; the caller then gets false, as it does when
    // the file cannot be written.
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gtk_widget_get_window(widget), 0, 0, width, height);
    if (!shot) return false;
    gboolean saved = gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr);
    g_object_unref(shot);
    return saved;
}

}  // namespace kivo::ui::gtk
