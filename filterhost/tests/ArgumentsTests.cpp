// The command line: what parses, and the message of what does not.
#include <gtest/gtest.h>

#include "cli/Arguments.h"
#include "kivo/ui/MessageBox.h"
#include "services/Answers.h"

namespace kivo::filterhost::test {
using namespace kivo::hostkit;
namespace {

// Puts the command word in front, so that the tests list only what follows it. std::get throws
// when the parser answers with another command, which fails the calling test.
RunCommand parseRun(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"run"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return std::get<RunCommand>(parseArguments(all));
}

// Mixes both ways of giving a value, "--rect=1,2,30,40" in one argument and "--mode hsb" in two,
// and leaves the four operands to pair up as IN OUT, IN OUT.
TEST(Arguments, RunWithEveryOption) {
    RunCommand run = parseRun({"--plugin", "F.8bf", "--mode", "hsb", "--rect=1,2,30,40", "--host-window", "77",
                               "--answer", "yes,no,default", "--png-level", "6", "--jpeg-quality=75", "--depth", "8", "--timings",
                               "a.png", "b.png", "c.jpg", "d.TIFF"});
    EXPECT_EQ(run.plugin, "F.8bf");
    EXPECT_EQ(run.mode, kModeHSB);
    // An assertion that stops the test, since the next lines dereference the optional rectangle.
    ASSERT_TRUE(run.rect);
    EXPECT_EQ(run.rect->left, 1);
    EXPECT_EQ(run.rect->top, 2);
    EXPECT_EQ(run.rect->right, 30);
    EXPECT_EQ(run.rect->bottom, 40);
    EXPECT_EQ(run.hostWindow, 77);
    // The list keeps its order, and the word default becomes kDefaultAnswer, a place holder that
    // is resolved only when a box is shown.
    EXPECT_EQ(run.answers, (std::vector<int>{ui::kAnswerYes, ui::kAnswerNo, kDefaultAnswer}));
    EXPECT_EQ(run.write.pngLevel, 6);
    EXPECT_EQ(run.write.jpegQuality, 75);
    EXPECT_TRUE(run.read.reduceToEightBits);
    EXPECT_FALSE(run.read.keepGrey);
    // Grey is kept only when the mode asks for it: the hsb run above leaves the flag off, this one
    // turns it on.
    EXPECT_TRUE(parseRun({"--plugin", "F", "--host-window", "1", "--mode", "grey", "a.png", "b.png"}).read.keepGrey);
    EXPECT_TRUE(run.timings);
    // Four operands make two pairs. The count must hold before files[1] is read; the capitals of
    // d.TIFF show that the extension is matched in any case and the name kept as typed.
    ASSERT_EQ(run.files.size(), 2u);
    EXPECT_EQ(run.files[1].second, "d.TIFF");
}

// Gives a run nothing beyond what it needs. No stack is named: --host-window alone counts as
// something to apply.
TEST(Arguments, Defaults) {
    RunCommand run = parseRun({"--plugin", "F.8bf", "--host-window", "3", "in.png", "out.png"});
    EXPECT_FALSE(run.mode);
    EXPECT_FALSE(run.rect);
    EXPECT_TRUE(run.answers.empty());
    EXPECT_FALSE(run.dialog);
    EXPECT_EQ(run.write.pngLevel, 1);
    EXPECT_FALSE(run.read.reduceToEightBits);
}

// After the bare -- even --help is a file name, so the four words left form two pairs whose inputs
// begin with dashes.
TEST(Arguments, DoubleDashEndsOptions) {
    RunCommand run = parseRun({"--plugin", "F.8bf", "--stack-text", "A;", "--", "--odd.png", "out.png", "--help", "b.png"});
    EXPECT_EQ(run.files[0].first, "--odd.png");
    EXPECT_EQ(run.files[1].first, "--help");
}

// Without --plugin, run and effects take the filter the build lays out beside the program.
TEST(Arguments, TheOtherCommands) {
    EXPECT_EQ(parseRun({"--stack-text", "A;", "a.png", "b.png"}).plugin, builtFilter());
    EXPECT_EQ(std::get<EffectsCommand>(parseArguments({"effects"})).plugin, builtFilter());
    const std::string beside = "/../plugin/KivoStack.8bf";
    // Compares only the tail, as the front of the path depends on where the program lies. Were the
    // path shorter than the tail, the unsigned difference would wrap and substr would throw.
    EXPECT_EQ(builtFilter().substr(builtFilter().size() - beside.size()), beside);
    // The effect name comes before the options here, so operands and options may be mixed.
    auto panel = std::get<PanelCommand>(parseArguments({"panel", "Gaussian Blur", "--png=p.png", "--plugin", "F"}));
    EXPECT_EQ(panel.plugin, "F");
    EXPECT_EQ(panel.effect, "Gaussian Blur");
    EXPECT_EQ(panel.png, "p.png");
    auto about = std::get<AboutCommand>(parseArguments({"about", "--plugin=F"}));
    EXPECT_EQ(about.plugin, "F");
    EXPECT_EQ(std::get<ListCommand>(parseArguments({"list", "dir"})).folder, "dir");
}

// The help of each command names every option it parses, with its value.
TEST(Arguments, HelpIsMadeFromTheDeclarations) {
    const std::string run = usage("run");
    // Each entry is searched for with a line break and two spaces before it and a space after it.
    // So "--stack FILE.stk" must open its own line in the list, and a mention inside another
    // option's description does not count.
    for (const char* option : {"--stack FILE.stk", "--stack-text TEXT", "--dialog", "--script FILE", "--host-window ID",
                               "--plugin FILE.8bf", "--keep-going", "--mode MODE", "--rect L,T,R,B", "--answer LIST",
                               "--png-level N", "--jpeg-quality N", "--depth 8", "--timings"})
        EXPECT_NE(run.find("\n  " + std::string(option) + " "), std::string::npos) << option;
    // rfind with position 0 can match only at the very start, so this checks that the help begins
    // with the usage line.
    EXPECT_EQ(run.rfind("usage: filterhost run WHAT [options] IN OUT [IN OUT ...]\n", 0), 0u) << run;
    EXPECT_NE(usage().find("       filterhost panel --plugin FILE.8bf [--png OUT] \"EFFECT NAME\"\n"), std::string::npos);
    EXPECT_NE(usage().find("       filterhost effects [--plugin FILE.8bf]\n"), std::string::npos);
    // An unknown topic gives empty text instead of throwing; the command line "help apply" is
    // refused by the parser, as the HelpOnNothing row below checks.
    EXPECT_EQ(usage("apply"), "");
}

// One row of the table: name becomes part of the test's name, and message is a piece of the
// expected error text, not the whole of it.
struct BadCommand {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;
};

class BadCommandTest : public ::testing::TestWithParam<BadCommand> {};

// Passes only if parsing throws a UsageError holding the row's message. FAIL records the failure
// and returns, so the catch is not involved; an exception of another type leaves the body and
// GoogleTest reports it.
TEST_P(BadCommandTest, IsAUsageError) {
    try {
        parseArguments(GetParam().arguments);
        FAIL() << "parsed";
    } catch (const UsageError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos) << error.what();
    }
}

// Many run rows name nothing to apply and still expect the message of their own fault, so the
// parser must report bad options and files before it reports "nothing to apply". In RectEmpty left
// equals right, 5 and 5, which breaks left < right, while RectTooLarge is in order and fails by
// its size. NoExtension has its only dot in the folder name, which must not count as an extension.
// The lambda at the end names the tests, so row names must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Commands, BadCommandTest,
    ::testing::Values(
        BadCommand{"Nothing", {}, "no command"}, BadCommand{"UnknownCommand", {"apply"}, "unknown command apply"},
        BadCommand{"NoFiles", {"run", "--plugin", "F"}, "at least one IN OUT pair"},
        BadCommand{
            "OddFiles", {"run", "--plugin", "F", "a.png", "b.png", "c.png"}, "c.png: an input without an output"},
        BadCommand{"OutputFormat", {"run", "--plugin", "F", "a.png", "b.gif"}, "b.gif: unknown output format"},
        BadCommand{"NoExtension", {"run", "--plugin", "F", "a.png", "dir.d/b"}, "unknown output format"},
        BadCommand{
            "Mode", {"run", "--plugin", "F", "--mode", "bitmap", "a.png", "b.png"}, "--mode bitmap: not an image mode"},
        BadCommand{"Depth", {"run", "--plugin", "F", "--depth", "16", "a.png", "b.png"}, "--depth 16: the only depth is 8"},
        BadCommand{"RectShort", {"run", "--plugin", "F", "--rect", "1,2,3", "a.png", "b.png"}, "--rect 1,2,3"},
        BadCommand{"RectEmpty", {"run", "--plugin", "F", "--rect", "5,0,5,9", "a.png", "b.png"}, "left < right"},
        BadCommand{"RectNegative", {"run", "--plugin", "F", "--rect", "-1,0,5,9", "a.png", "b.png"}, "--rect"},
        BadCommand{"RectTooLarge", {"run", "--plugin", "F", "--rect", "0,0,40000,9", "a.png", "b.png"}, "--rect"},
        BadCommand{
            "HostWindow", {"run", "--plugin", "F", "--host-window", "0x10", "a.png", "b.png"}, "positive decimal"},
        BadCommand{
            "HostWindowZero", {"run", "--plugin", "F", "--host-window", "0", "a.png", "b.png"}, "positive decimal"},
        BadCommand{"Answer", {"run", "--plugin", "F", "--answer", "ok,maybe", "a.png", "b.png"}, "\"maybe\""},
        BadCommand{"PngLevel", {"run", "--plugin", "F", "--png-level", "10", "a.png", "b.png"}, "0 to 9"},
        BadCommand{"JpegQuality", {"run", "--plugin", "F", "--jpeg-quality", "0", "a.png", "b.png"}, "1 to 100"},
        BadCommand{"MissingValue", {"run", "--plugin"}, "--plugin needs a value"},
        BadCommand{"FlagWithValue", {"run", "--plugin", "F", "--dialog=yes", "a.png", "b.png"}, "takes no value"},
        BadCommand{"UnknownOption", {"run", "--plugin", "F", "--fast", "a.png", "b.png"}, "unknown option --fast"},
        BadCommand{"NothingToApply", {"run", "--plugin", "F", "a.png", "b.png"}, "nothing to apply: give --stack"},
        BadCommand{"TwoStacks", {"run", "--plugin", "F", "--stack", "s.stk", "--dialog", "a.png", "b.png"},
                   "only one of --stack, --stack-text, --dialog and --script"},
        BadCommand{"UnknownOptionAsTyped", {"run", "--plugin", "F", "--fast=1", "a.png", "b.png"},
                   "unknown option --fast=1"},
        BadCommand{"AboutWithoutPlugin", {"about", "--png", "a.png"}, "about needs --plugin"},
        BadCommand{"HelpOnNothing", {"help", "apply"}, "no command apply"},
        BadCommand{"ListWithoutFolder", {"list"}, "list needs a folder"},
        BadCommand{"ListTwoFolders", {"list", "a", "b"}, "one folder"},
        BadCommand{"PanelWithoutName", {"panel", "--plugin", "F"}, "give exactly one effect name"},
        BadCommand{"PanelTwoNames", {"panel", "--plugin", "F", "A", "B"}, "give exactly one effect name"},
        BadCommand{"PanelWithoutPlugin", {"panel", "A"}, "panel needs --plugin FILE.8bf"},
        BadCommand{"EffectsOperand", {"effects", "x"}, "effects takes no x"},
        BadCommand{"EffectsUnknownOption", {"effects", "--png", "x"}, "unknown option --png"},
        BadCommand{"EffectsMissingValue", {"effects", "--plugin"}, "--plugin needs a value"}),
    [](const auto& info) { return std::string(info.param.name); });

// Three answers meet four boxes: each box takes the next answer, and once they run out the box's
// default button decides.
TEST(Answers, PolicyAnswersInOrderThenDefaults) {
    installAnswerPolicy({ui::kAnswerYes, kDefaultAnswer, ui::kAnswerYes});
    EXPECT_EQ(ui::messageBox(nullptr, "1", "Box", ui::kButtonsYesNoCancel), ui::kAnswerYes);
    // The second answer is kDefaultAnswer, so the box's own default counts: button 2 of Yes, No,
    // Cancel is No.
    EXPECT_EQ(ui::messageBox(nullptr, "2", "Box", ui::kButtonsYesNoCancel | ui::kDefaultButton2), ui::kAnswerNo);
    // A button the box lacks gives its default.
    EXPECT_EQ(ui::messageBox(nullptr, "3", "Box", ui::kButtonsOkCancel), ui::kAnswerOk);
    // No answer is left for this box, so its default, the second button, is given: Cancel.
    EXPECT_EQ(ui::messageBox(nullptr, "4", "Box", ui::kButtonsOkCancel | ui::kDefaultButton2), ui::kAnswerCancel);
    // The third answer counts as used although its box had no Yes button.
    EXPECT_EQ(unusedAnswers(), 0u);
    // The handler outlives the test, so it is replaced here; otherwise message boxes of later
    // tests in the same process would still meet the policy.
    ui::setMessageBoxHandler(ui::reportOnStandardError);
}

}  // namespace
}  // namespace kivo::filterhost::test
