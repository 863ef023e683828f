// Speed and peak work memory of the tone effects and Simplifier Three on a
// photograph, one thread, each with its default settings.
//
//   tone_bench PHOTO [--runs N] [--no-peers]
//
// Each effect is made by the factory of its built module for the whole
// photograph and run as the filter runs it: final render, in place, with the
// host's buffer services, whose accounting gives the peak of the work
// buffers (the host's view, which the memory check estimates). Beside them
// the bench times scikit-image's area opening of one plane at the tone
// effects' area (tone_peer.py), the operation one tone run must beat. The
// memory check budgets 31 bytes a pixel for Simplifier Three.
// A 12-megapixel photo mosaic: tone_peer.py mosaic OUT.png 4000 3000 PHOTO...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "images/ImageFile.h"
#include "kivo/framework/MapLayout.h"
#include "kivo/testing/LoadedModule.h"
#include "kivo/testing/TestHost.h"

namespace {

using kivo::testing::LoadedModule;
using kivo::testing::TestHost;

struct Run {
    const char* module;
    const char* effect;
};

constexpr Run kRuns[] = {
    {"Tonemono", "Highlights White"},
    {"Tonemono", "Lowlights Black"},
    {"Tonetint", "Highlights Colour"},
    {"Banded", "Simplifier Three"},
};
constexpr int32_t kToneArea = 1000;

void printPeers(const std::string& photo) {
    const std::filesystem::path script = std::filesystem::path(__FILE__).parent_path() / "tone_peer.py";
    const std::string command =
        "/usr/bin/python3 '" + script.string() + "' time '" + photo + "' " + std::to_string(kToneArea);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
        char plane[64];
        double seconds = 0;
        if (std::sscanf(line, "%63s %lf", plane, &seconds) == 2)
            std::printf("%-40s %9.3f\n", ("skimage area_opening, " + std::string(plane)).c_str(), seconds);
    }
    pclose(pipe);
}

}  // namespace

int main(int argc, char** argv) {
    std::string photoPath;
    int runs = 1;
    bool peers = true;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (argument == "--no-peers")
            peers = false;
        else
            photoPath = argument;
    }
    if (photoPath.empty()) {
        std::fprintf(stderr, "usage: tone_bench PHOTO [--runs N] [--no-peers]\n");
        return 2;
    }
    const kivo::hostkit::Document photo = kivo::filterhost::readImageFile(photoPath);
    const double n = double(photo.width) * photo.height;
    std::printf("photo %d x %d (%.1f Mpixel), %d plane(s)\n", photo.width, photo.height, n / 1e6, photo.planes);
    std::printf("%-40s %9s %9s %10s %12s\n", "run (defaults)", "seconds", "Mpixel/s", "peak MB", "bytes/pixel");
    for (const Run& run : kRuns) {
        LoadedModule module(KIVO_MODULE_DIR "/" + std::string(run.module) + ".plug");
        double best = std::numeric_limits<double>::infinity();
        size_t peak = 0;
        int16_t result = 0;
        for (int k = 0; k < runs; ++k) {
            TestHost host;
            host.setImage(photo.height, photo.width);
            kivo::testing::EffectHandle effect = module.create(run.effect, photo.width, photo.height);
            kivo::hostkit::PixelBytes pixels = photo.pixels;
            PixelMap map = kivo::pixelMapOver(
                pixels.data(), kivo::MapLayout{.rows = photo.height, .columns = photo.width,
                                               .imageMode = photo.imageMode, .pixelStride = photo.planes,
                                               .rowStride = photo.width * photo.planes});
            const auto start = std::chrono::steady_clock::now();
            result = effect->process(host.record(), &map, &map, false, nullptr, 0);
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            peak = host.peakBytes();
        }
        std::printf("%-40s %9.3f %9.2f %10.1f %12.2f%s\n", run.effect, best, n / best / 1e6, peak / 1e6, peak / n,
                    result ? " error" : "");
    }
    if (peers) printPeers(photoPath);
    return 0;
}
