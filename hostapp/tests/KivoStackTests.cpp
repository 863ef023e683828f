// The real filter, KivoStack.8bf, run through filterhost on image files: a
// copy of the install folder per test, so that its data file is the test's own.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "images/ImageFile.h"

namespace kivo::hostapp::test {
namespace {

namespace fs = std::filesystem;

const std::string kInstallFolder = KIVO_PLUGIN_DIR;
const char* const kTooSmall =
    "[Error] The current image is too small for Kivo to process. Please enlarge the image canvas size";

// Each test works in its own scratch copy of the filter and its modules, writes its input images
// there, runs filterhost on them and judges the run by exit status, error text and output file.
class KivoStackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Data is created empty, so a test starts without a data file unless it calls seedStack.
        fs::create_directories(plugin() + "/Data");
        fs::create_directories(plugin() + "/KivoPlgs");
        fs::copy_file(kInstallFolder + "/KivoStack.8bf", filter());
        // Modules are copied as found: one that was not built is simply absent, which hasModule
        // reports so that the tests needing it can skip.
        for (const auto& module : fs::directory_iterator(kInstallFolder + "/KivoPlgs"))
            if (module.path().extension() == ".plug")
                fs::copy_file(module.path(), plugin() + "/KivoPlgs/" + module.path().filename().string());
    }

    std::string plugin() const { return folder_.path("plugin"); }
    std::string filter() const { return plugin() + "/KivoStack.8bf"; }
    std::string dataFile() const { return plugin() + "/Data/KivoStack.dat"; }
    bool hasModule(const std::string& name) const { return exists(plugin() + "/KivoPlgs/" + name); }
    // The data file a run under window leaves for the Stack text.
    void seedStack(const std::string& window, const std::string& stackText) const {
        // Window "21" with "Gaussian Blur,4;" gives "21:0:1:1:Custom:Gaussian Blur,4;". The first
        // field must match the --host-window of the run for the stack to be restored.
        std::string text = window + ":0:1:1:Custom:" + stackText;
        writeBytes(dataFile(), std::vector<uint8_t>(text.begin(), text.end()));
    }

    std::string input(const std::string& name, const Document& document) const {
        writeImageFile(folder_.path(name), document, {});
        return folder_.path(name);
    }
    // Puts the subcommand and the filter's path first, so a test passes just its options, then the
    // input and output files.
    ProcessResult run(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {"run", "--plugin", filter()});
        return runFilterhost(arguments);
    }

    ScratchFolder folder_;
};

// The halves round down, so a 201 x 21 image gets its point at column 100 of row 10, the exact
// centre, with every plane set to 255.
Document pointOnBlack(int32_t width, int32_t height, int32_t planes, ColourSpace space) {
    Document document = makeDocument(width, height, planes, space, false);
    for (int32_t p = 0; p < planes; ++p) document.row(height / 2)[(width / 2) * planes + p] = 255;
    return document;
}

// Two runs share the folder. The first finds no data file, says so, leaves the pixels unchanged
// and writes a file that starts with its host window; the second must then run without that
// message.
TEST_F(KivoStackTest, AFreshHostAppliesTheEmptyStackAndWritesTheDataFile) {
    Document document = patternDocument(200, 12, 3, ColourSpace::RGB, false);
    ProcessResult result = run({"--host-window", "11", input("in.png", document), folder_.path("out.png")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("[Kivo: error] cannot open dat file"), std::string::npos) << result.err;
    EXPECT_EQ(readImageFile(folder_.path("out.png")).pixels, document.pixels);
    EXPECT_EQ(readText(dataFile()).rfind("11:", 0), 0u) << readText(dataFile());

    ProcessResult again = run({"--host-window", "11", folder_.path("in.png"), folder_.path("again.png")});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err.find("cannot open dat file"), std::string::npos) << again.err;
}

// One image the filter must refuse: result and shown are both searched for in the error output,
// and name becomes the suffix of the test's name.
struct Refused {
    const char* name;
    int32_t width;
    int32_t planes;
    ColourSpace space;
    const char* result;
    const char* shown;
};

class RefusedImageTest : public KivoStackTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedImageTest, GivesTheFiltersResultAndNoOutput) {
    const Refused& c = GetParam();
    ProcessResult result =
        run({input("in.png", patternDocument(c.width, 8, c.planes, c.space, false)), folder_.path("out.png")});
    EXPECT_EQ(result.status, 6);
    EXPECT_NE(result.err.find(c.result), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(c.shown), std::string::npos) << result.err;
    EXPECT_FALSE(exists(folder_.path("out.png")));
}

// The grey image is 300 columns wide, well above the width limit, so its size cannot be what gets
// it refused. The RGB image sits on the limit: 160 columns are refused, and the next test has 161
// accepted.
INSTANTIATE_TEST_SUITE_P(
    Images, RefusedImageTest,
    ::testing::Values(Refused{"GreyScale", 300, 1, ColourSpace::Grey, "-30101 unsupported image mode", ""},
                      Refused{"HundredSixtyColumns", 160, 3, ColourSpace::RGB, "-128 cancelled", kTooSmall}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KivoStackTest, HundredSixtyOneColumnsAreAccepted) {
    ProcessResult result =
        run({input("in.png", patternDocument(161, 4, 3, ColourSpace::RGB, false)), folder_.path("out.png")});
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
    // Reads the first plane at an offset from the point, which lies at row 10, column 100. If the
    // four sides and four corners match, the values below add up to 176 + 4 x 18 + 4 x 2 = 256,
    // the point's 255 spread out, give or take rounding.
    auto at = [&](int r, int c) { return blurred.row(10 + r)[(100 + c) * 3]; };
    EXPECT_EQ(at(0, 0), 176);
    EXPECT_EQ(at(0, 1), 18);
    EXPECT_EQ(at(-1, 0), 18);
    EXPECT_EQ(at(1, -1), 2);
}

// The stack is seeded for window 21 but the run passes 22, so no blur may be applied and the point
// must come out unchanged. GaussianBlurOfOnePoint shows the same stack taking effect under 21.
TEST_F(KivoStackTest, TheStackIsRestoredOnlyUnderTheSameHostWindow) {
    if (!hasModule("Smoothing.plug")) GTEST_SKIP() << "the module Smoothing is not built";
    seedStack("21", "Gaussian Blur,4;");
    Document point = pointOnBlack(201, 21, 3, ColourSpace::RGB);
    ProcessResult other = run({"--host-window", "22", input("in.png", point), folder_.path("out.png")});
    ASSERT_EQ(other.status, 0) << other.err;
    EXPECT_EQ(readImageFile(folder_.path("out.png")).pixels, point.pixels);
}

// The image, stack and host window are those GaussianBlurOfOnePoint runs successfully, so the mode
// is the one difference that can cause the refusal.
TEST_F(KivoStackTest, AMultichannelDocumentIsRefusedByTheBlur) {
    if (!hasModule("Smoothing.plug")) GTEST_SKIP() << "the module Smoothing is not built";
    seedStack("21", "Gaussian Blur,4;");
    ProcessResult result = run({"--host-window", "21", "--mode", "multichannel",
                                input("in.png", pointOnBlack(201, 21, 3, ColourSpace::RGB)), folder_.path("out.png")});
    EXPECT_EQ(result.status, 6);
    EXPECT_NE(result.err.find("-30101 unsupported image mode"), std::string::npos) << result.err;
    EXPECT_FALSE(exists(folder_.path("out.png")));
}

}  // namespace
}  // namespace kivo::hostapp::test
