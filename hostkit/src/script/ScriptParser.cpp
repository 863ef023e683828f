/*
 * Reads a dialog script, one step a line, into the list of steps the host will play. Each line is
 * split into words, a cursor hands those words to the reader of the step named by the first one,
 * and that reader takes its arguments in order and fills in the fields its action uses. Any reader
 * may give up by throwing a syntax error; the parser catches it and answers with the line number
 * and the step's name, so no exception of this kind leaves the file. The first bad line ends the
 * reading and the steps before it are not returned.
 */
#include "script/ScriptParser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>
#include <limits>
#include <sstream>

#include "kivo/ui/MessageBox.h"
#include "kivo/ui/Messages.h"

namespace kivo::hostkit::script {

namespace {

// Thrown by the readers with the bare reason; parseScript puts the step's first word in front and
// adds the line.
struct SyntaxError {
    std::string message;
};

// The words of one step, taken from the front.
class Words {
public:
    explicit Words(std::vector<std::string> words) : words_(std::move(words)) {}
    bool done() const { return next_ == words_.size(); }
    // Only valid while done() is false, since it does not check; take() does the check itself.
    const std::string& peek() const { return words_[next_]; }
    // Here what names the argument for the message, as in "missing control id"; the word is
    // returned as a copy and the cursor moves on by one.
    std::string take(const char* what) {
        if (done()) throw SyntaxError{"missing " + std::string(what)};
        return words_[next_++];
    }
    // The default bounds are those of int32_t, which is what lets callers narrow the result to an
    // id without loss.
    int64_t number(const char* what, int64_t low = std::numeric_limits<int32_t>::min(),
                   int64_t high = std::numeric_limits<int32_t>::max()) {
        const std::string word = take(what);
        int64_t value = 0;
        auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        // Both tests are needed: from_chars stops at the first character it cannot use, so "12px"
        // reads as 12 with no error, and only the end pointer shows the leftover.
        if (error != std::errc() || end != word.data() + word.size())
            throw SyntaxError{std::string(what) + " \"" + word + "\" is not a number"};
        // Parsing in 64 bits first lets 3000000000 be reported as outside the range rather than as
        // no number.
        if (value < low || value > high)
            throw SyntaxError{std::string(what) + " " + word + " is outside " + std::to_string(low) + ".." +
                              std::to_string(high)};
        return value;
    }
    // The rest of the words, at least one.
    std::vector<std::string> rest(const char* what) {
        if (done()) throw SyntaxError{"missing " + std::string(what)};
        std::vector<std::string> taken(words_.begin() + static_cast<ptrdiff_t>(next_), words_.end());
        next_ = words_.size();
        return taken;
    }
    // Called once a step has all its arguments, so that "click 1 2" fails on the "2" instead of
    // ignoring it.
    void end() const {
        if (!done()) throw SyntaxError{"unexpected \"" + words_[next_] + "\" at the end"};
    }

private:
    std::vector<std::string> words_;
    size_t next_ = 0;
};

Control readControl(Words& words) {
    Control control;
    if (!words.done() && words.peek() == "panel") {
        words.take("panel");
        // Panels count from 1; the lower bound keeps 0 free to mean that the control is in no
        // panel.
        control.panel = static_cast<int32_t>(words.number("panel number", 1));
    }
    control.id = static_cast<int32_t>(words.number("control id"));
    return control;
}

// An index when the word is a number, else the item's text.
Item readItem(Words& words, const char* what = "item") {
    const std::string word = words.take(what);
    Item item;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), item.index);
    // A negative number or one with a tail, such as "-1" or "3rd", is taken as text. The index may
    // hold a partial value by then, so it counts only when byText is false. Quotes are gone at
    // this point: an item whose text is "3" can only be reached by index.
    if (error != std::errc() || end != word.data() + word.size() || item.index < 0) {
        item.byText = true;
        item.text = word;
    }
    return item;
}

struct Choice {
    const char* word;
    int value;
};

int readChoice(Words& words, const char* what, std::initializer_list<Choice> choices) {
    const std::string word = words.take(what);
    std::string names;
    for (const Choice& choice : choices) {
        if (word == choice.word) return choice.value;
        // Collects the words already passed over, so that a miss can list them all: "left" for a
        // direction is none of up, down.
        names += (names.empty() ? "" : ", ") + std::string(choice.word);
    }
    throw SyntaxError{std::string(what) + " \"" + word + "\" is none of " + names};
}

// "ctrl+shift+z": modifiers joined by "+" before one letter or digit.
KeyChord readChord(const std::string& word) {
    KeyChord chord;
    size_t at = 0;
    for (;;) {
        // Modifiers may come in either order, and repeating one changes nothing because the bits
        // are combined with or. at never passes the end of the word, as compare requires.
        if (word.compare(at, 5, "ctrl+") == 0) {
            chord.modifiers |= ui::kModifierControl;
            at += 5;
        } else if (word.compare(at, 6, "shift+") == 0) {
            chord.modifiers |= ui::kModifierShift;
            at += 6;
        } else {
            break;
        }
    }
    const std::string key = word.substr(at);
    // Exactly one character may remain: "ctrl+" leaves none and "ctrl+zz" two, and both are
    // refused. The casts to unsigned char are needed because isalnum and toupper are undefined for
    // negative values.
    if (key.size() != 1 || !std::isalnum(static_cast<unsigned char>(key[0])))
        throw SyntaxError{"key \"" + word +
                          "\" is none of esc, enter, tab, shift-tab, up, down, nor a letter or digit after ctrl+ or "
                          "shift+"};
    chord.key = static_cast<uint32_t>(std::toupper(static_cast<unsigned char>(key[0])));
    return chord;
}

void readExpect(Words& words, Step& step) {
    const std::string what = words.take("what to expect (text, caption, menu, list or box)");
    if (what == "text") {
        step.action = Action::expectText;
        step.control = readControl(words);
        step.text = words.take("text");
    } else if (what == "caption") {
        step.action = Action::expectCaption;
        step.text = words.take("caption");
    } else if (what == "menu") {
        step.action = Action::expectMenu;
        step.number = words.number("menu item id");
        step.text = words.take("text");
    } else if (what == "list") {
        step.action = Action::expectList;
        step.control = readControl(words);
        // With no items given the list stays empty and the step is still valid.
        if (!words.done()) step.items = words.rest("items");
    } else if (what == "box") {
        step.action = Action::expectBox;
        step.text = words.take("caption");
        // The box's text is optional, so it goes into items: empty means none was given, while a
        // given "" is one empty item.
        if (!words.done()) step.items = {words.take("text")};
    } else {
        throw SyntaxError{"expect " + what + ": give text, caption, menu, list or box"};
    }
}

Step readStep(Words& words) {
    Step step;
    const std::string name = words.take("step");
    if (name == "window") {
        step.action = Action::window;
        const std::string caption = words.take("caption, or main");
        // Empty text stands for the driven dialog, so main leaves it unset. A window whose caption
        // is main cannot be addressed, quoted or not, since the quotes are already removed.
        if (caption != "main") step.text = caption;
    } else if (name == "click") {
        step.action = Action::click;
        step.control = readControl(words);
    } else if (name == "menu") {
        step.action = Action::menu;
        step.number = words.number("menu item id");
    } else if (name == "type" || name == "replace") {
        step.action = name == "type" ? Action::type : Action::replace;
        step.control = readControl(words);
        step.text = words.take("text");
    } else if (name == "trackbar") {
        step.action = Action::trackbar;
        step.control = readControl(words);
        step.number = words.number("position");
    } else if (name == "spin") {
        step.action = Action::spin;
        step.control = readControl(words);
        step.number = readChoice(words, "direction", {{"up", 1}, {"down", -1}});
    } else if (name == "combo") {
        step.action = Action::combo;
        step.control = readControl(words);
        step.number = words.number("item index", 0);
    } else if (name == "select" || name == "double-click") {
        step.action = name == "select" ? Action::select : Action::doubleClick;
        step.control = readControl(words);
        step.item = readItem(words);
    } else if (name == "drag") {
        step.action = Action::drag;
        step.control = readControl(words);
        step.item = readItem(words, "item to drag");
        step.to = readItem(words, "item to drop it on");
    } else if (name == "press" || name == "move" || name == "release") {
        step.action = name == "press" ? Action::press : name == "move" ? Action::move : Action::release;
        step.number = words.number("x", -kCoordinateLimit, kCoordinateLimit);
        step.second = words.number("y", -kCoordinateLimit, kCoordinateLimit);
    } else if (name == "resize") {
        step.action = Action::resize;
        step.number = words.number("width", 0, kCoordinateLimit);
        step.second = words.number("height", 0, kCoordinateLimit);
    } else if (name == "key") {
        using ui::automation::Key;
        const Choice named[] = {{"esc", static_cast<int>(Key::escape)},  {"enter", static_cast<int>(Key::enter)},
                                {"tab", static_cast<int>(Key::tab)},     {"shift-tab", static_cast<int>(Key::backTab)},
                                {"up", static_cast<int>(Key::up)},       {"down", static_cast<int>(Key::down)}};
        const std::string word = words.take("key");
        const auto found = std::find_if(std::begin(named), std::end(named), [&](const Choice& c) { return word == c.word; });
        // The named keys are looked up first, because readChord takes only a single letter or
        // digit after the modifiers and would refuse "tab".
        if (found != std::end(named)) {
            step.action = Action::key;
            step.key = static_cast<Key>(found->value);
        } else {
            step.action = Action::chord;
            step.chord = readChord(word);
        }
    } else if (name == "key-down" || name == "key-up") {
        step.action = name == "key-down" ? Action::chordDown : Action::chordUp;
        // Only chords can be held: the named keys are not looked up here, so "key-down esc" is an
        // error.
        step.chord = readChord(words.take("key"));
    } else if (name == "wait") {
        step.action = Action::wait;
        // At most one day, 86400000 milliseconds.
        step.number = words.number("milliseconds", 0, 24 * 3600 * 1000);
    } else if (name == "answer") {
        step.action = Action::answer;
        step.number = readChoice(words, "answer", {{"ok", ui::kAnswerOk},
                                                   {"cancel", ui::kAnswerCancel},
                                                   {"yes", ui::kAnswerYes},
                                                   {"no", ui::kAnswerNo},
                                                   {"default", 0}});
    } else if (name == "file") {
        step.action = Action::file;
        step.text = words.take("path, or cancel");
        // The word cancel is kept in text as well, so cancelled has to be consulted before text is
        // used as a path.
        step.cancelled = step.text == "cancel";
    } else if (name == "expect") {
        readExpect(words, step);
    } else if (name == "png") {
        const int what = readChoice(words, "what to save", {{"window", 0}, {"preview", 1}});
        step.action = what == 0 ? Action::pngWindow : Action::pngPreview;
        step.text = words.take("path");
    } else {
        throw SyntaxError{"unknown step \"" + name + "\""};
    }
    // Reached by every kind of step, so the readers above need not look for surplus words
    // themselves.
    words.end();
    return step;
}

}  // namespace

bool splitWords(const std::string& line, std::vector<std::string>& words, std::string* error) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // The carriage return counts as a blank, so lines ending in CR LF read the same as those
        // ending in LF.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // Tested only where a word would begin: in "a#b" the sign is part of the word, and within
        // quotes it is an ordinary character.
        if (c == '#') break;
        std::string word;
        if (c == '"') {
            for (++i;; ++i) {
                if (i == line.size()) {
                    if (error) *error = "a quoted word is not closed";
                    return false;
                }
                if (line[i] == '"') break;
                // A backslash escapes only a quote or another backslash and otherwise stands for
                // itself, so "C:\dir" keeps its backslash, while one right before the closing
                // quote must be doubled.
                if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) ++i;
                word += line[i];
            }
            ++i;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
        }
        // Quoted words are added even when empty, so "" can be given as an argument.
        words.push_back(word);
    }
    return true;
}

std::string quotedWord(const std::string& word) {
    // The inverse of splitWords: splitting the result gives word back as a single word. An empty
    // word needs the quotes to be seen at all, and "#" needs them so as not to start a comment.
    if (!word.empty() && word.find_first_of(" \t\r\"\\#") == std::string::npos) return word;
    std::string quoted = "\"";
    for (char c : word) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::variant<Script, ScriptError> parseScript(const std::string& text) {
    Script script;
    std::istringstream lines(text);
    std::string line;
    // Blank and comment lines are counted too, so the numbers agree with what an editor shows.
    for (int number = 1; std::getline(lines, line); ++number) {
        std::vector<std::string> words;
        std::string error;
        if (!splitWords(line, words, &error)) return ScriptError{number, error};
        if (words.empty()) continue;
        try {
            // The reader works on its own copy; words stays whole for the source below and for the
            // message in the handler.
            Words reader(words);
            Step step = readStep(reader);
            step.line = number;
            // Rebuilt from the words, so spacing is evened out and the comment dropped: "click   1
            // # ok" becomes "click 1".
            for (const std::string& word : words) step.source += (step.source.empty() ? "" : " ") + quotedWord(word);
            script.push_back(std::move(step));
        } catch (const SyntaxError& syntax) {
            return ScriptError{number, words.front() + ": " + syntax.message};
        }
    }
    return script;
}

}  // namespace kivo::hostkit::script
