// Every effect of every module, as the filter runs it, at several worker
// counts: the bytes are those of the sequential run, every buffer is given
// back, and a cancel from another thread at any moment ends the run with
// −128 and nothing held.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kivo/pool/ThreadPool.h"
#include "kivo/testing/ChildProcess.h"
#include "kivo/testing/LoadedModule.h"
#include "kivo/testing/TestHost.h"
#include "kivo/testing/WorkerCap.h"

namespace kivo::testing {
namespace {

struct EffectCase {
    const char* module;
    const char* effect;
    const char* settings;
};

// Settings that give each effect work to do on a small image.
const EffectCase kEffects[] = {
    {"Simplify", "Simplifier One", "108,109,109,60,0;"},
    {"Simplify", "Simplifier Two", "115,109,111,80,4;"},
    {"Huewise", "Simplifier HSV", "98,109,109,60,3;"},
    {"Banded", "Simplifier Three", "108,2,3,20,120;"},
    {"Radial", "Radial Simplifier", "108,109,109,400,16;"},
    {"Radial", "Radial Screen", ""},
    {"Radial", "Radial Blur", ""},
    {"Tonemono", "Highlights White", "98,109,109,300,3;"},
    {"Tonemono", "Lowlights Black", "98,109,109,300,3;"},
    {"Tonetint", "Highlights Colour", "98,109,109,300,3,1,10;"},
    {"Spreader", "Spread White", "20;"},
    {"Spreader", "Spread Black", "44;"},
    {"Smoothing", "Gaussian Blur", "40;"},
    {"Smoothing", "Directional Blur", "12,100;"},
    {"Crispen", "Unsharp Mask", "3,10,4;"},
};

// More workers than any run has planes, and than most have bands.
const int kWorkerCounts[] = {2, 3, 7, 64};

std::string modulePath(const char* module) { return std::string(KIVO_MODULE_DIR) + "/" + module + ".plug"; }

// A photo-like image with specks for the sieves, rows padded.
TestImage picture(int32_t rows, int32_t columns, int32_t planes, int32_t mode, uint32_t seed) {
    TestImage image(rows, columns, planes, 3, mode);
    image.fillPhotoLike(seed);
    std::mt19937 random(seed);
    for (int speck = 0; speck < rows * columns / 20; ++speck)
        image.at(static_cast<int32_t>(random() % rows), static_cast<int32_t>(random() % columns),
                 static_cast<int32_t>(random() % planes)) = static_cast<uint8_t>(random());
    return image;
}

struct Outcome {
    int16_t result;
    TestImage image;
    int outstanding;
};

Outcome runEffect(const LoadedModule& module, const EffectCase& c, const TestImage& input, TestHost& host) {
    EffectHandle effect = module.create(c.effect, input.columns, input.rows);
    loadSettings(*effect, c.settings);
    host.setImage(input.rows, input.columns);
    TestImage image = input;
    PixelMap map = image.map();
    const int16_t result = effect->process(host.record(), &map, &map, false, nullptr, 0);
    return {result, image, host.outstandingBuffers()};
}

TEST(WorkerCounts, EveryEffectGivesTheSequentialBytesAtEveryCount) {
    // Small images split into planes and short bands; the large one holds
    // enough work for every banded pass to use several workers.
    const TestImage images[] = {picture(130, 47, 3, kModeRGB, 5), picture(61, 90, 4, kModeCMYK, 8),
                                picture(600, 300, 3, kModeRGB, 13)};
    for (const EffectCase& c : kEffects) {
        const LoadedModule module(modulePath(c.module));
        for (const TestImage& input : images) {
            Outcome sequential;
            {
                const WorkerCap cap(1);
                TestHost host;
                sequential = runEffect(module, c, input, host);
            }
            ASSERT_EQ(sequential.result, 0) << c.effect;
            EXPECT_NE(describeDifference(sequential.image, input), "") << c.effect << " changes the image";
            for (int workers : kWorkerCounts) {
                const WorkerCap cap(workers);
                TestHost host;
                const Outcome parallel = runEffect(module, c, input, host);
                EXPECT_EQ(parallel.result, 0) << c.effect << " with " << workers;
                EXPECT_EQ(describeDifference(parallel.image, sequential.image), "") << c.effect << " with " << workers;
                EXPECT_EQ(parallel.outstanding, 0) << c.effect << " with " << workers;
            }
        }
    }
}

// When no worker thread can be started, every effect still runs, on the
// calling thread, with the bytes of one worker and every buffer given back.
TEST(WorkerCounts, WithoutThreadsEveryEffectGivesTheSequentialBytes) {
    const TestImage input = picture(600, 300, 3, kModeRGB, 17);
    for (const EffectCase& c : kEffects) {
        const LoadedModule module(modulePath(c.module));
        Outcome sequential;
        {
            const WorkerCap cap(1);
            TestHost host;
            sequential = runEffect(module, c, input, host);
        }
        const int status = inChildProcess([&] {
            pool::setStartCheck([] { return false; });
            const WorkerCap cap(7);
            TestHost host;
            const Outcome outcome = runEffect(module, c, input, host);
            if (outcome.result != 0) return 1;
            if (describeDifference(outcome.image, sequential.image) != "") return 2;
            return outcome.outstanding == 0 ? 0 : 3;
        });
        EXPECT_EQ(status, 0) << c.effect << " (1: an error, 2: other bytes, 3: a buffer left)";
    }
}

// The sieves poll the host: a cancel raised from another thread at a random
// moment answers −128 (or 0 when the run had already ended) and leaves no
// buffer; the waiting thread never lets a worker call the host.
TEST(WorkerCounts, CancelFromAnotherThreadAtAnyMomentReleasesEverything) {
    const TestImage input = picture(240, 200, 3, kModeRGB, 21);
    std::mt19937 random(3);
    for (const EffectCase& c : kEffects) {
        const std::string name = c.effect;
        if (name.find("Simplifier") == std::string::npos && name.find("lights") == std::string::npos) continue;
        const LoadedModule module(modulePath(c.module));
        int cancelled = 0;
        for (int trial = 0; trial < 6; ++trial) {
            const WorkerCap cap(trial % 2 ? 3 : 7);
            TestHost host;
            std::atomic<bool> cancel{false};
            host.abortWhenRaised(cancel);
            const auto delay = std::chrono::microseconds(random() % 4000);
            std::thread canceller([&] {
                std::this_thread::sleep_for(delay);
                cancel.store(true);
            });
            const Outcome outcome = runEffect(module, c, input, host);
            canceller.join();
            EXPECT_TRUE(outcome.result == kResultCancelled || outcome.result == 0) << name << ": " << outcome.result;
            EXPECT_EQ(outcome.outstanding, 0) << name;
            cancelled += outcome.result == kResultCancelled;
        }
        EXPECT_GT(cancelled, 0) << name << " was never cancelled";
    }
}

}  // namespace
}  // namespace kivo::testing
