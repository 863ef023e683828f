// The filter stage alone: the empty Stack on a 12-megapixel photo through the
// host's run code, as an editor's repeated filter runs it (no dialog; the
// filter repeats the Stack its data file holds for the host window): the
// input and output delivered, the filter's pass, the output written back.
// Beside it the machine's copy rate, memcpy of the image's bytes on one
// thread and in row bands on every worker, and the stage's time as that many
// copies of the image.
//
//   stage_bench [--runs N]
//
// The first run (fresh delivery storage) is shown apart from the best and the
// median of the runs after it; every run must give the image back unchanged.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "InstallFolder.h"
#include "TiledPhoto.h"
#include "images/ImageFile.h"
#include "kivo/pool/ThreadPool.h"
#include "kivo/system/Processors.h"
#include "run/FilterRun.h"
#include "run/Plugin.h"

namespace {

using namespace kivo::hostkit;
using Clock = std::chrono::steady_clock;

constexpr int32_t kWidth = 4000, kHeight = 3000;
constexpr intptr_t kHostWindow = 7;

double secondsOf(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The best of runs copies of bytes from one buffer to another, in row bands
// on up to threads workers.
double bestCopy(const Document& from, std::vector<uint8_t>& to, int32_t threads, int runs) {
    double best = 1e9;
    for (int k = 0; k < runs; ++k)
        best = std::min(best, secondsOf([&] {
            kivo::pool::shareRows(from.height, from.rowBytes() * 2, threads, [&](int32_t first, int32_t end) {
                std::memcpy(to.data() + first * from.rowBytes(), from.row(first),
                            static_cast<size_t>(end - first) * from.rowBytes());
            });
        }));
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 20;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--runs" && i + 1 < argc) {
            runs = std::max(2, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: stage_bench [--runs N]\n");
            return 2;
        }
    }
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("kivo-stage-bench-" + std::to_string(getpid()));
    if (!makeInstallFolder(folder / "plugin")) {
        std::fprintf(stderr, "stage_bench: the built filter is missing\n");
        return 1;
    }
    // The empty Stack, as the filter keeps it for the host window.
    std::ofstream(folder / "plugin" / "Data" / "KivoStack.dat") << kHostWindow << ":0:1:1:Custom:";

    const Document photo = tiledPhoto(kivo::filterhost::readImageFile(KIVO_SOURCE_DIR "/samples/astronaut.png"),
                                      kWidth, kHeight);
    const double megabytes = static_cast<double>(photo.pixels.size()) / 1e6;
    const int32_t workers = kivo::system::threadsAllowed();

    std::vector<double> stage;
    int exitStatus = 0;
    {
        FilterLibrary library((folder / "plugin" / "KivoStack.8bf").string());
        FilterSession session(library.entry(), kHostWindow);
        Document document = photo;
        RunRequest request;
        request.filterRect = wholeImage(document);
        for (int k = 0; k < runs && exitStatus == 0; ++k) {
            RunOutcome outcome;
            stage.push_back(secondsOf([&] { outcome = session.run(document, request); }));
            if (!outcome.succeeded() || document.pixels != photo.pixels) {
                std::fprintf(stderr, "stage_bench: run %d: the filter answered %d (%s), or changed the image\n", k,
                             outcome.result, outcome.stage.c_str());
                exitStatus = 1;
            }
        }
    }
    fs::remove_all(folder);
    if (exitStatus != 0) return exitStatus;

    std::vector<uint8_t> target(photo.pixels.size(), 1);
    const double one = bestCopy(photo, target, 1, runs), all = bestCopy(photo, target, workers, runs);
    const std::vector<double> after(stage.begin() + 1, stage.end());
    const double best = *std::min_element(after.begin(), after.end());
    std::printf("empty Stack's filter stage, %d x %d RGB (%.0f MB), %d workers, %d runs:\n", kWidth, kHeight, megabytes,
                workers, runs);
    std::printf("  first run %7.1f ms   best after it %7.1f ms   median %7.1f ms\n", stage[0] * 1e3, best * 1e3,
                median(after) * 1e3);
    std::printf("  one copy of the image: one thread %6.1f ms (%5.1f GB/s), %d workers %6.1f ms (%5.1f GB/s)\n",
                one * 1e3, megabytes / 1e3 / one, workers, all * 1e3, megabytes / 1e3 / all);
    std::printf("  the best stage is %.1f copies on every worker\n", best / all);
    return 0;
}
