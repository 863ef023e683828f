// Filter runs in process, with the test filter (TestFilter.cpp): the order of
// the selectors, what the record carries, what advanceState delivers, what
// is written back, and what a host keeps between runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "TestSupport.h"
#include "kivo/ui/Automation.h"
#include "kivo/ui/Messages.h"
#include "kivo/ui/MessageBox.h"
#include "run/FilterRun.h"
#include "run/Plugin.h"
#include "services/Answers.h"
#include "services/HostMemory.h"
#include "services/Interrupt.h"

namespace kivo::filterhost::test {
using namespace kivo::hostkit;
namespace {

// An arbitrary number rather than a real window. It needs to differ from zero and to match the
// hostWindow text expected in the log.
constexpr intptr_t kHostWindow = 4242;

// Tests steer the filter through the environment: KIVO_TEST_FILTER names its actions and
// KIVO_TEST_FILTER_LOG the file it reports to. One session serves all the runs of a test, so state
// kept between runs can be observed, and the log gathers the lines of those runs.
class FilterRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("KIVO_TEST_FILTER_LOG", folder_.path("log.txt").c_str(), 1);
        setInterrupted(false);
    }
    // The environment, the interrupt flag and the message box handler belong to the process, not
    // to the fixture, so whatever a test changed has to be put back before the next one starts.
    void TearDown() override {
        unsetenv("KIVO_TEST_FILTER");
        unsetenv("KIVO_TEST_FILTER_LOG");
        setInterrupted(false);
        ui::setMessageBoxHandler(ui::reportOnStandardError);
    }

    // Sets the actions anew for each run, so one loaded filter can behave differently from run to
    // run. Without a rectangle the whole image is filtered. The document is changed in place, so a
    // test that needs the old pixels has to copy them first.
    RunOutcome run(const std::string& actions, Document& document, std::optional<Rect16> rect = std::nullopt,
                   bool dialog = false) {
        setenv("KIVO_TEST_FILTER", actions.c_str(), 1);
        return session_.run(document, RunRequest{rect.value_or(wholeImage(document)), dialog, "test"});
    }
    std::vector<std::string> logLines() const {
        std::vector<std::string> lines;
        std::istringstream text(readText(folder_.path("log.txt")));
        for (std::string line; std::getline(text, line);) lines.push_back(line);
        return lines;
    }
    std::string log() const { return readText(folder_.path("log.txt")); }
    // Keeps the lines that begin with "selector=" and cuts off those nine characters, so
    // "selector=start" gives "start". The order of the log is the order of the calls.
    std::vector<std::string> selectors() const {
        std::vector<std::string> names;
        for (const std::string& line : logLines())
            if (line.rfind("selector=", 0) == 0) names.push_back(line.substr(9));
        return names;
    }

    // The order of these members matters: the session is built from the library's entry point, and
    // since members are destroyed in reverse, the session goes before the library it calls into.
    ScratchFolder folder_;
    FilterLibrary library_{kTestFilter};
    FilterSession session_{library_.entry(), kHostWindow};
};

using Selectors = std::vector<std::string>;

// Works on its own copy, so the caller's document stays as it was. With keepLastPlane the last
// sample of each pixel is skipped: for four planes these are indexes 3, 7, 11 and so on, where
// transparency lies.
Document inverted(Document document, bool keepLastPlane) {
    for (size_t i = 0; i < document.pixels.size(); ++i)
        if (!(keepLastPlane && i % static_cast<size_t>(document.planes) == static_cast<size_t>(document.planes - 1)))
            document.pixels[i] = static_cast<uint8_t>(255 - document.pixels[i]);
    return document;
}

TEST_F(FilterRunTest, RunsPrepareStartContinueFinishAndWritesTheOutputBack) {
    Document document = patternDocument(9, 7, 3, ColourSpace::RGB, false);
    // Computed before the run, because the run overwrites document.
    Document expected = inverted(document, false);
    RunOutcome outcome = run("invert", document);
    EXPECT_TRUE(outcome.succeeded());
    EXPECT_EQ(selectors(), (Selectors{"prepare", "start", "continue", "finish"}));
    EXPECT_EQ(document.pixels, expected.pixels);
    // Nine columns of three interleaved planes make rows of 27 bytes, without padding in either
    // direction.
    EXPECT_NE(log().find("advanceState=0 inRowBytes=27 outRowBytes=27"), std::string::npos);
}

TEST_F(FilterRunTest, TheDialogAddsTheParametersSelector) {
    Document document = patternDocument(4, 4, 3, ColourSpace::RGB, false);
    // The driver has to be in place before the run, since the dialog is modal and run does not
    // return until it is closed. Clicking OK lets the filter go on to prepare.
    ui::automation::setModalDriver(
        [](ui::WindowHandle dialog) { ui::automation::click(ui::automation::findControl(dialog, ui::kIdOk)); });
    run("invert", document, std::nullopt, true);
    ui::automation::resetAll();
    EXPECT_EQ(selectors(), (Selectors{"parameters", "prepare", "start", "continue", "finish"}));
}

TEST_F(FilterRunTest, TheRecordCarriesTheHostAndTheImage) {
    Document document = patternDocument(12, 5, 3, ColourSpace::RGB, false);
    // The mode is set apart from the colour space, which stays RGB, so the 6 in the log shows that
    // the record takes its mode from imageMode.
    document.imageMode = kModeHSB;
    // Rect16 is given as top, left, bottom, right, while the log prints left, top, right, bottom:
    // {1, 2, 4, 10} appears as 2,1,10,4.
    run("invert", document, Rect16{1, 2, 4, 10});
    std::string text = log();
    for (const char* field :
         {"hostSig=8BIM", "imageSize=12x5", "planes=3", "imageMode=6", "filterRect=2,1,10,4",
          "inLayerPlanes=0 inTransparencyMask=0", "maxSpacePositive=1", "maxSpace64Holds32=1", "handleProcs=1/8", "bufferProcs=2/5",
          "advanceState=1", "displayPixels=1", "abortProc=1", "progressProc=1", "hostWindow=4242"})
        EXPECT_NE(text.find(field), std::string::npos) << field;
}

TEST_F(FilterRunTest, TransparencyIsTheLastPlaneWithTheLayerFieldsSet) {
    Document document = patternDocument(6, 6, 4, ColourSpace::RGB, true);
    // Of the four planes the filter gets three as layer planes and one as the transparency mask,
    // and it inverts the first three. The expected document therefore keeps its last plane.
    Document expected = inverted(document, true);
    run("invert", document);
    EXPECT_NE(log().find("inLayerPlanes=3 inTransparencyMask=1 outLayerPlanes=3 outTransparencyMask=1"),
              std::string::npos);
    EXPECT_EQ(document.pixels, expected.pixels);
}

TEST_F(FilterRunTest, OnlyTheFilterRectangleChanges) {
    Document document = patternDocument(8, 6, 1, ColourSpace::Grey, false);
    Document original = document;
    run("invert", document, Rect16{2, 3, 4, 7});
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 8; ++c) {
            // Bottom and right are exclusive: rows 2 and 3 and columns 3 to 6 change, eight
            // samples of the 48.
            bool inside = r >= 2 && r < 4 && c >= 3 && c < 7;
            EXPECT_EQ(document.row(r)[c], inside ? 255 - original.row(r)[c] : original.row(r)[c]);
        }
}

TEST_F(FilterRunTest, BandsRequestedThroughContinueAreEachWrittenBack) {
    Document document = patternDocument(5, 7, 3, ColourSpace::RGB, false);
    Document expected = inverted(document, false);
    EXPECT_TRUE(run("tiles", document).succeeded());
    EXPECT_EQ(document.pixels, expected.pixels);
    // Seven rows in bands of two take four continue calls, the last for row 6 alone. That is the
    // request 0,6,5,7 looked for in the log, its plane range being inclusive.
    EXPECT_EQ(selectors(), (Selectors{"prepare", "start", "continue", "continue", "continue", "continue", "finish"}));
    EXPECT_NE(log().find("continue rect=0,6,5,7 planes=0-2"), std::string::npos);
}

TEST_F(FilterRunTest, PlanesRequestedOneAtATime) {
    Document document = patternDocument(5, 4, 4, ColourSpace::CMYK, false);
    Document expected = inverted(document, false);
    // The filter asks for a single plane per request, so the host has to put each one back into
    // the interleaved pixels without disturbing the other three. The last request is planes 3-3.
    EXPECT_TRUE(run("planes", document).succeeded());
    EXPECT_EQ(document.pixels, expected.pixels);
    EXPECT_NE(log().find("continue rect=0,0,5,4 planes=3-3"), std::string::npos);
}

TEST_F(FilterRunTest, AFailedStartGetsNoFinish) {
    Document document = patternDocument(4, 4, 3, ColourSpace::RGB, false);
    Document original = document;
    // The error comes from start itself, so there is no begun work for finish to end. The outcome
    // keeps the filter's own number and the stage that returned it.
    RunOutcome outcome = run("result=-30101", document);
    EXPECT_EQ(outcome.result, -30101);
    EXPECT_EQ(outcome.stage, "start");
    EXPECT_EQ(selectors(), (Selectors{"prepare", "start"}));
    EXPECT_EQ(document.pixels, original.pixels);
}

TEST_F(FilterRunTest, AFailedPrepareGetsNoStart) {
    Document document = patternDocument(4, 4, 3, ColourSpace::RGB, false);
    RunOutcome outcome = run("prepare-result=-108", document);
    EXPECT_EQ(outcome.result, -108);
    EXPECT_EQ(outcome.stage, "prepare");
    EXPECT_EQ(selectors(), (Selectors{"prepare"}));
}

TEST_F(FilterRunTest, AFailedContinueStillGetsFinish) {
    Document document = patternDocument(4, 4, 3, ColourSpace::RGB, false);
    // The first continue fails, so the remaining bands are not asked for. Because start had
    // succeeded, finish is still called, and its own result does not replace the -128 in the
    // outcome.
    RunOutcome outcome = run("tiles,continue-result=-128", document);
    EXPECT_EQ(outcome.result, -128);
    EXPECT_EQ(outcome.stage, "continue");
    EXPECT_EQ(selectors(), (Selectors{"prepare", "start", "continue", "finish"}));
}

TEST_F(FilterRunTest, BuffersAreCountedAndALeakIsSeen) {
    Document document = patternDocument(4, 4, 3, ColourSpace::RGB, false);
    RunOutcome balanced = run("buffers", document);
    EXPECT_EQ(balanced.buffers.allocated, 3u);
    EXPECT_EQ(balanced.buffers.freed, 3u);
    EXPECT_EQ(balanced.buffers.leaked, 0u);

    // A leak does not make the run fail, it is only reported. The count is 1 and not 4 because the
    // numbers start again with each run.
    RunOutcome leaking = run("leak", document);
    EXPECT_TRUE(leaking.succeeded());
    EXPECT_EQ(leaking.buffers.allocated, 1u);
    EXPECT_EQ(leaking.buffers.leaked, 1u);
    EXPECT_EQ(leaking.buffers.leakedBytes, 1000u);
    // The host reclaims it: the next run starts from nothing.
    EXPECT_EQ(run("invert", document).buffers.leaked, 0u);
}

// A freed buffer of a megabyte or more serves the next request of at least
// half its size with its pages already in place; a smaller request gets a
// block of its own.
TEST(HostBuffers, AFreedLargeBlockServesTheNextRequestOfAtLeastHalfItsSize) {
    BufferProcs* procs = hostBufferProcs();
    // Allocates and locks in one step and returns the address, which is what the test compares to
    // tell a reused block from a new one.
    auto blockFor = [&](int32_t size, BufferID& id) {
        EXPECT_EQ(procs->allocateProc(size, &id), 0);
        return procs->lockProc(id, 1);
    };
    BufferID first = nullptr, second = nullptr, third = nullptr, half = nullptr;
    void* block = blockFor(8 << 20, first);
    procs->freeProc(first);
    // 5 MB is more than half of the 8 MB just freed, so the same address comes back.
    EXPECT_EQ(blockFor(5 << 20, second), block);
    procs->freeProc(second);
    // 3 MB is less than half, so the 8 MB block stays free for the next request. That one asks for
    // 4 MB, exactly half, and gets it.
    EXPECT_NE(blockFor(3 << 20, third), block);
    EXPECT_EQ(blockFor(4 << 20, half), block);
    procs->freeProc(third);
    procs->freeProc(half);
}

TEST_F(FilterRunTest, RepeatedRunsKeepTheDataWordAndTheParametersHandle) {
    Document document = patternDocument(4, 4, 3, ColourSpace::RGB, false);
    run("keep", document);
    // Both values are read between the runs, so the second run can be checked to return the very
    // same ones and not merely equal contents.
    intptr_t data = session_.dataWord();
    Handle parameters = session_.parameters();
    EXPECT_NE(data, 0);
    EXPECT_TRUE(isLiveHandle(parameters));
    run("keep", document);
    EXPECT_EQ(session_.dataWord(), data);
    EXPECT_EQ(session_.parameters(), parameters);
    std::string text = log();
    // The search text spans two log lines, which ties what the filter was handed to the run count
    // it reported next. The first run finds nothing, the second finds both handles and counts to
    // 2.
    EXPECT_NE(text.find("parameters=none data=none\nruns=1 dataSize=16"), std::string::npos) << text;
    EXPECT_NE(text.find("parameters=handle data=handle\nruns=2 dataSize=16"), std::string::npos) << text;
}

TEST_F(FilterRunTest, ADisposedParametersHandleIsNotHandedBack) {
    Document document = patternDocument(4, 4, 3, ColourSpace::RGB, false);
    run("dispose-parameters", document);
    run("dispose-parameters", document);
    std::vector<std::string> lines = logLines();
    // Both runs must report that they got no parameters. A count of 1 would mean the second run
    // was given the handle that the first had disposed of.
    int none = 0;
    for (const std::string& line : lines)
        if (line.rfind("parameters=none", 0) == 0) ++none;
    EXPECT_EQ(none, 2);
}

// A padding request and the value expected in the corner outside the image: the fill value itself,
// or for the edge case the nearest image sample, which is 5.
struct PaddedRequest {
    const char* name;
    const char* actions;
    int corner;
};

// Joins the session fixture with a parameter, so each request runs against a freshly loaded filter
// and its own log.
class PaddingRunTest : public FilterRunTest, public ::testing::WithParamInterface<PaddedRequest> {};

TEST_P(PaddingRunTest, AreaBeyondTheImageIsPadded) {
    Document document = patternDocument(4, 3, 3, ColourSpace::RGB, false, 5);
    run(GetParam().actions, document);
    // The grown request is 6 x 5; "inside" is pixel (0, 0) plane 0, which is 5.
    EXPECT_NE(log().find("advanceState=0 inRowBytes=18 corner=" + std::to_string(GetParam().corner) + " inside=5"),
              std::string::npos)
        << log();
}

INSTANTIATE_TEST_SUITE_P(Requests, PaddingRunTest,
                         ::testing::Values(PaddedRequest{"White", "pad=255", 255},
                                           PaddedRequest{"Edge", "pad=edge", 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilterRunTest, AbortProcAnswersTheInterrupt) {
    Document document = patternDocument(4, 4, 3, ColourSpace::RGB, false);
    // The flag is raised before the run and stays up, so the filter's first question to abortProc
    // can already be answered with yes.
    setInterrupted(true);
    RunOutcome outcome = run("wait-abort", document);
    EXPECT_EQ(outcome.result, -128);
    EXPECT_NE(log().find("aborted=1"), std::string::npos);
}

TEST_F(FilterRunTest, AnInterruptStopsTheContinueLoopButNotFinish) {
    Document document = patternDocument(4, 4, 3, ColourSpace::RGB, false);
    setInterrupted(true);
    RunOutcome outcome = run("tiles", document);
    EXPECT_EQ(outcome.result, -128);
    // The interrupt is noticed before the first continue, so no band is processed. Start has
    // already run, however, and finish must follow it. The -128 is set by the host here, as the
    // filter itself reported no error.
    EXPECT_EQ(selectors(), (Selectors{"prepare", "start", "finish"}));
}

TEST_F(FilterRunTest, MessageBoxesGetTheScriptedAnswers) {
    Document document = patternDocument(4, 4, 3, ColourSpace::RGB, false);
    // One scripted answer for two boxes: the first takes the Yes, logged as 6, and the second
    // falls back to its default, 1. With an empty list the first box gets its default too, logged
    // as 7.
    installAnswerPolicy({ui::kAnswerYes});
    run("message", document);
    EXPECT_NE(log().find("answers=6,1"), std::string::npos);
    installAnswerPolicy({});
    run("message", document);
    EXPECT_NE(log().find("answers=7,1"), std::string::npos);  // the boxes' defaults
}

TEST_F(FilterRunTest, ProgressWithoutATerminalIsQuiet) {
    Document document = patternDocument(4, 4, 3, ColourSpace::RGB, false);
    EXPECT_TRUE(run("progress", document).succeeded());
}

TEST(FilterLibrary, RefusesWhatIsNotAFilter) {
    ScratchFolder folder;
    EXPECT_THROW(FilterLibrary(folder.path("missing.8bf")), PluginError);
    EXPECT_THROW(FilterLibrary(folder.root()), PluginError);
    writeBytes(folder.path("fake.8bf"), {'n', 'o', 't', ' ', 'E', 'L', 'F'});
    EXPECT_THROW(FilterLibrary(folder.path("fake.8bf")), PluginError);
    // This library can be loaded but has no entry point, so the message is checked as well, to
    // tell this refusal from the ones above.
    try {
        FilterLibrary library(KIVO_NOT_A_FILTER);
        FAIL();
    } catch (const PluginError& error) {
        EXPECT_NE(std::string(error.what()).find("exports no PluginMain"), std::string::npos);
    }
}

TEST(FilterListing, ModeFlagsHaveOneBitAMode) {
    // The filter's own value: grey scale to Lab and the deeper modes, not bitmap or indexed colour.
    EXPECT_EQ(modesOfFlags(0x3FFA), (std::vector<int16_t>{1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
}

}  // namespace
}  // namespace kivo::filterhost::test
