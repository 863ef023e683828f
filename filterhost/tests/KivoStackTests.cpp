// The real filter, KivoStack.8bf, run through filterhost on image files: a
// copy of the install folder per test, so that its data file is the test's own.
#include <dlfcn.h>

#include <fstream>
#include <iterator>

#include "KivoStackFixture.h"
#include "kivo/framework/Effect.h"
#include "kivo/framework/MapLayout.h"

namespace kivo::filterhost::test {
using namespace kivo::hostkit;
namespace {

Document pointOnBlack(int32_t width, int32_t height, int32_t planes, ColourSpace space) {
    Document document = makeDocument(width, height, planes, space, false);
    for (int32_t p = 0; p < planes; ++p) document.row(height / 2)[(width / 2) * planes + p] = 255;
    return document;
}

// The listing comes from the modules' descriptions alone; the README shows
// it as it is.
TEST_F(KivoStackTest, EffectsListsEveryModulesEffectsAsTheReadmeShowsThem) {
    const ProcessResult listing = runFilterhost({"effects", "--plugin", filter()});
    ASSERT_EQ(listing.status, 0) << listing.err;
    std::ifstream readme(KIVO_README);
    const std::string text((std::istreambuf_iterator<char>(readme)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("```\n" + listing.out + "```\n"), std::string::npos) << listing.out;
    for (const char* line : {"Simplifier Three  [Banded.plug]", "    settings          108,4,48,480,4800;",
                             "Radial Blur  [Radial.plug]\n    settings          none"})
        EXPECT_NE(listing.out.find(line), std::string::npos) << line;

    const ProcessResult missing = runFilterhost({"effects", "--plugin", plugin() + "/None.8bf"});
    EXPECT_EQ(missing.status, 4);
    EXPECT_NE(missing.err.find("no such filter"), std::string::npos) << missing.err;
}

// --plugin with a bare file name is the filter in the working folder, and its
// modules are beside it there.
TEST_F(KivoStackTest, ABareFilterNameFindsTheModulesBesideIt) {
    if (!hasModule("Smoothing.plug")) GTEST_SKIP() << "the module Smoothing is not built";
    ProcessOptions inPluginFolder;
    inPluginFolder.workingFolder = plugin();
    const std::string image = input("in.png", patternDocument(200, 12, 3, ColourSpace::RGB, false));
    ProcessResult result = runFilterhost({"run", "--plugin", "KivoStack.8bf", "--stack-text", "Gaussian Blur,4;", image,
                                          folder_.path("out.png")},
                                         inPluginFolder);
    EXPECT_EQ(result.status, 0) << result.err;
    ProcessResult listing = runFilterhost({"effects", "--plugin", "KivoStack.8bf"}, inPluginFolder);
    EXPECT_EQ(listing.status, 0) << listing.err;
    EXPECT_NE(listing.out.find("Gaussian Blur  [Smoothing.plug]"), std::string::npos) << listing.out;
}

// The driven dialog's screen is tall enough for the panels of every effect of
// a long Stack of the tallest panels.
TEST_F(KivoStackTest, ALongStackIsLoadedWithEveryPanelShown) {
    std::string text;
    for (int i = 0; i < 2; ++i)
        for (const char* name : {"Simplifier Three", "Simplifier HSV", "Radial Simplifier", "Highlights Colour"})
            text += name + std::string(";");
    const std::string image = input("in.png", patternDocument(200, 40, 3, ColourSpace::RGB, false));
    const std::string stackFile = folder_.path("long.stk");
    const std::string stackFileText = "8:" + text;
    writeBytes(stackFile, std::vector<uint8_t>(stackFileText.begin(), stackFileText.end()));
    for (const std::vector<std::string>& what :
         {std::vector<std::string>{"--stack-text", text}, std::vector<std::string>{"--stack", stackFile}}) {
        std::vector<std::string> arguments = what;
        arguments.insert(arguments.end(), {image, folder_.path("out.png")});
        ProcessResult result = run(arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err.find("Cannot View Entire Stack"), std::string::npos) << result.err;
    }
}

// A kind or mode letter where a byte setting goes is written as its code.
TEST_F(KivoStackTest, TypedStacksTakeLettersWhereByteSettingsGo) {
    if (!hasModule("Simplify.plug")) GTEST_SKIP() << "the module Simplify is not built";
    const std::string image = input("in.png", patternDocument(200, 40, 3, ColourSpace::RGB, false));
    ProcessResult codes = run({"--stack-text", "Simplifier One,108,111,109,300,0;", image, folder_.path("codes.png")});
    ASSERT_EQ(codes.status, 0) << codes.err;
    ProcessResult letters = run({"--stack-text", "Simplifier One,l,o,m,300,0;", image, folder_.path("letters.png")});
    ASSERT_EQ(letters.status, 0) << letters.err;
    EXPECT_EQ(readBytes(folder_.path("letters.png")), readBytes(folder_.path("codes.png")));
    EXPECT_NE(readText(dataFile()).find("Simplifier One,108,111,109,300,0;"), std::string::npos) << readText(dataFile());
    // A letter the setting does not take, or a letter where a number goes, is named.
    for (const char* text : {"Simplifier One,l,x,m,300,0;", "Simplifier One,l,o,m,m,0;"}) {
        ProcessResult bad = run({"--stack-text", text, image, folder_.path("bad.png")});
        EXPECT_EQ(bad.status, 2) << text;
        EXPECT_NE(bad.err.find("is not a number"), std::string::npos) << bad.err;
    }
    EXPECT_FALSE(exists(folder_.path("bad.png")));
}

TEST_F(KivoStackTest, AFreshHostHasNothingToRepeatAndAppliesTheEmptyStack) {
    Document document = patternDocument(200, 12, 3, ColourSpace::RGB, false);
    const std::string in = input("in.png", document);
    ProcessResult repeat = run({"--host-window", "11", in, folder_.path("out.png")});
    EXPECT_EQ(repeat.status, 2) << repeat.err;
    EXPECT_NE(repeat.err.find("--host-window 11: nothing to repeat"), std::string::npos) << repeat.err;
    EXPECT_FALSE(exists(folder_.path("out.png")));
    EXPECT_FALSE(exists(dataFile()));

    ProcessResult result = run({"--host-window", "11", "--stack-text", "", in, folder_.path("out.png")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("[Kivo: error] cannot open dat file"), std::string::npos) << result.err;
    EXPECT_EQ(readImageFile(folder_.path("out.png")).pixels, document.pixels);
    EXPECT_EQ(readText(dataFile()), "11:0:1:0:Custom:");

    ProcessResult again = run({"--host-window", "11", "--stack-text", "", in, folder_.path("again.png")});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err.find("cannot open dat file"), std::string::npos) << again.err;
}

struct Refused {
    const char* name;
    int32_t width;
    int32_t planes;
    ColourSpace space;
    const char* result;
    const char* shown;
    std::vector<std::string> options;
};

class RefusedImageTest : public KivoStackTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedImageTest, GivesTheFiltersResultAndNoOutput) {
    const Refused& c = GetParam();
    std::vector<std::string> arguments = c.options;
    // Cases without a Stack option repeat the one applied under the window.
    seedStack("1", "Gaussian Blur,4;");
    arguments.insert(arguments.begin(), {"--host-window", "1"});
    arguments.push_back(input("in.png", patternDocument(c.width, 8, c.planes, c.space, false)));
    arguments.push_back(folder_.path("out.png"));
    ProcessResult result = run(arguments);
    EXPECT_EQ(result.status, 6);
    EXPECT_NE(result.err.find(c.result), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(c.shown), std::string::npos) << result.err;
    EXPECT_FALSE(exists(folder_.path("out.png")));
}

INSTANTIATE_TEST_SUITE_P(
    Images, RefusedImageTest,
    ::testing::Values(Refused{"GreyScale", 300, 1, ColourSpace::Grey, "-30101 unsupported image mode", "", {"--mode", "grey"}},
                      Refused{"HundredSixtyColumns", 160, 3, ColourSpace::RGB, "the filter refused the image", kTooSmall, {}},
                      // Refused before its dialog opens: no cancel in the dialog.
                      Refused{"HundredSixtyColumnsForAStack", 160, 3, ColourSpace::RGB, "the filter refused the image", kTooSmall,
                              {"--stack-text", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

// An editor's user converts a grey image to RGB before running the filter;
// the host does it for them.
TEST_F(KivoStackTest, AGreyFileWithAlphaIsFilteredAsRgb) {
    Document grey = patternDocument(200, 4, 2, ColourSpace::Grey, true);
    ProcessResult result = run({"--stack-text", "", input("in.png", grey), folder_.path("out.png")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readImageFile(folder_.path("out.png")).pixels, greyAsRgb(grey).pixels);
}

TEST_F(KivoStackTest, HundredSixtyOneColumnsAreAccepted) {
    ProcessResult result =
        run({"--stack-text", "", input("in.png", patternDocument(161, 4, 3, ColourSpace::RGB, false)), folder_.path("out.png")});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err.find("too small"), std::string::npos);
}

TEST_F(KivoStackTest, GaussianBlurOfOnePoint) {
    if (!hasModule("Smoothing.plug")) GTEST_SKIP() << "the module Smoothing is not built";
    seedStack("21", "Gaussian Blur,4;");
    ProcessResult result = run(
        {"--host-window", "21", input("in.png", pointOnBlack(201, 21, 3, ColourSpace::RGB)), folder_.path("out.png")});
    ASSERT_EQ(result.status, 0) << result.err;
    Document blurred = readImageFile(folder_.path("out.png"));
    auto at = [&](int r, int c) { return blurred.row(10 + r)[(100 + c) * 3]; };
    EXPECT_EQ(at(0, 0), 176);
    EXPECT_EQ(at(0, 1), 18);
    EXPECT_EQ(at(-1, 0), 18);
    EXPECT_EQ(at(1, -1), 2);
}

TEST_F(KivoStackTest, AnotherHostWindowHasNothingToRepeatAndLeavesTheDataFile) {
    seedStack("21", "Gaussian Blur,4;");
    const std::string seeded = readText(dataFile());
    for (const char* window : {"22", "210"}) {
        ProcessResult other = run({"--host-window", window, input("in.png", pointOnBlack(201, 21, 3, ColourSpace::RGB)),
                                   folder_.path("out.png")});
        EXPECT_EQ(other.status, 2) << other.err;
        EXPECT_NE(other.err.find("nothing to repeat"), std::string::npos) << other.err;
        EXPECT_FALSE(exists(folder_.path("out.png")));
        EXPECT_EQ(readText(dataFile()), seeded);
    }
}

TEST_F(KivoStackTest, AMultichannelDocumentIsRefusedByTheBlur) {
    if (!hasModule("Smoothing.plug")) GTEST_SKIP() << "the module Smoothing is not built";
    seedStack("21", "Gaussian Blur,4;");
    ProcessResult result = run({"--host-window", "21", "--mode", "multichannel",
                                input("in.png", pointOnBlack(201, 21, 3, ColourSpace::RGB)), folder_.path("out.png")});
    EXPECT_EQ(result.status, 6);
    EXPECT_NE(result.err.find("-30101 unsupported image mode"), std::string::npos) << result.err;
    EXPECT_FALSE(exists(folder_.path("out.png")));
}

// Applies an effect to the document as the filter does, but straight from its
// module: created by its factory, given its settings text, one process call
// on a map of the document's pixels. False when the module or the effect is
// missing or the effect answers an error.
bool applyFromModule(const std::string& modulePath, const std::string& name, const std::string& settings,
                     Document& document) {
    void* library = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    bool applied = false;
    if (auto addPlugins = reinterpret_cast<AddPluginsProc>(dlsym(library, kAddPluginsExport))) {
        const PluginList* list = nullptr;
        addPlugins(&list);
        for (const PluginEntry& entry : *list)
            if (entry.name == name) {
                Effect* effect = entry.factory(document.width, document.height, 0);
                effect->setSettings(settings);
                effect->loadSettings();
                PixelMap map = pixelMapOver(document.pixels.data(),
                                            MapLayout{.rows = document.height, .columns = document.width,
                                                      .imageMode = document.imageMode, .pixelStride = document.planes,
                                                      .rowStride = static_cast<int32_t>(document.rowBytes())});
                FilterRecord record{};
                applied = effect->process(&record, &map, &map, false, nullptr, 0) == 0;
                effect->destroy(1);
                break;  // a module kept loaded appends its entries again
            }
    }
    dlclose(library);
    return applied;
}

// The spreads and the unsharp mask on the bundled photograph, each alone and
// together in one Stack: what comes through the whole chain (the Stack from
// the data file, the image pass, the host's buffer services, the image files)
// is what the effects make of the same pixels straight from their modules.
TEST_F(KivoStackTest, SpreadsAndUnsharpMaskOnThePhotographGiveTheirModulesBytes) {
    struct Step {
        const char* module;
        const char* effect;
        const char* settings;
    };
    const std::vector<std::vector<Step>> stacks = {
        {{"Spreader.plug", "Spread White", "100;"}},
        {{"Spreader.plug", "Spread Black", "100;"}},
        {{"Crispen.plug", "Unsharp Mask", "3,10,4;"}},
        {{"Spreader.plug", "Spread White", "8;"},
         {"Crispen.plug", "Unsharp Mask", "10,2,1;"},
         {"Spreader.plug", "Spread Black", "250;"}},
    };
    const Document photo = readImageFile(kSamplePhoto);
    for (const auto& stack : stacks) {
        std::string text, label;
        Document expected = photo;
        bool built = true;
        for (const Step& step : stack) {
            text += std::string(step.effect) + "," + step.settings;
            label += text + " ";
            built = built && hasModule(step.module) &&
                    applyFromModule(plugin() + "/KivoPlgs/" + step.module, step.effect, step.settings, expected);
        }
        if (!built) GTEST_SKIP() << "the modules Spreader and Crispen are not built";
        seedStack("31", text);
        ProcessResult result = run({"--host-window", "31", kSamplePhoto, folder_.path("out.png")});
        ASSERT_EQ(result.status, 0) << result.err;
        const Document filtered = readImageFile(folder_.path("out.png"));
        EXPECT_NE(filtered.pixels, photo.pixels) << text;
        EXPECT_TRUE(filtered.pixels == expected.pixels) << text;
    }
}

// A Stack the modules cannot make is refused before the first run, with
// its status, no output and the data file as it was.
TEST_F(KivoStackTest, BadStacksAreRefusedBeforeAnyRun) {
    if (!hasModule("Smoothing.plug")) GTEST_SKIP() << "the module Smoothing is not built";
    seedStack("5", "Gaussian Blur,4;");
    const std::vector<uint8_t> dataBefore = readBytes(dataFile());
    writeBytes(folder_.path("corrupt.stk"), {'G', 'a', 'u', 's', 's'});
    writeBytes(folder_.path("typo.stk"), {'1', ':', 'G', 'a', 'u', 's', 'i', 'a', 'n', ' ', 'B', 'l', 'u', 'r', ',',
                                          '4', ';'});
    const std::string withNul("2:Gaussian Blur,4;\0Gaussian Blur,2;", 35);
    writeBytes(folder_.path("nul.stk"), std::vector<uint8_t>(withNul.begin(), withNul.end()));
    const std::string image = input("in.png", patternDocument(200, 8, 3, ColourSpace::RGB, false));
    const struct {
        std::vector<std::string> what;
        int status;
        std::string message;
    } cases[] = {
        {{"--stack-text", "Gausian Blur,4;"}, 2, "unknown effect \"Gausian Blur\" (did you mean \"Gaussian Blur\"?)"},
        {{"--stack-text", "Gaussian Blur,four;"}, 2, "Gaussian Blur: setting 1 \"four\" is not a number"},
        {{"--stack", folder_.path("typo.stk")}, 2, "typo.stk: unknown effect \"Gausian Blur\""},
        // The filter would read "\nGaussian Blur" as a name it does not know and drop it.
        {{"--stack-text", "Gaussian Blur,4;\nGaussian Blur,2;"}, 2, "line end inside the Stack text at character 17"},
        {{"--stack-text", "Gaussian Blur,4;\rGaussian Blur,2;"}, 2, "line end inside the Stack text at character 17"},
        {{"--stack", folder_.path("nul.stk")}, 2, "nul.stk: NUL inside the Stack text at character 17"},
        {{"--stack-text", "Gaussian Blur\t,4;"}, 2, "unknown effect \"Gaussian Blur\\t\""},
        {{"--stack", folder_.path("absent.stk")}, 3, "absent.stk: No such file or directory"},
        {{"--stack", folder_.path("corrupt.stk")}, 3, "corrupt.stk: not a Stack file"},
    };
    // The filter is loaded first: no filter, no catalogue to check against.
    ProcessResult noFilter = runFilterhost({"run", "--plugin", folder_.path("absent.8bf"), "--stack-text", "Gausian Blur;",
                                            image, folder_.path("out.png")});
    EXPECT_EQ(noFilter.status, 4) << noFilter.err;
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.what;
        arguments.insert(arguments.end(), {image, folder_.path("out.png")});
        ProcessResult result = run(arguments);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_FALSE(exists(folder_.path("out.png")));
        EXPECT_EQ(readBytes(dataFile()), dataBefore);
    }
}

TEST_F(KivoStackTest, PanelNamesAreMatchedWithoutRegardToCase) {
    if (!hasModule("Smoothing.plug")) GTEST_SKIP() << "the module Smoothing is not built";
    ProcessResult drawn = runFilterhost({"panel", "--plugin", filter(), "gaussian BLUR", "--png", folder_.path("p.png")});
    EXPECT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_TRUE(exists(folder_.path("p.png")));
    ProcessResult unknown = runFilterhost({"panel", "--plugin", filter(), "Gaussian Blurr"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("the effects are: "), std::string::npos) << unknown.err;
    EXPECT_NE(unknown.err.find("Gaussian Blur"), std::string::npos) << unknown.err;
}

// One Stack four ways: repeated from the data file as it stands, loaded from a
// Stack file, typed out, and built in the dialog by a script; each gives the
// same bytes and leaves the same Stack in the data file. (Values within the
// panels' bounds: the dialog's panels bring any other value within them.)
TEST_F(KivoStackTest, StackFileTypedStackAndScriptGiveTheBytesOfTheStackItself) {
    if (!hasModule("Smoothing.plug") || !hasModule("Crispen.plug"))
        GTEST_SKIP() << "the modules Smoothing and Crispen are not built";
    const std::string text = "Gaussian Blur,6;Unsharp Mask,2,10,4;";
    const std::string image = input("in.png", patternDocument(200, 40, 3, ColourSpace::RGB, false));
    const std::string stackFile = "2:" + text;
    writeBytes(folder_.path("stack.stk"), std::vector<uint8_t>(stackFile.begin(), stackFile.end()));
    // As text editors save it, with a line end, or a tab and blanks before it.
    const std::string edited = stackFile + "\t \r\n";
    writeBytes(folder_.path("edited.stk"), std::vector<uint8_t>(edited.begin(), edited.end()));
    const std::string script =
        "window stack\n"
        "select 1072 \"Gaussian Blur\"\n"
        "click 1076\n"
        "double-click 1072 \"Unsharp Mask\"\n"
        "expect list 1073 \"Gaussian Blur\" \"Unsharp Mask\"\n"
        "window main\n"
        "replace panel 1 1053 6\n"
        "replace panel 2 1053 2\n"
        "replace panel 2 1054 10\n"
        "replace panel 2 1061 4\n"
        "wait 400\n"
        "click 1\n";
    writeBytes(folder_.path("build.txt"), std::vector<uint8_t>(script.begin(), script.end()));

    seedStack("41", text);
    ASSERT_EQ(run({"--host-window", "41", image, folder_.path("direct.png")}).status, 0);
    const std::vector<uint8_t> direct = readBytes(folder_.path("direct.png"));
    const struct {
        std::vector<std::string> what;
        std::string stackName;
    } ways[] = {{{"--stack", folder_.path("stack.stk")}, "stack"},
                {{"--stack", folder_.path("edited.stk")}, "edited"},
                {{"--stack-text", text}, "Custom"},
                {{"--stack-text", text + " \r\n"}, "Custom"},
                {{"--script", folder_.path("build.txt")}, "Custom"}};
    for (const auto& way : ways) {
        std::vector<std::string> arguments = way.what;
        arguments.insert(arguments.end(), {image, folder_.path("out.png")});
        ProcessResult result = run(arguments);
        ASSERT_EQ(result.status, 0) << way.what[1] << ": " << result.err;
        EXPECT_TRUE(readBytes(folder_.path("out.png")) == direct) << way.what[1];
        const std::string data = readText(dataFile());
        EXPECT_EQ(data.substr(data.find(":2:")), ":2:" + way.stackName + ":" + text) << way.what[1] << ": " << data;
        fs::remove(folder_.path("out.png"));
    }
}

// Scripts press the dialog's keys: undo and redo of the Stack, the fit and
// 100 %, and the before view; the Stack they leave is applied as typed out.
TEST_F(KivoStackTest, ScriptsPressTheUndoRedoAndViewKeys) {
    if (!hasModule("Smoothing.plug") || !hasModule("Crispen.plug"))
        GTEST_SKIP() << "the modules Smoothing and Crispen are not built";
    const std::string script =
        "window stack\n"
        "select 1072 \"Gaussian Blur\"\n"
        "click 1076\n"
        "double-click 1072 \"Unsharp Mask\"\n"
        "key ctrl+z\n"
        "expect list 1073 \"Gaussian Blur\"\n"
        "key ctrl+shift+z\n"
        "expect list 1073 \"Gaussian Blur\" \"Unsharp Mask\"\n"
        "window main\n"
        "replace panel 1 1053 6\n"
        "wait 400\n"
        "replace panel 1 1053 9\n"
        "key ctrl+z\n"
        "expect text panel 1 1053 6\n"
        "key ctrl+0\n"
        "expect text 1004 \" 100%\"\n"
        "key ctrl+1\n"
        "expect text 1004 \" 100%\"\n"
        "key-down b\n"
        "key-up b\n"
        "click 1\n";
    writeBytes(folder_.path("keys.txt"), std::vector<uint8_t>(script.begin(), script.end()));
    const std::string image = input("in.png", patternDocument(200, 40, 3, ColourSpace::RGB, false));
    ProcessResult result = run({"--script", folder_.path("keys.txt"), image, folder_.path("scripted.png")});
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(run({"--stack-text", "Gaussian Blur,6;Unsharp Mask,1,0,1;", image, folder_.path("typed.png")}).status, 0);
    EXPECT_TRUE(readBytes(folder_.path("scripted.png")) == readBytes(folder_.path("typed.png")));
    const std::string data = readText(dataFile());
    EXPECT_EQ(data.substr(data.find(":2:")), ":2:Custom:Gaussian Blur,6;Unsharp Mask,1,0,1;") << data;
}

// A step that fails in the real dialog writes nothing and leaves the data
// file as the last applied run left it.
TEST_F(KivoStackTest, AFailingStepWritesNothingAndKeepsTheDataFile) {
    if (!hasModule("Smoothing.plug")) GTEST_SKIP() << "the module Smoothing is not built";
    seedStack("5", "Gaussian Blur,4;");
    const std::vector<uint8_t> dataBefore = readBytes(dataFile());
    const std::string script = "window stack\nselect 1072 \"Gaussian Blur\"\nclick 1076\nwindow main\nclick panel 2 1053\n";
    writeBytes(folder_.path("bad.txt"), std::vector<uint8_t>(script.begin(), script.end()));
    ProcessResult result =
        run({"--script", folder_.path("bad.txt"), input("in.png", patternDocument(200, 8, 3, ColourSpace::RGB, false)),
             folder_.path("out.png")});
    EXPECT_EQ(result.status, 9);
    EXPECT_NE(result.err.find("bad.txt:5: no control 1053 in panel 2 of \"Kivo.Pro 3\""), std::string::npos)
        << result.err;
    EXPECT_FALSE(exists(folder_.path("out.png")));
    EXPECT_EQ(readBytes(dataFile()), dataBefore);
}

}  // namespace
}  // namespace kivo::filterhost::test
