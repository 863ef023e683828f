// Undo and redo of the Stack while the main dialog is open: the Stack text
// and name at each settled state, from the Stack the dialog opened with.
// A state is recorded after every command of the stack window and whenever
// the preview's refresh timer fires (a panel's change has settled: a slider
// dragged without a pause is one step), and before every undo and redo.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kivo::filter {

struct StackState {
    std::string text;
    std::string name;
};

struct StackHistory {
    std::vector<StackState> states;
    size_t current = 0;
};

// The Stack the dialog opens with is the first state.
void startStackHistory();
// The Stack as it stands becomes the next state, unless it is the current
// one; the states that redo would have given are dropped.
void recordStackState();
// Back one state, or forward one; nothing at either end. The Stack, its
// name, the panels and Current Stack become those of the state, and the
// preview follows.
void undoStackEdit();
void redoStackEdit();

}  // namespace kivo::filter
