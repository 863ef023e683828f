// A script of the filter's dialog: the steps a user takes, one a line.
//
//   # a comment; blank lines are skipped
//   window "Custom"          the window the steps after it address, by caption
//   window main              the filter's dialog again (the modal one the script drives)
//   click 1                  a control by id, in the window addressed
//   trackbar panel 2 1011 40 a control in the second effect panel of the dialog
//
// Words are separated by blanks; a word with blanks is written in double
// quotes, with \" and \\ inside. The steps and their arguments are listed
// with the parser (readStep in ScriptParser.cpp) and in the README.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kivo/ui/Automation.h"

namespace kivo::hostkit::script {

enum class Action {
    window,       // text: caption, or empty for the driven dialog
    click,        // control
    menu,         // number: item id
    type,         // control, text (typed key by key)
    replace,      // control, text (put in at once)
    trackbar,     // control, number: position
    spin,         // control, number: +1 up, -1 down
    combo,        // control, number: item index
    select,       // control, item
    doubleClick,  // control, item
    drag,         // control, item: from, to
    press,        // number: x, second: y (each within kCoordinateLimit)
    move,
    release,
    resize,       // number: width, second: height (the window's size, each within kCoordinateLimit)
    key,          // key
    chord,        // chord: pressed and let go
    chordDown,    // chord: held
    chordUp,      // chord: let go
    wait,         // number: milliseconds
    answer,       // number: the button (kivo::ui::MessageBoxAnswer, or 0 for the default)
    file,         // text: path, or cancelled
    expectText,   // control, text
    expectCaption,  // text
    expectMenu,   // number: item id, text
    expectList,   // control, items
    expectBox,    // text: caption; items: the text, when given
    pngWindow,    // text: path
    pngPreview,   // text: path
};

// Pointer coordinates go as far as window coordinates do, either way.
inline constexpr int32_t kCoordinateLimit = 32767;

// A shortcut key of the dialog: a letter (upper case) or a digit, and the
// modifiers held with it (kivo::ui::kModifierControl, kModifierShift).
struct KeyChord {
    uint32_t key = 0;
    uint32_t modifiers = 0;
};

// A control: by id in the window addressed, or inside the panel-th effect
// panel (1 is the first) of the dialog.
struct Control {
    int32_t id = 0;
    int32_t panel = 0;  // 0: not in a panel
};

// A list item by its index, or by its text when byText.
struct Item {
    int32_t index = 0;
    std::string text;
    bool byText = false;
};

struct Step {
    Action action{};
    int line = 0;        // of the script, from 1
    std::string source;  // its words, without blanks or comment around them
    Control control;
    int64_t number = 0;
    int64_t second = 0;
    std::string text;
    Item item;
    Item to;  // where a drag drops its item
    ui::automation::Key key{};
    KeyChord chord;
    bool cancelled = false;
    std::vector<std::string> items;
};

using Script = std::vector<Step>;

// A script that cannot be read: the line (0 for the file itself) and why.
struct ScriptError {
    int line = 0;
    std::string message;
};

}  // namespace kivo::hostkit::script
