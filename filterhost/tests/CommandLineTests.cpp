// filterhost as a user runs it: exit statuses, messages, and never a partial
// or stray output file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "ImageFixtures.h"
#include "TestSupport.h"
#include "images/ImageFile.h"
#include "kivo/ui/Dialog.h"

namespace kivo::filterhost::test {
using namespace kivo::hostkit;
namespace {

// Each test gets its own three scratch folders, so the output folder can be compared as a whole
// listing and a stray temporary file beside the output makes the test fail. runPlugin puts the run
// command and the test filter in front of a test's arguments and hands them to filterhost, which
// sets the filter's actions and log path in the environment and runs the program. Tests then judge
// the exit status, the messages, the output folder and the log.
class CommandLineTest : public ::testing::Test {
protected:
    std::string in(const std::string& name) const { return inputs_.path(name); }
    std::string out(const std::string& name) const { return outputs_.path(name); }
    std::string logPath() const { return logs_.path("log.txt"); }
    // A log that does not exist reads as empty text, so comparing log() with "" shows that the
    // filter wrote nothing. Runs of one test share the log, and lines of earlier runs stay in it.
    std::string log() const { return exists(logPath()) ? readText(logPath()) : std::string(); }

    // Returns the full path, ready to be used as an argument. The name's suffix has to suit the
    // image: the CMYK and Lab images below go into .tif files.
    std::string writeInput(const std::string& name, const Document& document) const {
        writeImageFile(in(name), document, {});
        return in(name);
    }
    // options is a copy, so the two variables set here do not reach the caller's options, and a
    // test can use the same options for several runs. Other variables a test has set, such as an
    // empty DISPLAY, are kept.
    ProcessResult filterhost(const std::vector<std::string>& arguments, const std::string& actions = "invert",
                             ProcessOptions options = {}) const {
        options.environment["KIVO_TEST_FILTER"] = actions;
        options.environment["KIVO_TEST_FILTER_LOG"] = logPath();
        return runFilterhost(arguments, options);
    }
    // A run of the test filter; one that names nothing to apply repeats
    // under host window 1.
    ProcessResult runPlugin(std::vector<std::string> arguments, const std::string& actions = "invert",
                            ProcessOptions options = {}) const {
        // Compares whole arguments with these three names. --stack and --stack-text are not among
        // them, so a run given one of those through here would get --host-window 1 as well.
        const bool applies = std::any_of(arguments.begin(), arguments.end(), [](const std::string& argument) {
            return argument == "--host-window" || argument == "--script" || argument == "--dialog";
        });
        // Both insertions go to the front, so the later one ends up first: {IN, OUT} becomes run
        // --plugin FILTER --host-window 1 IN OUT. A test's own options stay behind these, in the
        // order given.
        if (!applies) arguments.insert(arguments.begin(), {"--host-window", "1"});
        arguments.insert(arguments.begin(), {"run", "--plugin", kTestFilter});
        return filterhost(arguments, actions, std::move(options));
    }
    bool noOutputs() const { return outputs_.names().empty(); }

    ScratchFolder inputs_, outputs_, logs_;
    // Tests below depend on this size: ArgumentErrors expects messages naming 20 x 10 pixels and 3
    // colour planes, and the batch test needs the written file to stay under its size limit.
    Document rgb_ = patternDocument(20, 10, 3, ColourSpace::RGB, false);
};

// The search goes on one character after the start of each match, so overlapping matches count
// too: "aa" is found twice in "aaa".
int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(CommandLineTest, RunsTheFilterAndWritesTheResult) {
    std::string input = writeInput("in.png", rgb_);
    ProcessResult result = runPlugin({"--host-window", "99", input, out("out.png")});
    ASSERT_EQ(result.status, 0) << result.err;
    Document written = readImageFile(out("out.png"));
    // The test filter's invert turns each byte v into 255 - v. ASSERT stops at the first wrong
    // byte instead of reporting each one.
    for (size_t i = 0; i < rgb_.pixels.size(); ++i) ASSERT_EQ(written.pixels[i], 255 - rgb_.pixels[i]);
    EXPECT_EQ(outputs_.names(), std::vector<std::string>{"out.png"});
    // The space after the number ends it, so that 990 would not pass for 99.
    EXPECT_NE(log().find("hostWindow=99 "), std::string::npos);
    // The filter finds the program's version information (exported resource table).
    EXPECT_NE(log().find("hostInternalName=filterhost"), std::string::npos) << log();
}

TEST_F(CommandLineTest, EveryPairIsARunOfOneProcessThatKeepsTheFiltersState) {
    std::string input = writeInput("in.png", rgb_);
    ProcessResult result = runPlugin({input, out("a.png"), input, out("b.jpg"), input, out("c.tif")}, "keep");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(outputs_.names(), (std::vector<std::string>{"a.png", "b.jpg", "c.tif"}));
    // The filter counts its runs in its own state; reaching 3 shows that the state lasted from
    // pair to pair, while the finish calls show that each pair was still a complete run.
    EXPECT_NE(log().find("runs=3"), std::string::npos);
    EXPECT_EQ(count(log(), "selector=finish"), 3);
    // A new process starts afresh.
    runPlugin({input, out("d.png")}, "keep");
    // The log now holds both processes: runs=1 once from the first pair of the batch and once from
    // the new process. Had the count gone on, the new process would have logged runs=4 and the
    // total here would be 1.
    EXPECT_EQ(count(log(), "runs=1 "), 2);
}

TEST_F(CommandLineTest, EachProcessHasItsOwnHostWindow) {
    std::string input = writeInput("in.png", rgb_);
    writeBytes(in("ok.txt"), {'c', 'l', 'i', 'c', 'k', ' ', '1', '\n'});
    // Naming --script keeps runPlugin from adding --host-window 1, which would give both processes
    // the same window and defeat the comparison.
    runPlugin({"--script", in("ok.txt"), input, out("a.png")});
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    runPlugin({"--script", in("ok.txt"), input, out("b.png")});
    std::string text = log();
    // The second search starts just past the first match. Checking second alone is enough: if
    // nothing is found, first is npos, first + 1 wraps to 0, and the second search fails as well.
    size_t first = text.find("hostWindow="), second = text.find("hostWindow=", first + 1);
    ASSERT_NE(second, std::string::npos);
    std::string a = text.substr(first, text.find(' ', first) - first),
                b = text.substr(second, text.find(' ', second) - second);
    EXPECT_NE(a, b);
    EXPECT_NE(a, "hostWindow=0");
}

// One image file and what the filter should be told of it. planes includes the transparency plane
// where there is one, options go before the file pair, and logged is the piece of text that must
// appear in the filter's log.
struct ModeCase {
    const char* name;
    const char* file;
    int32_t planes;
    ColourSpace space;
    bool transparency;
    std::vector<std::string> options;
    const char* logged;
};

// Takes the parameter from WithParamInterface, not TestWithParam: the fixture already derives from
// testing::Test, and TestWithParam would bring in a second copy of that base.
class ModeTest : public CommandLineTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeTest, DeclaresTheImageMode) {
    const ModeCase& c = GetParam();
    std::string input = writeInput(c.file, patternDocument(8, 8, c.planes, c.space, c.transparency));
    std::vector<std::string> arguments = c.options;
    arguments.push_back(input);
    // The output format must be able to hold the result, or the run is refused before the filter
    // starts. PNG serves RGB and grey; CMYK and Lab go to TIFF.
    arguments.push_back(
        out(std::string("out.") + (c.space == ColourSpace::RGB || c.space == ColourSpace::Grey ? "png" : "tif")));
    ProcessResult result = runPlugin(arguments);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(log().find(c.logged), std::string::npos) << log();
}

// A grey file reaches the filter as three RGB planes unless --mode grey keeps its single one.
// Transparency adds a plane but leaves the mode alone, so the RGBA file gives planes=4 with
// imageMode=3. Cases without planes= in their text check the mode alone.
INSTANTIATE_TEST_SUITE_P(
    Files, ModeTest,
    ::testing::Values(
        ModeCase{"ColourFile", "in.png", 3, ColourSpace::RGB, false, {}, "planes=3 imageMode=3"},
        ModeCase{"GreyFileAsRgb", "in.png", 1, ColourSpace::Grey, false, {}, "planes=3 imageMode=3"},
        ModeCase{"GreyFileKeptGrey", "in.png", 1, ColourSpace::Grey, false, {"--mode", "grey"}, "planes=1 imageMode=1"},
        ModeCase{"CmykFile", "in.tif", 4, ColourSpace::CMYK, false, {}, "planes=4 imageMode=4"},
        ModeCase{"LabFile", "in.tif", 3, ColourSpace::Lab, false, {}, "planes=3 imageMode=9"},
        ModeCase{"RgbaFile", "in.png", 4, ColourSpace::RGB, true, {}, "planes=4 imageMode=3"},
        ModeCase{"Hsl", "in.png", 3, ColourSpace::RGB, false, {"--mode", "hsl"}, "imageMode=5"},
        ModeCase{"Multichannel", "in.png", 3, ColourSpace::RGB, false, {"--mode", "multichannel"}, "imageMode=7"},
        ModeCase{"Duotone", "in.png", 1, ColourSpace::Grey, false, {"--mode", "duotone"}, "imageMode=8"},
        ModeCase{"GreyAsRgbNeedsThreePlanes", "in.png", 3, ColourSpace::RGB, false, {"--mode", "rgb"}, "imageMode=3"}),
    [](const auto& info) { return std::string(info.param.name); });

// result is the code the test filter is told to return; meaning is the text the program must print
// right after that number, as in "-108 out of memory".
struct FilterFailure {
    const char* name;
    int result;
    const char* meaning;
};

class FilterFailureTest : public CommandLineTest, public ::testing::WithParamInterface<FilterFailure> {};

TEST_P(FilterFailureTest, IsPrintedWithItsMeaningAndWritesNothing) {
    std::string input = writeInput("in.png", rgb_);
    // An older file stands at the output path, so the test can tell an output left alone from one
    // deleted or emptied on the way to the failure.
    writeBytes(out("out.png"), {'o', 'l', 'd'});
    ProcessResult result = runPlugin({input, out("out.png")}, "result=" + std::to_string(GetParam().result));
    // Whatever code the filter returns, a cancellation included, the program's exit status is 6;
    // the code itself is found in the message.
    EXPECT_EQ(result.status, 6);
    EXPECT_NE(result.err.find(std::to_string(GetParam().result) + " " + GetParam().meaning), std::string::npos)
        << result.err;
    EXPECT_EQ(readText(out("out.png")), "old");
    EXPECT_EQ(outputs_.names(), std::vector<std::string>{"out.png"});
}

INSTANTIATE_TEST_SUITE_P(Results, FilterFailureTest,
                         ::testing::Values(FilterFailure{"UnsupportedMode", -30101, "unsupported image mode"},
                                           FilterFailure{"SelectorNotHandled", -30100, "selector not handled"},
                                           FilterFailure{"Cancelled", -128, "cancelled"},
                                           FilterFailure{"OutOfMemory", -108, "out of memory"},
                                           FilterFailure{"UnsuitableHost", -50, "unsuitable host"},
                                           FilterFailure{"EffectError", -9999, "error"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandLineTest, ALeakedBufferIsReportedAfterTheOutputIsWritten) {
    std::string input = writeInput("in.png", rgb_);
    ProcessResult result = runPlugin({input, out("out.png")}, "leak");
    // A leak changes the exit status but does not cost the output, which the last check finds in
    // place.
    EXPECT_EQ(result.status, 7);
    EXPECT_NE(result.err.find("left 1 buffer (1000 bytes) allocated"), std::string::npos) << result.err;
    EXPECT_TRUE(exists(out("out.png")));
}

TEST_F(CommandLineTest, TheFirstFailingPairStopsTheRest) {
    std::string input = writeInput("in.png", rgb_);
    // The middle pair has no input file. The output settled before it stays, and the third pair is
    // not written although its input is readable.
    ProcessResult result = runPlugin({input, out("a.png"), in("missing.png"), out("b.png"), input, out("c.png")});
    EXPECT_EQ(result.status, 3);
    EXPECT_NE(result.err.find("missing.png: No such file or directory"), std::string::npos) << result.err;
    EXPECT_EQ(outputs_.names(), std::vector<std::string>{"a.png"});
}

// --keep-going runs every pair; the worst status wins, and a failure is worse
// than a leak.
TEST_F(CommandLineTest, KeepGoingRunsEveryPairAndExitsWithTheWorstStatus) {
    std::string input = writeInput("in.png", rgb_);
    // Each of the three readable pairs leaks, which alone would give 7, and the missing input
    // gives 3. The expected 3 shows that the worst status is not the highest number; the second
    // run, with a leak and no failure, does end with 7.
    ProcessResult result = runPlugin({"--keep-going", input, out("a.png"), in("missing.png"), out("b.png"), input,
                                      out("c.png"), input, out("d.png")},
                                     "invert,leak");
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_NE(result.err.find("missing.png: No such file or directory"), std::string::npos) << result.err;
    EXPECT_EQ(outputs_.names(), (std::vector<std::string>{"a.png", "c.png", "d.png"}));
    ProcessResult leaks = runPlugin({"--keep-going", input, out("e.png")}, "invert,leak");
    EXPECT_EQ(leaks.status, 7) << leaks.err;
}

// bytes is a function and not the data itself, so truncated.jpg is read when its test runs and not
// while the list of cases is being built.
struct BadInput {
    const char* name;
    std::vector<uint8_t> (*bytes)();
    const char* message;
};

class BadInputTest : public CommandLineTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadInputTest, GivesAClearMessageAndNoOutput) {
    // The suffix .img says nothing of the format, so the program has to go by the content: the
    // truncated case is still reported as a JPEG.
    writeBytes(in("input.img"), GetParam().bytes());
    ProcessResult result = runPlugin({in("input.img"), out("out.png")});
    EXPECT_EQ(result.status, 3);
    // No signal means the program ended by itself; a decoder that crashed on the input would show
    // up here.
    EXPECT_EQ(result.signal, 0);
    EXPECT_NE(result.err.find("filterhost: " + in("input.img") + ": " + GetParam().message), std::string::npos)
        << result.err;
    EXPECT_TRUE(noOutputs());
    EXPECT_EQ(log(), "");  // the filter never ran
}

// The Bomb case declares 20000 x 20000 = 400 million pixels, and the message names those
// dimensions: the declared size is enough for the refusal.
INSTANTIATE_TEST_SUITE_P(Files, BadInputTest,
                         ::testing::Values(BadInput{"Truncated", [] { return readBytes(kTestData + "/truncated.jpg"); },
                                                    "JPEG: Premature end of JPEG file"},
                                           BadInput{"Empty", [] { return std::vector<uint8_t>{}; }, "empty file"},
                                           BadInput{"WrongSignature",
                                                    [] { return std::vector<uint8_t>{'B', 'M', 1, 2, 3, 4, 5, 6}; },
                                                    "not a PNG, JPEG or TIFF file"},
                                           BadInput{"Bomb", [] { return pngHeaderOnly(20000, 20000); },
                                                    "PNG: image of 20000 x 20000 pixels is too large"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandLineTest, MissingPluginAndNotAFilter) {
    std::string input = writeInput("in.png", rgb_);
    // Calls filterhost directly, since runPlugin would put the test filter in as the plug-in. Each
    // command line therefore brings its own --host-window. A file that is absent, one that is no
    // filter and one that cannot be loaded all give status 4, with different messages.
    ProcessResult missing = filterhost({"run", "--plugin", in("absent.8bf"), "--host-window", "1", input, out("out.png")});
    EXPECT_EQ(missing.status, 4);
    EXPECT_NE(missing.err.find("absent.8bf: no such plug-in"), std::string::npos) << missing.err;
    ProcessResult notFilter = filterhost({"run", "--plugin", KIVO_NOT_A_FILTER, "--host-window", "1", input, out("out.png")});
    EXPECT_EQ(notFilter.status, 4);
    EXPECT_NE(notFilter.err.find("not a filter plug-in"), std::string::npos) << notFilter.err;
    writeBytes(in("broken.8bf"), {1, 2, 3});
    ProcessResult broken = filterhost({"run", "--plugin", in("broken.8bf"), "--host-window", "1", input, out("out.png")});
    EXPECT_EQ(broken.status, 4);
    EXPECT_NE(broken.err.find("cannot load the plug-in"), std::string::npos) << broken.err;
    EXPECT_TRUE(noOutputs());
}

// Where a Stack file, a script or the plug-in is expected, what is not a
// regular file of a sensible size is refused at once: nothing waits on a
// FIFO's writer or reads a device without end.
TEST_F(CommandLineTest, SpecialFilesAsStackScriptOrPluginAreRefusedAtOnce) {
    // Nobody opens the FIFO for writing, so a plain blocking open for reading would hang the
    // program, and the test with it.
    const std::string input = writeInput("in.png", rgb_), fifo = in("fifo"), folder = in("folder"), huge = in("huge");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(folder);
    writeBytes(huge, {'1', ':'});
    // One byte over the limit: 16 x 1048576 + 1 = 16777217. The file is extended by changing its
    // size, so the test need not write 16 MiB.
    std::filesystem::resize_file(huge, (16u << 20) + 1);
    struct Case {
        const char* option;
        std::string path;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"--stack", fifo, 3, "is not a regular file"},  {"--stack", "/dev/zero", 3, "is not a regular file"},
        {"--stack", folder, 3, "is a folder"},          {"--stack", huge, 3, "is larger than 16 MiB"},
        {"--script", fifo, 3, "is not a regular file"}, {"--script", "/dev/zero", 3, "is not a regular file"},
        {"--script", folder, 3, "is a folder"},         {"--script", huge, 3, "is larger than 16 MiB"},
        {"--plugin", fifo, 4, "is not a regular file"},
    };
    for (const Case& c : cases) {
        // option is a const char*; comparing it with a std::string compares the text and not the
        // pointers.
        const bool plugin = c.option == std::string("--plugin");
        // Each command line names one thing to apply. A --stack case gives run --plugin FILTER
        // --stack PATH, where the option under test is that thing; the --plugin case gives run
        // --plugin PATH --host-window 1, so that the plug-in is the one thing wrong. Status 3
        // stands for an unusable stack or script, 4 for an unusable plug-in.
        ProcessResult result = filterhost({"run", "--plugin", plugin ? c.path : kTestFilter, plugin ? "--host-window" : c.option,
                                           plugin ? "1" : c.path, input, out("out.png")});
        EXPECT_EQ(result.status, c.status) << c.option << " " << c.path << ": " << result.err;
        EXPECT_NE(result.err.find(c.path + ": "), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.option << " " << c.path << ": " << result.err;
    }
    EXPECT_TRUE(noOutputs());
    EXPECT_EQ(log(), "");  // the filter never ran
}

TEST_F(CommandLineTest, ArgumentErrors) {
    std::string input = writeInput("in.png", rgb_);
    ProcessResult unknown = runPlugin({"--fast=yes", input, out("out.png")});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown option --fast=yes\n"), std::string::npos) << unknown.err;
    ProcessOptions noDisplay;
    // Empty values override whatever display the tests are started under, so the refusal of
    // --dialog does not depend on the machine.
    noDisplay.environment = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
    ProcessResult dialog = runPlugin({"--dialog", input, out("out.png")}, "invert", noDisplay);
    EXPECT_EQ(dialog.status, 2);
    EXPECT_NE(dialog.err.find("--dialog needs a display"), std::string::npos) << dialog.err;
    // Goes through filterhost because runPlugin would add --host-window 1, and then there would be
    // something to apply.
    ProcessResult nothing = filterhost({"run", "--plugin", kTestFilter, input, out("out.png")});
    EXPECT_EQ(nothing.status, 2);
    EXPECT_NE(nothing.err.find("nothing to apply: give --stack FILE.stk, --stack-text TEXT, --dialog or --script FILE"),
              std::string::npos)
        << nothing.err;
    // Whether the mode and the rectangle fit is known once the image's planes and size are, yet
    // both count as errors in the arguments: status 2, not the 3 of an unreadable input.
    ProcessResult mode = runPlugin({"--mode", "cmyk", input, out("out.png")});
    EXPECT_EQ(mode.status, 2);
    EXPECT_NE(mode.err.find("--mode cmyk: mode cmyk needs 4 colour planes; the image has 3"), std::string::npos)
        << mode.err;
    // The 21 lies beyond either side of the 20 x 10 image.
    ProcessResult rect = runPlugin({"--rect", "0,0,21,10", input, out("out.png")});
    EXPECT_EQ(rect.status, 2);
    EXPECT_NE(rect.err.find("outside the image of 20 x 10 pixels"), std::string::npos) << rect.err;
    EXPECT_TRUE(noOutputs());
    // The five runs share this log, so its being empty shows that none of them got as far as the
    // filter's first log entry.
    EXPECT_EQ(log(), "");
}

TEST_F(CommandLineTest, AnOutputThatCannotHoldTheImageIsRefusedBeforeTheRun) {
    std::string input = writeInput("in.tif", patternDocument(8, 8, 4, ColourSpace::CMYK, false));
    // Status 5 belongs to the output even though no write was tried; the empty log shows that the
    // refusal came before the filter had worked for nothing.
    ProcessResult result = runPlugin({input, out("out.png")});
    EXPECT_EQ(result.status, 5);
    EXPECT_NE(result.err.find("PNG cannot hold a CMYK image"), std::string::npos) << result.err;
    EXPECT_TRUE(noOutputs());
    EXPECT_EQ(log(), "");
}

// A write that fails half-way (the file size limit stands in for a full disk).
TEST_F(CommandLineTest, AFailedWriteLeavesNoOutputAndTheOldOneUntouched) {
    std::string input = writeInput("in.png", patternDocument(400, 300, 3, ColourSpace::RGB, false));
    writeBytes(out("out.png"), {'o', 'l', 'd'});
    ProcessOptions options;
    // The image holds 400 x 300 x 3 = 360000 bytes, and --png-level 0 leaves them uncompressed, so
    // the file passes 20000 bytes whatever its pixels are. With compression, the pattern might fit
    // and the write succeed.
    options.fileSizeLimit = 20000;
    ProcessResult result = runPlugin({"--png-level", "0", input, out("out.png")}, "invert", options);
    EXPECT_EQ(result.status, 5);
    EXPECT_NE(result.err.find(out("out.png") + ": "), std::string::npos) << result.err;
    // The old content must survive a failure half-way, so the result cannot be written straight
    // over it; the listing then shows that no partial file is left under another name.
    EXPECT_EQ(readText(out("out.png")), "old");
    EXPECT_EQ(outputs_.names(), std::vector<std::string>{"out.png"});
}

// The outputs are written while the next pair is filtered; a failed write
// still stops the batch there (the pair after it, filtered meanwhile, is not
// written and says nothing), or with --keep-going only costs its own output.
TEST_F(CommandLineTest, AFailedWriteInABatchStopsItAsBeforeTheNextPairWasFiltered) {
    std::string small = writeInput("small.png", rgb_);
    std::string large = writeInput("large.png", patternDocument(400, 300, 3, ColourSpace::RGB, false));
    ProcessOptions options;
    // The limit holds for each file: 20 x 10 x 3 = 600 bytes of pixels fit, 360000 do not, so of
    // the three outputs just b.png fails.
    options.fileSizeLimit = 20000;
    const std::vector<std::string> pairs = {small, out("a.png"), large, out("b.png"), small, out("c.png")};
    std::vector<std::string> arguments = {"--png-level", "0", "--timings"};
    arguments.insert(arguments.end(), pairs.begin(), pairs.end());
    ProcessResult stopped = runPlugin(arguments, "invert", options);
    EXPECT_EQ(stopped.status, 5) << stopped.err;
    EXPECT_EQ(outputs_.names(), std::vector<std::string>{"a.png"});
    // Both messages are looked up by position: a's timings must come before b's failure. If the
    // timings were missing, find would return npos, the largest value, and the check would fail.
    EXPECT_LT(stopped.err.find(small + ": read "), stopped.err.find(out("b.png") + ": ")) << stopped.err;
    EXPECT_EQ(count(stopped.err, "filterhost: "), 2) << stopped.err;  // a's timings, b's failure
    // The same command line again with --keep-going in front. The failure still sets the status to
    // 5, but c.png is now written, and its pixels are checked to be the small image's and not the
    // large one's.
    arguments.insert(arguments.begin(), "--keep-going");
    ProcessResult kept = runPlugin(arguments, "invert", options);
    EXPECT_EQ(kept.status, 5) << kept.err;
    EXPECT_EQ(outputs_.names(), (std::vector<std::string>{"a.png", "c.png"}));
    for (const char* name : {"a.png", "c.png"}) {
        Document written = readImageFile(out(name));
        for (size_t i = 0; i < rgb_.pixels.size(); ++i) ASSERT_EQ(written.pixels[i], 255 - rgb_.pixels[i]);
    }
}

TEST_F(CommandLineTest, CtrlCCancelsTheRun) {
    std::string input = writeInput("in.png", rgb_);
    ScratchFolder process;
    ProcessOptions options;
    // This test sets the filter's variables itself: filterhost() returns when the program has
    // ended, and here the program must still be running when the signal is sent.
    options.environment = {{"KIVO_TEST_FILTER", "wait-abort"}, {"KIVO_TEST_FILTER_LOG", logPath()}};
    pid_t child = startFilterhost({"run", "--plugin", kTestFilter, "--host-window", "1", input, out("out.png")}, options, process);
    // Waits up to 1000 x 10 ms = 10 s for the filter to log that it is waiting; a signal sent
    // earlier could arrive before the filter runs. If the text does not come, the loop ends all
    // the same and the checks below fail instead of the test hanging here.
    for (int i = 0; i < 1000 && log().find("waiting") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    kill(child, SIGINT);
    ProcessResult result = waitFilterhost(child, process);
    EXPECT_EQ(result.status, 6);
    EXPECT_NE(result.err.find(": interrupted; " + out("out.png") + " is not written"), std::string::npos) << result.err;
    // The filter itself saw the request to stop, so the program did not simply die of the signal;
    // it lived on to print its message and exit with 6.
    EXPECT_NE(log().find("aborted=1"), std::string::npos);
    EXPECT_TRUE(noOutputs());
}

TEST_F(CommandLineTest, MessageBoxesAreShownAndAnsweredFromTheList) {
    std::string input = writeInput("in.png", rgb_);
    // The filter shows two boxes but the list holds one answer. The first box takes the yes,
    // logged as 6; the second, with the list used up, gets 1.
    ProcessResult result = runPlugin({"--answer", "yes", input, out("out.png")}, "message");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("[Test Filter] Proceed?"), std::string::npos);
    EXPECT_NE(result.err.find("[Test Filter] Done."), std::string::npos);
    EXPECT_NE(log().find("answers=6,1"), std::string::npos);
}

// Several outputs are written while later pairs run, yet a box of a pair's
// run comes where it did with one write at a time: after what the pairs
// before the one before it said.
TEST_F(CommandLineTest, TheBoxesOfEachRunComeInTheirPlaceAmongTheWrittenPairs) {
    // --timings makes the program print a line for each written pair, which gives the boxes
    // something to be ordered against.
    std::vector<std::string> arguments = {"--timings"};
    for (int k = 0; k < 4; ++k) {
        arguments.push_back(writeInput("in" + std::to_string(k) + ".png", rgb_));
        arguments.push_back(out("out" + std::to_string(k) + ".png"));
    }
    ProcessResult result = runPlugin(arguments, "message");
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> said;
    std::istringstream lines(result.err);
    // Reduces the messages to a sequence of events. A written pair is recognised by its full input
    // path followed by ": read ", so a box that merely mentions a file does not count as one.
    for (std::string line; std::getline(lines, line);) {
        if (line.find("[Test Filter] Proceed?") != std::string::npos) said.push_back("box");
        for (int k = 0; k < 4; ++k)
            if (line.find(in("in" + std::to_string(k) + ".png") + ": read ") != std::string::npos)
                said.push_back("written " + std::to_string(k));
    }
    // The box of pair k follows the line of pair k - 2: pair 2's box comes after "written 0", pair
    // 3's after "written 1". Pairs 0 and 1 have nothing to wait for, and the lines of pairs 2 and
    // 3 close the run in order.
    const std::vector<std::string> expected = {"box", "box", "written 0", "box", "written 1", "box", "written 2",
                                               "written 3"};
    EXPECT_EQ(said, expected) << result.err;
}

TEST_F(CommandLineTest, ListsTheFiltersOfAFolder) {
    std::filesystem::copy_file(kTestFilter, in("TestFilter.8bf"));
    writeBytes(in("broken.8bf"), {1, 2, 3});
    ProcessResult result = filterhost({"list", inputs_.root()});
    EXPECT_EQ(result.status, 4);  // the others are listed all the same
    // Compares the whole of the standard output, so the broken file may appear among the errors
    // but not in the list. Name, file and modes are separated by tabs, one filter to a line.
    EXPECT_EQ(result.out, "Kivo Tests > Test Invert\tTestFilter.8bf\tmodes: grey, rgb, cmyk, lab\n");
    EXPECT_NE(result.err.find("broken.8bf: cannot load"), std::string::npos) << result.err;
    EXPECT_EQ(log(), "");  // listed without a call of PluginMain

    ProcessResult missing = filterhost({"list", in("nowhere")});
    EXPECT_EQ(missing.status, 4);
    EXPECT_NE(missing.err.find("nowhere: no such folder"), std::string::npos);
}

// Without a display the about box is drawn headless, saved, and closed by a click.
TEST_F(CommandLineTest, TheAboutBoxIsDrawnAndClosedByAClick) {
    ProcessOptions noDisplay;
    noDisplay.environment = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
    ProcessResult about = filterhost({"about", "--plugin", kTestFilter, "--png", out("about.png")}, "invert", noDisplay);
    EXPECT_EQ(about.status, 0) << about.err;
    // The text spans two lines of the log, so the filter's about result must follow the selector
    // directly, with nothing logged in between.
    EXPECT_NE(log().find("selector=about\nabout=1"), std::string::npos) << log();
    Document box = readImageFile(out("about.png"));
    // The expected width is given in dialog units and converted by the user interface's own
    // function, so the check does not fix a number of pixels.
    EXPECT_EQ(box.width, ui::dialogUnitsToPixelsX(108));
    EXPECT_EQ(filterhost({"about", "--plugin", in("absent.8bf")}).status, 4);
}

TEST_F(CommandLineTest, HelpAndVersion) {
    ProcessResult help = filterhost({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: filterhost run WHAT [options] IN OUT [IN OUT ...]"), std::string::npos);
    EXPECT_NE(help.out.find("exit status:"), std::string::npos);
    // Each command's own help, asked for anywhere among its arguments.
    const std::pair<std::vector<std::string>, const char*> commands[] = {
        {{"run", "--help"}, "--stack-text TEXT"},
        {{"run", "--plugin", "F", "--help", "a.png"}, "--keep-going"},
        {{"list", "--help"}, "usage: filterhost list DIR"},
        {{"about", "-h"}, "usage: filterhost about"},
        {{"help", "panel"}, "matched without\nregard to case"},
        {{"panel", "--help"}, "usage: filterhost panel"},
    };
    // F names no plug-in and a.png no image, yet the status must be 0: a request for help wins
    // before any other argument is acted on.
    for (const auto& [arguments, text] : commands) {
        ProcessResult commandHelp = filterhost(arguments);
        EXPECT_EQ(commandHelp.status, 0) << arguments[0];
        EXPECT_NE(commandHelp.out.find(text), std::string::npos) << commandHelp.out;
    }
    // The README shows the program's help and run's as they are.
    std::ifstream readme(KIVO_README);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function named text. A README that cannot be opened gives empty text, and both
    // searches below fail.
    const std::string text((std::istreambuf_iterator<char>(readme)), std::istreambuf_iterator<char>());
    // The fences on both sides require the help to be a whole code block of the README, so a
    // changed option text has to be copied there too.
    EXPECT_NE(text.find("```\n" + help.out + "```\n"), std::string::npos) << help.out;
    EXPECT_NE(text.find("```\n" + filterhost({"run", "--help"}).out + "```\n"), std::string::npos);
    ProcessResult version = filterhost({"--version"});
    EXPECT_EQ(version.status, 0);
    // rfind from position 0 can match at the very start or not at all, so this checks that the
    // text begins with the program's name.
    EXPECT_EQ(version.out.rfind("filterhost ", 0), 0u);
    EXPECT_EQ(filterhost({}).status, 2);
}

}  // namespace
}  // namespace kivo::filterhost::test
