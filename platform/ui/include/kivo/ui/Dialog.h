// Dialogs from templates: modal with their own loop, modeless, and child
// dialogs (panels) created from a template of another library.
//
// A template (kivo/resources/Resources.h, DialogTemplate) gives sizes in
// dialog units; they become pixels from fixed base units, so that every
// layout is the same on every machine. An item's kind is a WindowKind value
// and its style the ControlStyle bits below.
#pragma once

#include <cstdint>

#include "kivo/resources/Resources.h"
#include "kivo/ui/Window.h"

namespace kivo::ui {

// Style bits of controls. Each applies to the kinds named.
enum ControlStyle : uint32_t {
    kControlHidden = 1u << 0,      // any: not visible when created
    kControlDisabled = 1u << 1,    // any: disabled when created
    kControlBorder = 1u << 2,      // edit, list box: a border
    kControlCentred = 1u << 3,     // static text, group box caption: centred
    kControlTextLeft = 1u << 4,    // check box, radio button, group box: text on the left
    kControlTransparent = 1u << 5, // group box: no background of its own
    kControlSunken = 1u << 6,      // static: sunken edge
    kControlBlackFrame = 1u << 7,  // static: a black frame
    kControlDefault = 1u << 8,     // push button: the default button
    kControlAuto = 1u << 9,        // check box, radio button: a click changes the check state
    kControlDigitsOnly = 1u << 10, // edit: typing accepts digits only
    kControlReadOnly = 1u << 11,   // edit: no typing
    kControlStaticEdge = 1u << 12, // edit: a thin sunken edge
    kControlAutoScroll = 1u << 13, // edit: text scrolls as it is typed
    kControlNoTicks = 1u << 14,    // trackbar: no tick marks
    kControlAutoBuddy = 1u << 15,  // up-down: attached to the control before it
    kControlArrowKeys = 1u << 16,  // up-down: the arrow keys of its buddy spin it
    kControlVerticalScroll = 1u << 17,  // combo, list box: a vertical scroll bar
    kControlSorted = 1u << 18,     // list box: items kept in order
    kControlNotify = 1u << 19,     // list box: selection and double-click notifications
    kControlMinusSign = 1u << 20,  // digits-only edit: a minus may also be typed at the start
};

// Fixed base units: a dialog unit is cx / 4 pixels across and cy / 8 down.
inline constexpr int32_t kBaseUnitX = 6;
inline constexpr int32_t kBaseUnitY = 13;
constexpr int32_t dialogUnitsToPixelsX(int32_t units) { return units * kBaseUnitX / 4; }
constexpr int32_t dialogUnitsToPixelsY(int32_t units) { return units * kBaseUnitY / 8; }
// A template rectangle (x, y, width, height in dialog units) in pixels.
KIVO_UI_API Rect dialogRectToPixels(int32_t x, int32_t y, int32_t width, int32_t height);

// The closed height of a drop-down combo in dialog units; its template
// height is that of the dropped-down list.
inline constexpr int32_t kComboClosedHeightUnits = 14;

// Creates a modal dialog from template (library, id), disables its owner,
// and runs the dialog's loop until endDialog; then destroys it, enables the
// owner again and answers the value given to endDialog. Answers -1 when the
// template is missing or the owner is a stale handle (lastError tells why).
// The procedure receives the init-dialog message with parameter.
KIVO_UI_API intptr_t dialogBox(void* library, int32_t templateId, WindowHandle owner, WindowProc procedure,
                               LParam parameter);
KIVO_UI_API intptr_t dialogBoxIndirect(const DialogTemplate& dialogTemplate, WindowHandle owner,
                                       WindowProc procedure, LParam parameter);

// The indirect forms take a template found by the caller (in another
// library's resources, say); a menu or bitmap such a template names comes
// from the main program's resources.
//
// Creates a modeless dialog: a child of parent when the template has the
// child style, else a top-level window owned by parent. Answers null when
// the template is missing (lastError tells why). Visible when its template
// says so, after the init-dialog message.
KIVO_UI_API WindowHandle createDialog(void* library, int32_t templateId, WindowHandle parent,
                                      WindowProc procedure, LParam parameter);
KIVO_UI_API WindowHandle createDialogIndirect(const DialogTemplate& dialogTemplate, WindowHandle parent,
                                              WindowProc procedure, LParam parameter);

// Ends a dialog with result: a modal dialog's loop returns it; a modeless
// dialog is hidden.
KIVO_UI_API void endDialog(WindowHandle dialog, intptr_t result);
KIVO_UI_API bool dialogEnded(WindowHandle dialog);

// The child of dialog with the control id, or null.
KIVO_UI_API WindowHandle getDialogItem(WindowHandle dialog, int32_t id);
KIVO_UI_API void setDialogItemText(WindowHandle dialog, int32_t id, const std::string& text);
// At most maxCharacters characters of the item's text.
KIVO_UI_API std::string getDialogItemText(WindowHandle dialog, int32_t id, size_t maxCharacters);

// Check states of check boxes and radio buttons.
inline constexpr int32_t kUnchecked = 0;
inline constexpr int32_t kChecked = 1;
KIVO_UI_API void checkDialogButton(WindowHandle dialog, int32_t id, int32_t state);
KIVO_UI_API int32_t isDialogButtonChecked(WindowHandle dialog, int32_t id);
// Checks radio button check and unchecks the others with ids first..last.
KIVO_UI_API void checkRadioButton(WindowHandle dialog, int32_t first, int32_t last, int32_t check);

// Why the last creation failed, and the text of such a code.
inline constexpr uint32_t kErrorNone = 0;
inline constexpr uint32_t kErrorInvalidWindow = 1400;
inline constexpr uint32_t kErrorResourceNotFound = 1814;
KIVO_UI_API uint32_t lastError();
KIVO_UI_API std::string errorMessageText(uint32_t code);

}  // namespace kivo::ui
