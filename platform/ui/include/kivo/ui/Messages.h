// Messages and notification codes. A window's procedure receives every
// message sent to it; the notification codes of controls travel to the
// control's parent inside the command and notify messages.
#pragma once

#include <cstdint>
#include <string>

#include "kivo/ui/Window.h"

namespace kivo::ui {

enum Message : uint32_t {
    kMessageDestroy = 0x0002,
    kMessageSize = 0x0005,     // a resizable window's size changed; lParam: makePointParam(client width, client height)
    kMessagePaint = 0x000F,
    kMessageClose = 0x0010,    // the close box; a dialog that answers 0 gets the cancel command
    kMessageNotify = 0x004E,   // wParam: control id; lParam: NotifyHeader* (a larger record)
    kMessageKeyDown = 0x0100,  // wParam: the key (kKey...); lParam: the modifiers held (kModifier...)
    kMessageKeyUp = 0x0101,
    kMessageInitDialog = 0x0110,  // wParam: 0; lParam: the creation parameter
    kMessageCommand = 0x0111,  // wParam: makeWParam(id, code); lParam: the control, or 0 for a menu
    kMessageTimer = 0x0113,    // wParam: timer id
    kMessageHScroll = 0x0114,  // wParam: makeWParam(scroll code, position); lParam: the trackbar
    kMessageMouseMove = 0x0200,  // lParam: makePointParam(client x, client y)
    kMessageLeftButtonDown = 0x0201,
    kMessageLeftButtonUp = 0x0202,
    kMessageLeftButtonDoubleClick = 0x0203,  // after the second press's kMessageLeftButtonDown
    kMessageRightButtonDown = 0x0204,
    kMessageRightButtonUp = 0x0205,
    kMessageMouseWheel = 0x020A,  // wParam: high word the signed turn, kWheelNotch a notch away from the user
    kMessageCaptureChanged = 0x0215,  // sent to the window losing the capture
};

// Keys of the key messages: a letter is its upper-case character, a digit
// its character. Modifier flags held with them.
inline constexpr uint32_t kModifierControl = 1;
inline constexpr uint32_t kModifierShift = 2;
// One notch of the mouse wheel.
inline constexpr int16_t kWheelNotch = 120;

// Ids of the standard dialog buttons; Esc, and the close box of a dialog
// that leaves kMessageClose unanswered, send a command with kIdCancel.
inline constexpr int32_t kIdOk = 1;
inline constexpr int32_t kIdCancel = 2;

// Notification codes carried in the high word of a command's wParam.
inline constexpr uint16_t kButtonClicked = 0;
inline constexpr uint16_t kComboSelectionChanged = 1;
inline constexpr uint16_t kListSelectionChanged = 1;
inline constexpr uint16_t kListDoubleClicked = 2;
inline constexpr uint16_t kEditChanged = 768;
inline constexpr uint16_t kEditAboutToShow = 1024;

// Scroll codes of a trackbar's horizontal-scroll message.
inline constexpr uint16_t kScrollLineUp = 0;
inline constexpr uint16_t kScrollLineDown = 1;
inline constexpr uint16_t kScrollThumbTrack = 5;
inline constexpr uint16_t kScrollEndTrack = 8;

// Notify message of an up-down control when an arrow is pressed. The
// receiver may change delta in place; the control then moves its own
// position by the delta unless the receiver answers non-zero.
inline constexpr int32_t kUpDownDeltaPosition = -722;
struct UpDownNotification {
    NotifyHeader header;
    int32_t position;
    int32_t delta;
};

constexpr WParam makeWParam(uint16_t low, uint16_t high) { return static_cast<WParam>(low) | (static_cast<WParam>(high) << 16); }
constexpr uint16_t lowWord(uintptr_t value) { return static_cast<uint16_t>(value & 0xFFFF); }
constexpr uint16_t highWord(uintptr_t value) { return static_cast<uint16_t>((value >> 16) & 0xFFFF); }

// Mouse positions travel as two signed 16-bit halves of lParam.
constexpr LParam makePointParam(int32_t x, int32_t y) {
    return static_cast<LParam>(static_cast<uint16_t>(x) | (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}
constexpr Point pointFromParam(LParam value) {
    return {static_cast<int16_t>(value & 0xFFFF), static_cast<int16_t>((value >> 16) & 0xFFFF)};
}

// Calls the window's procedure and answers its result; 0 for a window
// without a procedure or a stale handle.
KIVO_UI_API intptr_t sendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam);

// Registered messages: the same name always gives the same id, from
// kFirstRegisteredMessage up.
inline constexpr uint32_t kFirstRegisteredMessage = 0xC000;
KIVO_UI_API uint32_t registerMessage(const std::string& name);

}  // namespace kivo::ui
