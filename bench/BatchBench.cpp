// Speed of the host program over a batch of 12-megapixel photographs with one
// Stack: the filter's dialog driven for every image (`--stack`) against a
// repeated run of the same Stack (`--host-window`, no dialog), per image; and
// the whole batch in one process against GNU parallel with one process per
// image on every core. It prints figures beside the goals and never fails on
// time.
//
//   batch_bench [--images N] [--photo IMAGE]
//
// The photos (JPEG, distinct shifts of one tiled photograph, see TiledPhoto.h)
// are made once into a temporary folder with a private install folder.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "InstallFolder.h"
#include "TiledPhoto.h"
#include "images/ImageFile.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kWidth = 4000, kHeight = 3000;
constexpr const char* kStackText = "Gaussian Blur,4;Unsharp Mask,2,10,4;";
constexpr const char* kHostWindow = "7";
constexpr int32_t kRounds = 3;  // per-image figures are the best of these, against a loaded machine
// The dialog's cost is judged on the whole process; the batch scales per core
// over whole waves; one process keeps within kOneProcessGoal x GNU parallel.
constexpr double kDialogGoal = 0.05, kScalingGoal = 0.8, kOneProcessGoal = 1.5;

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Runs command through the shell; its standard output and error, the wall
// seconds, and whether it exited 0.
struct Outcome {
    std::string output;
    double seconds = 0;
    bool ok = false;
};

Outcome run(const std::string& command) {
    Outcome outcome;
    const auto start = std::chrono::steady_clock::now();
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.output.append(buffer, got);
        outcome.ok = pclose(pipe) == 0;
    }
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return outcome;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Batch {
    fs::path folder, plugin, stackFile;
    std::vector<std::string> inputs;

    std::string filterhost(const std::string& what, const std::string& threads) const {
        return (threads.empty() ? "" : "KIVO_THREADS=" + threads + " ") + quoted(KIVO_FILTERHOST) +
               " run --timings --plugin " + quoted((plugin / "KivoStack.8bf").string()) + " " + what;
    }
    std::string output(const std::string& outFolder, size_t k) const {
        return (folder / outFolder / fs::path(inputs[k]).filename()).string();
    }
    void seedDataFile() const {
        std::ofstream(plugin / "Data" / "KivoStack.dat") << kHostWindow << ":0:1:1:Bench:" << kStackText;
    }
    // One process over every image; the filter seconds of each image by its
    // input, from the --timings lines.
    bool oneProcess(const std::string& what, const std::string& outFolder, const std::string& threads,
                    std::map<std::string, double>& filterSeconds, double& wall) const {
        fs::create_directories(folder / outFolder);
        std::string command = filterhost(what, threads);
        for (size_t k = 0; k < inputs.size(); ++k) command += " " + quoted(inputs[k]) + " " + quoted(output(outFolder, k));
        const Outcome outcome = run(command);
        wall = outcome.seconds;
        if (!outcome.ok) {
            std::printf("the host program failed: %s\n", outcome.output.c_str());
            return false;
        }
        for (const std::string& input : inputs) {
            const size_t at = outcome.output.find(input + ": read ");
            double read, filter;
            if (at == std::string::npos ||
                std::sscanf(outcome.output.c_str() + at + input.size(), ": read %lf s, filter %lf s", &read, &filter) != 2)
                return false;
            auto [entry, added] = filterSeconds.emplace(input, filter);
            if (!added) entry->second = std::min(entry->second, filter);
        }
        return true;
    }
};

bool sameFiles(const fs::path& a, const fs::path& b) {
    std::ifstream left(a, std::ios::binary), right(b, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(left), {}) == std::string(std::istreambuf_iterator<char>(right), {});
}

bool sameOutputs(const Batch& batch, const std::string& first, const std::string& second) {
    for (size_t k = 0; k < batch.inputs.size(); ++k)
        if (!sameFiles(batch.output(first, k), batch.output(second, k))) return false;
    return true;
}

std::vector<double> valuesOf(const std::map<std::string, double>& byInput) {
    std::vector<double> values;
    for (const auto& [input, seconds] : byInput) values.push_back(seconds);
    return values;
}

void printPerImage(const Batch& batch) {
    std::map<std::string, double> dialog, repeated;
    double dialogWall = 0, repeatedWall = 0, wall = 0;
    for (int32_t round = 0; round < kRounds; ++round) {
        if (!batch.oneProcess("--stack " + quoted(batch.stackFile.string()), "stack", "", dialog, wall)) return;
        dialogWall = round ? std::min(dialogWall, wall) : wall;
        batch.seedDataFile();
        if (!batch.oneProcess(std::string("--host-window ") + kHostWindow, "repeat", "", repeated, wall)) return;
        repeatedWall = round ? std::min(repeatedWall, wall) : wall;
    }
    const double images = static_cast<double>(batch.inputs.size());
    const double withDialog = median(valuesOf(dialog)), without = median(valuesOf(repeated));
    const double added = withDialog / without - 1;
    const double addedToProcess = dialogWall / repeatedWall - 1;
    std::printf("per image (median of the filter's time, best of %d rounds), all threads:\n", kRounds);
    std::printf("  --stack (dialog: Load Stack, OK)  %8.3f s\n", withDialog);
    std::printf("  --host-window (repeated run)      %8.3f s\n", without);
    std::printf("  the dialog adds to the filter      %7.1f %%\n", 100 * added);
    std::printf("  whole process / image             %8.3f s   %.3f s repeated (read, filter, write)\n",
                dialogWall / images, repeatedWall / images);
    std::printf("  the dialog adds to the process     %7.1f %%   goal under %.0f %%   %s\n", 100 * addedToProcess,
                100 * kDialogGoal, addedToProcess < kDialogGoal ? "met" : "NOT met");
    std::printf("  outputs of the two equal           %s\n", sameOutputs(batch, "stack", "repeat") ? "yes" : "NO");
}

// GNU parallel over the images, one process an image with one thread each;
// the wall seconds, or a negative number when it failed.
double parallelBatch(const Batch& batch, const std::string& what, unsigned cores) {
    fs::create_directories(batch.folder / "parallel");
    std::string command = "KIVO_THREADS=1 parallel --halt now,fail=1 -j " + std::to_string(cores) + " " +
                          batch.filterhost(what, "") + " {} " + quoted((batch.folder / "parallel").string()) + "/{/} :::";
    for (const std::string& input : batch.inputs) command += " " + quoted(input);
    const Outcome outcome = run(command);
    if (!outcome.ok) std::printf("GNU parallel failed (Debian package parallel): %s\n", outcome.output.c_str());
    return outcome.ok ? outcome.seconds : -1;
}

void printBatch(const Batch& batch, unsigned cores) {
    const std::string what = "--stack " + quoted(batch.stackFile.string());
    std::map<std::string, double> unused;
    double oneThread = INFINITY, allThreads = INFINITY, parallel = INFINITY, wall = 0;
    for (int32_t round = 0; round < kRounds; ++round) {
        if (!batch.oneProcess(what, "one-thread", "1", unused, wall)) return;
        oneThread = std::min(oneThread, wall);
        if (!batch.oneProcess(what, "all-threads", "", unused, wall)) return;
        allThreads = std::min(allThreads, wall);
        if ((wall = parallelBatch(batch, what, cores)) < 0) return;
        parallel = std::min(parallel, wall);
    }
    // A process of its own for one image, run alone: what a slot of the
    // parallel batch costs on an idle machine.
    std::vector<double> alone;
    fs::create_directories(batch.folder / "alone");
    for (size_t k = 0; k < std::min<size_t>(batch.inputs.size(), 5); ++k) {
        const Outcome outcome = run(batch.filterhost(what, "1") + " " + quoted(batch.inputs[k]) + " " +
                                    quoted(batch.output("alone", k)));
        if (outcome.ok) alone.push_back(outcome.seconds);
    }
    // Images of equal cost run in whole waves of one a core.
    const size_t images = batch.inputs.size();
    const double ceiling = static_cast<double>(images) / static_cast<double>((images + cores - 1) / cores);
    const double scaling = oneThread / parallel;
    std::printf("whole batch of %zu images, %u cores (best of %d rounds):\n", images, cores, kRounds);
    std::printf("  one process, KIVO_THREADS=1                   %8.2f s\n", oneThread);
    std::printf("  one process, all threads (KIVO_THREADS unset) %8.2f s   %5.2fx\n", allThreads,
                oneThread / allThreads);
    std::printf("  GNU parallel -j %-2u, KIVO_THREADS=1 each       %8.2f s   %5.2fx = %.2f x the cores   goal %.1f   %s\n",
                cores, parallel, scaling, scaling / cores, kScalingGoal,
                scaling >= kScalingGoal * cores ? "met" : "NOT met");
    std::printf("  at most, in whole waves of %u                   %5.2fx = %.2f x the cores\n", cores, ceiling,
                ceiling / cores);
    std::printf("  one process, all threads, against GNU parallel %6.2fx its time   goal within %.1fx   %s\n",
                allThreads / parallel, kOneProcessGoal, allThreads <= kOneProcessGoal * parallel ? "met" : "NOT met");
    if (!alone.empty())
        std::printf("  a process an image, alone (median)            %8.3f s   %.3f s an image in one process\n",
                    median(alone), oneThread / static_cast<double>(images));
    std::printf("  outputs equal to one process                  %s\n",
                sameOutputs(batch, "one-thread", "parallel") && sameOutputs(batch, "one-thread", "all-threads") ? "yes"
                                                                                                           : "NO");
}

// The machine is shared: its load shows how far the figures can be trusted.
void printLoad(const char* when, unsigned cores) {
    double load[3] = {};
    std::ifstream("/proc/loadavg") >> load[0] >> load[1] >> load[2];
    std::printf("load average %s: %.2f %.2f %.2f on %u cores\n", when, load[0], load[1], load[2], cores);
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int32_t images = 60;  // four whole waves on 15 cores
    std::string photoPath = KIVO_SOURCE_DIR "/samples/astronaut.png";
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--images" && i + 1 < argc) {
            images = std::max(1, std::atoi(argv[++i]));
        } else if (argument == "--photo" && i + 1 < argc) {
            photoPath = argv[++i];
        } else {
            std::fprintf(stderr, "usage: batch_bench [--images N] [--photo IMAGE]\n");
            return 2;
        }
    }
    Batch batch;
    batch.folder = fs::temp_directory_path() / ("kivo-batch-bench-" + std::to_string(getpid()));
    batch.plugin = batch.folder / "plugin";
    if (!makeInstallFolder(batch.plugin)) {
        std::fprintf(stderr, "batch_bench: cannot make an install folder in %s\n", batch.folder.c_str());
        return 1;
    }
    try {
        const kivo::hostkit::Document photo = kivo::filterhost::readImageFile(photoPath);
        fs::create_directories(batch.folder / "photos");
        for (int32_t k = 0; k < images; ++k) {
            const std::string name = (batch.folder / "photos" / ("photo-" + std::to_string(k) + ".jpg")).string();
            kivo::filterhost::writeImageFile(name, tiledPhoto(photo, kWidth, kHeight, 97 * k, 61 * k), {});
            batch.inputs.push_back(name);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "batch_bench: %s\n", error.what());
        fs::remove_all(batch.folder);
        return 1;
    }
    batch.stackFile = batch.folder / "Bench.stk";
    std::ofstream(batch.stackFile) << "2:" << kStackText;

    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::printf("%d JPEG photos of %d x %d (%s, tiled and shifted), Stack %s, JPEG out\n", images, kWidth, kHeight,
                fs::path(photoPath).filename().c_str(), kStackText);
    printLoad("before", cores);
    printPerImage(batch);
    printBatch(batch, cores);
    printLoad("after", cores);
    fs::remove_all(batch.folder);
    return 0;
}
