#include "kivo/ui/MessageBox.h"

#include <cstdio>

namespace kivo::ui {

namespace {

constexpr unsigned kButtonsMask = 0xF;
constexpr unsigned kDefaultMask = 0xF00;

MessageBoxHandler& currentHandler() {
    static MessageBoxHandler handler = reportOnStandardError;
    return handler;
}

// The answers of a button set, left to right.
int buttonAt(unsigned style, int index) {
    static const int ok[] = {kAnswerOk};
    static const int okCancel[] = {kAnswerOk, kAnswerCancel};
    static const int yesNoCancel[] = {kAnswerYes, kAnswerNo, kAnswerCancel};
    static const int yesNo[] = {kAnswerYes, kAnswerNo};
    switch (style & kButtonsMask) {
    case kButtonsOkCancel: return index < 2 ? okCancel[index] : 0;
    case kButtonsYesNoCancel: return index < 3 ? yesNoCancel[index] : 0;
    case kButtonsYesNo: return index < 2 ? yesNo[index] : 0;
    default: return index < 1 ? ok[index] : 0;
    }
}

}  // namespace

int defaultAnswer(unsigned style) {
    int index = 0;
    if ((style & kDefaultMask) == kDefaultButton2) index = 1;
    if ((style & kDefaultMask) == kDefaultButton3) index = 2;
    int answer = buttonAt(style, index);
    return answer ? answer : buttonAt(style, 0);
}

bool offersAnswer(unsigned style, int answer) {
    for (int i = 0; i < 3; ++i)
        if (buttonAt(style, i) == answer) return true;
    return false;
}

int messageBox(WindowHandle owner, const std::string& text, const std::string& caption, unsigned style) {
    MessageBoxRequest request{owner, text, caption, style};
    MessageBoxHandler& handler = currentHandler();
    return handler ? handler(request) : defaultAnswer(style);
}

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler) {
    MessageBoxHandler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return previous;
}

int reportOnStandardError(const MessageBoxRequest& request) {
    std::fprintf(stderr, "[%s] %s\n", request.caption.c_str(), request.text.c_str());
    return defaultAnswer(request.style);
}

}  // namespace kivo::ui
