/*
 * Answers message boxes in code and keeps a log of every request. An answer comes from the
 * automation's queue first, then from the installed handler, and failing both from the style's
 * default button. The handler in place at the start prints the box to standard error and gives
 * that default. The default answer and the check of queued answers rest on one mapping from style
 * to buttons.
 */
#include "kivo/ui/MessageBox.h"

#include <cstdio>

#include "Core.h"

namespace kivo::ui {

namespace {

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
    // Gives 0 for an index past the last button, which defaultAnswer relies on. Any set not listed
    // counts as a lone OK.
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
    if ((style & kDefaultButtonMask) == kDefaultButton2) index = 1;
    if ((style & kDefaultButtonMask) == kDefaultButton3) index = 2;
    int answer = buttonAt(style, index);
    // A default button the set lacks falls back to the first: the third button with
    // kButtonsOkCancel gives 0, hence kAnswerOk.
    return answer ? answer : buttonAt(style, 0);
}

bool offersAnswer(unsigned style, int answer) {
    for (int i = 0; i < 3; ++i)
        if (buttonAt(style, i) == answer) return true;
    return false;
}

// The box is modal to its owner's top-level window, which is disabled while
// it is up. An answer queued by the automation comes before the handler.
int messageBox(WindowHandle owner, const std::string& text, const std::string& caption, unsigned style) {
    MessageBoxRequest request{owner, text, caption, style};
    CoreState& state = core();
    state.messageBoxLog.push_back(request);
    Window* disabledOwner = disableOwnerFor(owner);
    int answer;
    if (!state.messageBoxAnswers.empty()) {
        answer = state.messageBoxAnswers.front();
        state.messageBoxAnswers.pop_front();
        // A queued answer that no button of this box gives is replaced by the default, so a caller
        // does not receive a choice it did not offer.
        if (!offersAnswer(style, answer)) answer = defaultAnswer(style);
    } else {
        // Called through a copy, so a handler may install another one while it runs.
        MessageBoxHandler handler = currentHandler();
        answer = handler ? handler(request) : defaultAnswer(style);
    }
    enableOwnerAfter(disabledOwner);
    return answer;
}

// Returns the old handler for the caller to restore. After an empty one is installed, boxes get
// their default answer and print nothing.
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
