// Message boxes: a caption, a text, a set of buttons and an icon; the answer
// is the button pressed.
#pragma once

#include <functional>
#include <string>

#include "kivo/ui/Window.h"

namespace kivo::ui {

// Style bits: the button set in the low nibble, the icon, the default button.
enum MessageBoxStyle : unsigned {
    kButtonsOk = 0x0,
    kButtonsOkCancel = 0x1,
    kButtonsYesNoCancel = 0x3,
    kButtonsYesNo = 0x4,
    kIconError = 0x10,
    kIconQuestion = 0x20,
    kIconWarning = 0x30,
    kIconInformation = 0x40,
    kDefaultButton2 = 0x100,
    kDefaultButton3 = 0x200,
};
inline constexpr unsigned kButtonsMask = 0xF;
inline constexpr unsigned kIconMask = 0xF0;
inline constexpr unsigned kDefaultButtonMask = 0xF00;

// Answers: the button pressed.
enum MessageBoxAnswer : int {
    kAnswerOk = 1,
    kAnswerCancel = 2,
    kAnswerYes = 6,
    kAnswerNo = 7,
};

struct MessageBoxRequest {
    WindowHandle owner;
    std::string text;
    std::string caption;
    unsigned style;
};

// The buttons a style offers, in order, and the one pressed by default.
KIVO_UI_API int defaultAnswer(unsigned style);
KIVO_UI_API bool offersAnswer(unsigned style, int answer);

// Shows a box and answers the button pressed.
KIVO_UI_API int messageBox(WindowHandle owner, const std::string& text, const std::string& caption, unsigned style);

// Who answers the boxes. The default handler writes the caption and text to
// standard error and answers the default button. The host program installs
// its own policy; tests install recorders. Returns the previous handler.
using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;
KIVO_UI_API MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);
KIVO_UI_API int reportOnStandardError(const MessageBoxRequest& request);

}  // namespace kivo::ui
