// The script language of the filter's dialog: what parses and what does not,
// and scripts driving the test filter's dialog through filterhost.
#include <gtest/gtest.h>

#include <variant>

#include "ImageFixtures.h"
#include "TestSupport.h"
#include "images/ImageFile.h"
#include "kivo/ui/MessageBox.h"
#include "kivo/ui/Messages.h"
#include "script/ScriptParser.h"

namespace kivo::filterhost::test {
using namespace kivo::hostkit;
namespace {

using script::Action;

// Checks the script parser on its own, then whole runs of filterhost driven by a script. The
// parser tests pass text to parseScript and examine the variant it returns, which holds either the
// steps or an error with a line and a message. The run tests share a fixture that puts an input
// image and the script in a scratch folder, starts filterhost with the test filter, and judges the
// run by its exit status, its error text and the output image. Tables supply the cases for both
// kinds, so a new case is usually one more row.
struct GoodLine {
    const char* text;
    Action action;
    // Panel is 0 when the line names none; a script cannot write 0 itself, since "click panel 0 5"
    // is refused.
    int32_t panel, id;
    // What these hold depends on the action: "move 40 -2" gives 40 and -2, "spin 1013 down" gives
    // -1 and 0, and a step without numbers leaves both at 0.
    int64_t number, second;
    const char* word;  // text, or the item's text
};

class GoodLineTest : public ::testing::TestWithParam<GoodLine> {};

TEST_P(GoodLineTest, Parses) {
    const GoodLine& c = GetParam();
    auto parsed = script::parseScript(std::string("# a comment\n\n") + c.text + "\n");
    // The streamed message is evaluated only when the assertion fails; on success std::get would
    // throw, because the variant then holds a Script.
    ASSERT_TRUE(std::holds_alternative<script::Script>(parsed)) << std::get<script::ScriptError>(parsed).message;
    const script::Script& steps = std::get<script::Script>(parsed);
    ASSERT_EQ(steps.size(), 1u);
    const script::Step& step = steps[0];
    EXPECT_EQ(step.action, c.action);
    EXPECT_EQ(step.line, 3);
    EXPECT_EQ(step.control.panel, c.panel);
    EXPECT_EQ(step.control.id, c.id);
    EXPECT_EQ(step.number, c.number);
    EXPECT_EQ(step.second, c.second);
    // An item given by number, as in "double-click 1073 1", has byText unset, so the comparison
    // falls to step.text, which is empty there.
    EXPECT_EQ(step.item.byText ? step.item.text : step.text, c.word);
    // The drop position has no field in GoodLine, so each drag row has to end in 3, as "drag 1073
    // "Gaussian Blur" 3" does.
    if (step.action == Action::drag) {
        EXPECT_EQ(step.to.index, 3);
    }
    // The key is likewise fixed here: a row with Action::chord must be ctrl+shift+z. The script's
    // small z is stored as a capital Z.
    if (c.action == Action::chord) {
        EXPECT_EQ(step.chord.key, uint32_t{'Z'});
        EXPECT_EQ(step.chord.modifiers, ui::kModifierControl | ui::kModifierShift);
    }
    // The step as messages quote it reads back as the same step.
    EXPECT_EQ(step.source.find('#'), std::string::npos) << step.source;
    // Parsing the source again must give the same source and text, so quotes and backslashes have
    // to survive the trip.
    auto again = script::parseScript(step.source);
    ASSERT_TRUE(std::holds_alternative<script::Script>(again)) << step.source;
    EXPECT_EQ(std::get<script::Script>(again)[0].source, step.source);
    EXPECT_EQ(std::get<script::Script>(again)[0].text, step.text);
}

// Texts are escaped twice, once for C++ and once for the script. In the replace row the script
// holds "say \"hi\" \\" between its quotes, and the parsed text is say "hi" followed by a single
// backslash.
INSTANTIATE_TEST_SUITE_P(
    Steps, GoodLineTest,
    ::testing::Values(GoodLine{"window \"Kivo.Pro 3\"", Action::window, 0, 0, 0, 0, "Kivo.Pro 3"},
                      GoodLine{"window main", Action::window, 0, 0, 0, 0, ""},
                      GoodLine{"click 1084", Action::click, 0, 1084, 0, 0, ""},
                      GoodLine{"  click panel 2 1011  # the second panel", Action::click, 2, 1011, 0, 0, ""},
                      GoodLine{"menu 40002", Action::menu, 0, 0, 40002, 0, ""},
                      GoodLine{"type 1012 \"2 5\"", Action::type, 0, 1012, 0, 0, "2 5"},
                      GoodLine{"replace panel 1 1012 \"say \\\"hi\\\" \\\\\"", Action::replace, 1, 1012, 0, 0,
                               "say \"hi\" \\"},
                      GoodLine{"trackbar 1011 -3", Action::trackbar, 0, 1011, -3, 0, ""},
                      GoodLine{"spin 1013 down", Action::spin, 0, 1013, -1, 0, ""},
                      GoodLine{"combo 1034 2", Action::combo, 0, 1034, 2, 0, ""},
                      GoodLine{"select 1072 \"Gaussian Blur\"", Action::select, 0, 1072, 0, 0, "Gaussian Blur"},
                      GoodLine{"double-click 1073 1", Action::doubleClick, 0, 1073, 0, 0, ""},
                      GoodLine{"drag 1073 \"Gaussian Blur\" 3", Action::drag, 0, 1073, 0, 0, "Gaussian Blur"},
                      GoodLine{"move 40 -2", Action::move, 0, 0, 40, -2, ""},
                      GoodLine{"resize 1600 1000", Action::resize, 0, 0, 1600, 1000, ""},
                      GoodLine{"key esc", Action::key, 0, 0, 0, 0, ""},
                      GoodLine{"key shift-tab", Action::key, 0, 0, 0, 0, ""},
                      GoodLine{"key ctrl+shift+z", Action::chord, 0, 0, 0, 0, ""},
                      GoodLine{"key-down b", Action::chordDown, 0, 0, 0, 0, ""},
                      GoodLine{"key-up b", Action::chordUp, 0, 0, 0, 0, ""},
                      GoodLine{"wait 400", Action::wait, 0, 0, 400, 0, ""},
                      GoodLine{"answer no", Action::answer, 0, 0, ui::kAnswerNo, 0, ""},
                      GoodLine{"file cancel", Action::file, 0, 0, 0, 0, "cancel"},
                      GoodLine{"expect text 1004 \"  66%\"", Action::expectText, 0, 1004, 0, 0, "  66%"},
                      GoodLine{"expect menu 40001 \"Show Tools Menu\"", Action::expectMenu, 0, 0, 40001, 0,
                               "Show Tools Menu"},
                      GoodLine{"expect list 1073", Action::expectList, 0, 1073, 0, 0, ""},
                      GoodLine{"expect box \"Kivo Memory Warning\"", Action::expectBox, 0, 0, 0, 0,
                               "Kivo Memory Warning"},
                      GoodLine{"png preview out/p.png", Action::pngPreview, 0, 0, 0, 0, "out/p.png"}));

struct BadScript {
    const char* name;
    const char* text;
    int line;
    // A fragment to be found anywhere in the message, so the rest of the wording may change
    // without breaking the case.
    const char* message;
};

class BadScriptTest : public ::testing::TestWithParam<BadScript> {};

TEST_P(BadScriptTest, NamesTheLineAndWhy) {
    auto parsed = script::parseScript(GetParam().text);
    ASSERT_TRUE(std::holds_alternative<script::ScriptError>(parsed));
    const script::ScriptError& error = std::get<script::ScriptError>(parsed);
    EXPECT_EQ(error.line, GetParam().line);
    EXPECT_NE(error.message.find(GetParam().message), std::string::npos) << error.message;
}

// In the FarPointer row 2147483647 still fits in 32 bits, so it is the coordinate range that
// refuses it and not a failed number conversion. Pointer positions may be negative down to -32767,
// while sizes start at 0.
INSTANTIATE_TEST_SUITE_P(
    Scripts, BadScriptTest,
    ::testing::Values(BadScript{"UnknownStep", "click 1\npush 2\n", 2, "unknown step \"push\""},
                      BadScript{"MissingId", "click\n", 1, "click: missing control id"},
                      BadScript{"NotANumber", "trackbar 1011 high\n", 1, "position \"high\" is not a number"},
                      BadScript{"PanelZero", "click panel 0 5\n", 1, "panel number 0 is outside"},
                      BadScript{"ExtraWord", "click 1 2\n", 1, "unexpected \"2\" at the end"},
                      BadScript{"OpenQuote", "\n\ntype 5 \"abc\n", 3, "not closed"},
                      BadScript{"BadKey", "key space\n", 1, "is none of esc, enter, tab"},
                      BadScript{"BadChord", "key ctrl+\n", 1, "nor a letter or digit after ctrl+"},
                      BadScript{"BadExpect", "expect colour 5\n", 1, "give text, caption, menu, list or box"},
                      BadScript{"NegativeWait", "wait -1\n", 1, "outside 0.."},
                      BadScript{"BadPng", "png screen a.png\n", 1, "none of window, preview"},
                      BadScript{"FarPointer", "press 0 2147483647\n", 1, "y 2147483647 is outside -32767..32767"},
                      BadScript{"NegativeSize", "resize 1600 -1\n", 1, "height -1 is outside 0..32767"},
                      BadScript{"DragWithoutTarget", "drag 1073 one\n", 1, "missing item to drop it on"}),
    [](const auto& info) { return std::string(info.param.name); });

// Scripts driving the test filter's dialog, "Test Filter".
class ScriptRunTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return folder_.path(name); }
    // The script goes to a file because filterhost takes a path, and the filter's behaviour is
    // chosen through the environment variable. Nothing is asserted here: the caller has to check
    // the status, since many tests expect a failure.
    ProcessResult runScript(const std::string& text, const std::string& actions = "invert") const {
        writeBytes(path("script.txt"), std::vector<uint8_t>(text.begin(), text.end()));
        ProcessOptions options;
        options.environment["KIVO_TEST_FILTER"] = actions;
        return runFilterhost({"run", "--plugin", kTestFilter, "--script", path("script.txt"), input_, path("out.png")},
                             options);
    }
    bool written() const { return exists(path("out.png")); }

    // Members are initialised in the order they are declared. The initialiser of input_ uses both
    // folder_ and image_, so it must stay after them.
    ScratchFolder folder_;
    Document image_ = patternDocument(20, 10, 3, ColourSpace::RGB, false);
    // The lambda is called on the spot, so in.png is on disk before the test's body starts.
    std::string input_ = [this] {
        writeImageFile(path("in.png"), image_, {});
        return path("in.png");
    }();
};

TEST_F(ScriptRunTest, StepsChangeWhatTheFilterApplies) {
    ProcessResult result = runScript(
        "window \"Test Filter\"\n"
        "expect list 102 one two three\n"
        "select 102 two\n"
        "expect text 102 two\n"
        "trackbar 101 5\n"
        "click 1\n");
    ASSERT_EQ(result.status, 0) << result.err;
    Document written = readImageFile(path("out.png"));
    // The filter inverts and then adds the trackbar's 5, wrapping at 256: a sample of 100 becomes
    // 160, and one of 2 becomes 258, stored as 2. The chosen list item does not enter the sum; the
    // script's own "expect text" step covers it.
    for (size_t i = 0; i < image_.pixels.size(); ++i)
        ASSERT_EQ(written.pixels[i], static_cast<uint8_t>(255 - image_.pixels[i] + 5)) << i;
}

TEST_F(ScriptRunTest, BoxesAreAnsweredAndExpected) {
    // With "no" in force the click on 1 leaves the dialog open, since its caption is still found
    // afterwards. Once the answer is "yes", Enter closes it and the output is written. A dialog
    // left open would end the run with status 9.
    ProcessResult result = runScript(
        "click 103\n"
        "answer no\n"
        "click 1\n"
        "expect box \"Test Filter\" Apply?\n"
        "expect caption \"Test Filter\"\n"
        "answer yes\n"
        "key enter\n");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(written());
}

TEST_F(ScriptRunTest, ThePreviewIsDrawnThroughTheDisplayService) {
    // The preview has to be saved before "click 1", because a step after the dialog has closed
    // fails the script.
    ProcessResult result = runScript("png preview " + path("preview.png") + "\nclick 1\n");
    ASSERT_EQ(result.status, 0) << result.err;
    Document preview = readImageFile(path("preview.png"));
    // The preview is compared with the input as it was, not with an inverted copy, at three
    // samples per pixel.
    for (int32_t r = 0; r < image_.height; ++r)
        for (int32_t c = 0; c < image_.width * 3; ++c)
            ASSERT_EQ(preview.row(r)[c], image_.row(r)[c]) << r << "," << c;
}

struct FailingScript {
    const char* name;
    const char* text;
    // 2 stands for a script that does not parse or has no steps, 8 for a dialog that was
    // cancelled, and 9 for a step that could not be carried out or a dialog left open.
    int status;
    const char* message;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from ScriptRunTest.
class FailingScriptTest : public ScriptRunTest, public ::testing::WithParamInterface<FailingScript> {};

TEST_P(FailingScriptTest, StopsWithItsStatusAndWritesNothing) {
    ProcessResult result = runScript(GetParam().text);
    EXPECT_EQ(result.status, GetParam().status);
    EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
    // Holds even where the filter was already told to apply: in StepsAfterTheEnd "click 1" closes
    // the dialog, and the failing second step still keeps the output from being written.
    EXPECT_FALSE(written());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailingScriptTest,
    ::testing::Values(
        FailingScript{"MissingControl", "trackbar 101 3\nclick 999\nclick 1\n", 9,
                      "script.txt:2: no control 999 in \"Test Filter\""},
        FailingScript{"MissingPanel", "click panel 1 5\n", 9, "no control 5 in panel 1"},
        FailingScript{"WrongText", "select 102 1\nexpect text 102 one\n", 9,
                      "script.txt:2: control 102 shows \"two\", not \"one\""},
        FailingScript{"NoSuchWindow", "window Elsewhere\n", 9, "no window \"Elsewhere\"; open: \"Test Filter\""},
        FailingScript{"NoBox", "expect box Warning\nclick 1\n", 9, "no box \"Warning\" was shown"},
        FailingScript{"LeftOpen", "trackbar 101 3\n", 9, "script.txt:1: the script ended with \"Test Filter\" still open"},
        FailingScript{"StepsAfterTheEnd", "click 1\nclick 2\n", 9, "script.txt:2: the dialog has closed"},
        FailingScript{"Cancelled", "key esc\n", 8, "cancelled in the dialog"},
        // Tab takes the focus from OK to Cancel, which Enter then presses.
        FailingScript{"TabThenEnter", "key tab\nkey enter\n", 8, "cancelled in the dialog"},
        FailingScript{"SyntaxError", "click 1\nclick one\n", 2, "script.txt:2: click: control id \"one\""},
        FailingScript{"WrongList", "expect list 102 one three\n", 9,
                      "control 102 lists \"one\" \"two\" \"three\" where \"one\" \"three\" was expected"},
        FailingScript{"DragAbsentItem", "drag 102 four 0\n", 9, "no item \"four\" in \"one\" \"two\" \"three\""},
        FailingScript{"Empty", "", 2, "script.txt: nothing to do: the script has no steps"}),
    [](const auto& info) { return std::string(info.param.name); });

// A filter that applies without its dialog has not applied the script.
TEST_F(ScriptRunTest, ADialogThatNeverOpensFailsTheScript) {
    // The second action makes the filter skip its dialog, so the click is never carried out, and
    // the run fails without an output.
    ProcessResult result = runScript("click 1\n", "invert,no-dialog");
    EXPECT_EQ(result.status, 9);
    EXPECT_NE(result.err.find("the filter's dialog did not open"), std::string::npos) << result.err;
    EXPECT_FALSE(written());
}

TEST_F(ScriptRunTest, AScriptThatCannotBeReadIsAnInputError) {
    // Calls runFilterhost directly because runScript would create its script file first. The
    // unreadable script gives status 3, apart from the 2 of a script that is read but does not
    // parse.
    ProcessResult result = runFilterhost(
        {"run", "--plugin", kTestFilter, "--script", path("absent.txt"), input_, path("out.png")});
    EXPECT_EQ(result.status, 3);
    EXPECT_NE(result.err.find("absent.txt: the script cannot be read"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace kivo::filterhost::test
