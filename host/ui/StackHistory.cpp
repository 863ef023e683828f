/*
 * Keeps a line of Stack snapshots, text with name, and an index to the one in force. Undo and redo
 * move the index and rebuild the Stack from the snapshot through showReplacedStack, so panels and
 * lists follow. Until startStackHistory has run the list is empty, and the other calls then do
 * nothing.
 */
#include "ui/StackHistory.h"

#include "state/FilterLibrary.h"
#include "stack/EffectStack.h"
#include "ui/DialogBinding.h"
#include "ui/StackWindow.h"

namespace kivo::filter {

namespace {

StackHistory& history() { return dialogBinding().history; }

StackState currentStack() { return {stackTextOf(stackEffects()), stackName()}; }

void showState(size_t index) {
    history().current = index;
    const StackState& state = history().states[index];
    showReplacedStack(
        [&] {
            FilterGlobals& globals = dialogGlobals();
            clearStack(globals);
            if (!globals.stackText) globals.stackText = new std::string;
            *globals.stackText = state.text;
            const int16_t error = restoreStack(globals, dialogRecord());
            // Set after the rebuild, so that the snapshot's name is the one that stands.
            stackName() = state.name;
            return error;
        },
        false);
}

}  // namespace

void startStackHistory() { history() = StackHistory{{currentStack()}, 0}; }

void recordStackState() {
    StackHistory& past = history();
    if (past.states.empty()) return;  // the dialog ended while opening
    StackState now = currentStack();
    const StackState& current = past.states[past.current];
    if (now.text == current.text && now.name == current.name) return;
    // With five states and current 2, a new one leaves three, is added as the fourth, and current
    // becomes 3.
    past.states.resize(past.current + 1);
    past.states.push_back(std::move(now));
    ++past.current;
}

void undoStackEdit() {
    // An edit not yet recorded becomes a state first, so redo can bring it back.
    recordStackState();
    if (history().current > 0) showState(history().current - 1);
}

void redoStackEdit() {
    recordStackState();
    if (history().current + 1 < history().states.size()) showState(history().current + 1);
}

}  // namespace kivo::filter
