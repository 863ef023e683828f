// Whole filter runs: the filter library loaded from an install folder of its
// own, driven selector by selector by a fake host.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "FakeHost.h"
#include "TestProbe.h"

namespace kivo::testing {
namespace {

constexpr const char* kTooSmall =
    "The current image is too small for Kivo to process. Please enlarge the image canvas size";

// With no data file, the filter still finishes the run, shows one box and saves a default record.
// In that record the fields are the host window, the show-dialog flag, the memory warnings, the
// number of effects, the Stack's name and then the effects themselves.
TEST(FilterRun, WithoutDataFileTheImageComesBackUnchangedAndTheFileIsWritten) {
    FakeHost host;
    Image before = host.image();
    EXPECT_EQ(host.run(), 0);
    EXPECT_EQ(host.image().pixels, before.pixels);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "cannot open dat file");
    EXPECT_EQ(host.boxes[0].caption, "Kivo: error");
    EXPECT_EQ(host.readDataFile(), "4242:0:1:0:Custom:");
    // A run that gets as far as finish leaves the host's data word at zero. After a cancelled run
    // the word stays set, see StateOfACancelledRunCarriesIntoTheNextRun.
    EXPECT_EQ(host.dataWord(), 0);
}

TEST(FilterRun, DataFileOfTheSameHostWindowIsAppliedAndCarriedIntoTheNextRun) {
    FakeHost host;
    host.writeDataFile("4242:1:0:2:Mine:Invert;Unknown,1;Invert;");
    Image before = host.image();
    EXPECT_EQ(host.run(), 0);
    EXPECT_EQ(host.image().pixels, before.pixels);  // inverted twice
    EXPECT_TRUE(host.boxes.empty());
    // The unknown effect is dropped; the show-dialog flag is never carried.
    EXPECT_EQ(host.readDataFile(), "4242:0:0:2:Mine:Invert;Invert;");

    // The second run reads this newer file in place of what the first run saved. One Invert is
    // enough to show in the picture: the fake host's sample of 10 becomes 255 - 10 = 245.
    host.writeDataFile("4242:0:1:1:Mine:Invert;");
    EXPECT_EQ(host.run(), 0);
    EXPECT_EQ(host.image().at(0, 0, 0), 245);
}

// The first field, 99, does not match the host window 4242, so the saved Invert is not applied.
// Unlike a missing file this raises no box, and the finish replaces the record with the defaults.
TEST(FilterRun, DataFileOfAnotherHostWindowIsIgnored) {
    FakeHost host;
    host.writeDataFile("99:0:0:1:Mine:Invert;");
    Image before = host.image();
    EXPECT_EQ(host.run(), 0);
    EXPECT_EQ(host.image().pixels, before.pixels);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(host.readDataFile(), "4242:0:1:0:Custom:");
}

// The limit lies between 160 and 161 columns. The accepted cases have no data file on purpose: the
// box about it proves that they got past the size check, while grey scale is refused without a
// box.
TEST(FilterRun, RefusesGreyScaleAndImagesOf160ColumnsOrFewer) {
    struct Case {
        int16_t mode;
        int32_t columns;
        int16_t result;
        const char* box;
    };
    const Case cases[] = {
        {kModeGreyScale, 400, kResultUnsupportedMode, nullptr},
        {kModeRGB, 160, kResultCancelled, kTooSmall},
        {kModeRGB, 161, 0, "cannot open dat file"},
        {kModeCMYK, 1000, 0, "cannot open dat file"},
    };
    for (const Case& c : cases) {
        FakeHost host;
        host.setImage(makeImage(3, c.columns, c.mode == kModeCMYK ? 4 : 3, 7), c.mode);
        EXPECT_EQ(host.run(), c.result) << c.columns;
        if (c.box) {
            ASSERT_EQ(host.boxes.size(), 1u);
            EXPECT_EQ(host.boxes[0].text, c.box);
        } else {
            EXPECT_TRUE(host.boxes.empty());
        }
    }
}

TEST(FilterRun, AFailingEffectStopsTheStackLeavesTheOutputAndKeepsTheDataFile) {
    FakeHost host;
    // Fail answers the negated value of its setting, so 108 gives -108, which the test expects
    // back as kResultOutOfMemory. The Invert before it has already run by then, yet the host's
    // picture must stay as it was.
    const std::string saved = "4242:0:1:3:Custom:Invert;Fail,108;Invert;";
    host.writeDataFile(saved);
    Image before = host.image();
    // The selectors are sent one by one so that picture and file can be checked right after the
    // failed start.
    EXPECT_EQ(host.call(kSelectorPrepare), 0);
    EXPECT_EQ(host.call(kSelectorStart), kResultOutOfMemory);
    EXPECT_EQ(host.image().pixels, before.pixels);
    EXPECT_EQ(host.readDataFile(), saved);
    // The host sends no finish; the next run reuses the same state.
    EXPECT_EQ(host.run(), kResultOutOfMemory);
}

// An effect that cannot be restored, for lack of memory or because it threw
// (stopped at the entry point): the host gets an answer, the Stack, the
// catalogue and the modules are released at once, and the data file keeps
// the last applied run.
TEST(FilterRun, AFailedRestoreIsAnsweredAndReleasesEverythingLoaded) {
    struct Case {
        const char* stack;
        int16_t result;
    };
    // Short reports a lack of memory through errno, Throw,1 through std::bad_alloc, and both must
    // give the same answer. Throw,2 throws another exception, which becomes the general answer -1.
    // The Invert in front means that one effect has been restored before the failure.
    for (const Case& c : {Case{"Invert;Short;", kResultOutOfMemory}, Case{"Invert;Throw,1;", kResultOutOfMemory},
                          Case{"Invert;Throw,2;", -1}}) {
        FakeHost host;
        const std::string saved = std::string("4242:0:1:2:Custom:") + c.stack;
        host.writeDataFile(saved);
        Image before = host.image();
        EXPECT_EQ(host.call(kSelectorPrepare), 0);
        EXPECT_EQ(host.call(kSelectorStart), c.result) << c.stack;
        // The probe record lives inside the test module, so a null here shows that the library was
        // unloaded without waiting for a finish.
        EXPECT_EQ(host.probe(), nullptr) << "the test module is still loaded";
        EXPECT_EQ(host.image().pixels, before.pixels);
        EXPECT_EQ(host.readDataFile(), saved);

        // The same host must be able to load everything again after the release: the new file
        // holds one Invert, which takes 10 to 245.
        host.writeDataFile("4242:0:1:1:Custom:Invert;");
        EXPECT_EQ(host.run(), 0);
        EXPECT_EQ(host.image().at(0, 0, 0), 245);
    }
}

TEST(FilterRun, AbortRightAfterTheImageRequestCancels) {
    FakeHost host;
    host.writeDataFile("4242:0:1:1:Custom:Invert;");
    // The fake host answers yes to the abort question, so start must give up before the saved
    // Invert reaches the picture.
    host.abortAnswer = true;
    Image before = host.image();
    EXPECT_EQ(host.call(kSelectorPrepare), 0);
    EXPECT_EQ(host.call(kSelectorStart), kResultCancelled);
    EXPECT_EQ(host.image().pixels, before.pixels);
}

TEST(FilterRun, StateOfACancelledRunCarriesIntoTheNextRun) {
    FakeHost host;
    host.writeDataFile("4242:0:0:0:Custom:");  // memory warnings off
    host.setImage(makeImage(2, 100, 3, 0));  // too narrow: cancelled before the data file is read
    EXPECT_EQ(host.run(), kResultCancelled);
    // No finish follows a cancelled start, so the state stays with the host and the next run picks
    // it up.
    EXPECT_NE(host.dataWord(), 0);
    host.setImage(makeImage(2, 300, 3, 0));
    EXPECT_EQ(host.run(), 0);
    // The third field must still be 0; a default record would have 1 there.
    EXPECT_EQ(host.readDataFile(), "4242:0:0:0:Custom:");
}

TEST(FilterRun, UnknownSelectorIsNotHandled) {
    FakeHost host;
    EXPECT_EQ(host.call(6), kResultSelectorNotHandled);
    // The refused selector must not spoil the state: a normal prepare still succeeds after it.
    EXPECT_EQ(host.call(kSelectorPrepare), 0);
}

// Each pass removes just one callback, so either one missing is enough for a refusal. The data
// word and the parameters must stay empty after every selector, which shows that the check comes
// before anything is allocated for the host.
TEST(FilterRun, UnsuitableHostIsRefusedAtEveryCallAndNoStateIsKept) {
    for (bool dropAdvance : {true, false}) {
        FakeHost host;
        if (dropAdvance)
            host.record().advanceState = nullptr;
        else
            host.record().displayPixels = nullptr;
        for (int16_t selector : {kSelectorParameters, kSelectorPrepare, kSelectorStart, kSelectorFinish}) {
            EXPECT_EQ(host.call(selector), kResultUnsuitableHost);
            EXPECT_EQ(host.dataWord(), 0);
            EXPECT_EQ(host.record().parameters, nullptr);
        }
    }
}

TEST(FilterRun, TransparencyPlaneBecomesTheMaskAndIsCopiedUnchanged) {
    FakeHost host;
    // Four interleaved planes: three of colour, filled with 50, and one of transparency. The
    // single 77 makes a change to the transparency plane visible.
    Image image = makeImage(3, 200, 4, 50);
    image.at(1, 1, 3) = 77;
    host.setImage(image);
    host.record().inLayerPlanes = host.record().outLayerPlanes = 3;
    host.record().inTransparencyMask = host.record().outTransparencyMask = 1;
    host.writeDataFile("4242:0:1:2:Custom:Probe;Invert;");
    EXPECT_EQ(host.call(kSelectorPrepare), 0);
    EXPECT_EQ(host.call(kSelectorStart), 0);

    // The record is read between start and finish, while the run still has the module open.
    ProbeRecord* probe = host.probe();
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(probe->sameMap);
    EXPECT_EQ(probe->map.pixelStride, 4);
    // 200 columns of 4 bytes make a row of 800 bytes.
    EXPECT_EQ(probe->map.rowStride, 800);
    EXPECT_EQ(probe->factoryWidth, 200);
    EXPECT_EQ(probe->factoryHeight, 3);
    ASSERT_TRUE(probe->hasMask);
    EXPECT_EQ(probe->mask.pixelStride, 4);
    // The mask shares the picture's memory and begins 3 bytes in, at the fourth byte of the first
    // pixel. That is why its pixel stride is 4 as well.
    EXPECT_EQ(static_cast<uint8_t*>(probe->mask.data) - static_cast<uint8_t*>(probe->map.data), 3);
    EXPECT_EQ(host.call(kSelectorContinue), 0);
    EXPECT_EQ(host.call(kSelectorFinish), 0);
    // Invert takes the colour sample 50 to 205, while the 77 in the fourth plane comes back
    // untouched.
    EXPECT_EQ(host.image().at(0, 0, 0), 205);
    EXPECT_EQ(host.image().at(1, 1, 3), 77);
}

TEST(FilterRun, FloatingSelectionMaskWinsOverTheTransparencyPlane) {
    FakeHost host;
    host.setImage(makeImage(2, 200, 4, 0));
    // 2 rows of 200 bytes, one byte for each pixel. Both kinds of mask are offered to the filter,
    // and the pointer and strides below tell which one it chose.
    uint8_t maskPlane[400] = {};
    host.record().isFloating = 1;
    host.record().maskData = maskPlane;
    host.record().maskRowBytes = 200;
    host.record().inLayerPlanes = 3;
    host.record().inTransparencyMask = 1;
    host.writeDataFile("4242:0:1:1:Custom:Probe;");
    EXPECT_EQ(host.call(kSelectorPrepare), 0);
    EXPECT_EQ(host.call(kSelectorStart), 0);
    ProbeRecord* probe = host.probe();
    ASSERT_TRUE(probe && probe->hasMask);
    EXPECT_EQ(probe->mask.data, maskPlane);
    EXPECT_EQ(probe->mask.pixelStride, 1);
    EXPECT_EQ(probe->mask.rowStride, 200);
    EXPECT_EQ(host.call(kSelectorContinue), 0);
    EXPECT_EQ(host.call(kSelectorFinish), 0);
}

// Without modules the saved Invert cannot be restored. The run still succeeds, and the file is
// written back with an empty Stack and a count of 0.
TEST(ModuleLoading, MissingModulesFolderShowsOneBoxAndDropsTheSavedStack) {
    FakeHost::Install install;
    install.modulesFolder = false;
    FakeHost host(install);
    host.writeDataFile("4242:0:1:1:Custom:Invert;");
    EXPECT_EQ(host.run(), 0);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "Failed to load any Kivo Plugins");
    EXPECT_EQ(host.boxes[0].caption, "Kivo Error");
    EXPECT_EQ(host.readDataFile(), "4242:0:1:0:Custom:");
}

TEST(ModuleLoading, ALibraryWithoutTheExportIsReportedAndTheOthersStillLoad) {
    FakeHost::Install install;
    install.modules = {"TestEffects.plug", "NoExport.plug"};
    FakeHost host(install);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // filter scans the folder. Two files are now unusable, yet just one box is expected, and
    // Invert from the good module still turns 10 into 245.
    std::ofstream(host.folder() / "KivoPlgs" / "garbage.plug") << "not a library";
    host.writeDataFile("4242:0:1:1:Custom:Invert;");
    EXPECT_EQ(host.run(), 0);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "Failed to Load Plugin");
    EXPECT_EQ(host.boxes[0].caption, "Failed to Load Plugin");
    EXPECT_EQ(host.image().at(0, 0, 0), 245);
}

// Reading and saving each report their own failure, in that order, and neither makes the run fail.
// The last check makes sure that the filter does not create the folder itself.
TEST(ModuleLoading, MissingDataFolderIsReportedAtStartAndAtFinish) {
    FakeHost::Install install;
    install.dataFolder = false;
    FakeHost host(install);
    EXPECT_EQ(host.run(), 0);
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[0].text, "cannot open dat file");
    EXPECT_EQ(host.boxes[1].text, "cannot save to dat file");
    EXPECT_FALSE(std::filesystem::exists(host.folder() / "Data"));
}

}  // namespace
}  // namespace kivo::testing
