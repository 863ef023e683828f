// The GIMP plug-in's bridge: the time of the non-interactive procedure
// plug-in-kivo-stack on a 12-megapixel photo inside GIMP (GIMP's own start
// and the file's load excluded; the plug-in's start, the pixels' way in and
// out and GIMP's merge included) beside filterhost run --stack-text on the
// same photo and Stack (its filter time, the goal's measure, and its whole
// run with the PNG read and written), for a light Stack and a heavy one; and
// the bridge alone: the procedure with the empty Stack (typed as a blank
// Stack text, since an empty one asks for a repeat). It prints figures beside
// the goal and never fails on time.
//
//   gimp_bench [--photo IMAGE]
//
// GIMP runs headless (gimp-console-2.10) with a private profile in a
// temporary folder, where scripts/install-gimp.sh installs the plug-in; each
// call is timed by files the Script-Fu batch writes just before and after it.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TiledPhoto.h"
#include "images/ImageFile.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kWidth = 4000, kHeight = 3000;
constexpr const char* kStacks[] = {"Gaussian Blur,4;Unsharp Mask,2,10,4;",
                                   "Simplifier One,108,109,109,300,0;Unsharp Mask,2,10,4;"};
constexpr int kRounds = 3;  // figures are the best of these, against a loaded machine
constexpr double kGoal = 0.10;

std::string quoted(const std::string& text) { return "'" + text + "'"; }

bool run(const std::string& command, std::string* output = nullptr) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return false;
    std::string text;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
    if (output) *output = text;
    return pclose(pipe) == 0;
}

double secondsBetween(const fs::path& start, const fs::path& end) {
    return std::chrono::duration<double>(fs::last_write_time(end) - fs::last_write_time(start)).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::string source = KIVO_SOURCE_DIR "/samples/astronaut.png";
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::string(argv[i]) == "--photo") source = argv[i + 1];
    const fs::path folder = fs::temp_directory_path() / ("kivo-gimp-bench-" + std::to_string(getpid()));
    fs::create_directories(folder / "profile");
    struct Cleanup {
        fs::path path;
        ~Cleanup() { fs::remove_all(path); }
    } cleanup{folder};

    const std::string photo = (folder / "photo.png").string();
    kivo::filterhost::WriteOptions fast;
    kivo::filterhost::writeImageFile(photo, tiledPhoto(kivo::filterhost::readImageFile(source), kWidth, kHeight), fast);

    double filterhostBest[std::size(kStacks)] = {}, filterhostWholeBest[std::size(kStacks)] = {};
    for (size_t stack = 0; stack < std::size(kStacks); ++stack)
        for (int round = 0; round < kRounds; ++round) {
            std::string output;
            const std::string command = quoted(KIVO_FILTERHOST) + " run --timings --plugin " +
                                        quoted(KIVO_PLUGIN_DIR "/KivoStack.8bf") + " --stack-text " +
                                        quoted(kStacks[stack]) + " " + quoted(photo) + " " +
                                        quoted((folder / "filterhost.png").string());
            double read = 0, filter = 0;
            size_t at = 0;
            const auto start = std::chrono::steady_clock::now();
            const bool ran = run(command, &output);
            const double whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (!ran || (at = output.find(": read ")) == std::string::npos ||
                std::sscanf(output.c_str() + at, ": read %lf s, filter %lf s", &read, &filter) != 2) {
                std::printf("filterhost failed: %s\n", output.c_str());
                return 1;
            }
            filterhostBest[stack] = round ? std::min(filterhostBest[stack], filter) : filter;
            filterhostWholeBest[stack] = round ? std::min(filterhostWholeBest[stack], whole) : whole;
        }

    const std::string profile = (folder / "profile").string();
    std::string output;
    if (!run("GIMP2_DIRECTORY=" + quoted(profile) + " " + quoted(KIVO_SOURCE_DIR "/scripts/install-gimp.sh") + " " +
                 quoted(KIVO_BUILD_DIR),
             &output)) {
        std::printf("the plug-in could not be installed: %s\n", output.c_str());
        return 1;
    }
    std::ofstream script(folder / "bench.scm");
    script << "(define (mark path) (close-output-port (open-output-file path)))\n"
              "(define photo (car (gimp-file-load RUN-NONINTERACTIVE \""
           << photo << "\" \"" << photo << "\")))\n";
    // Call c: the empty Stack for the first rounds, then each Stack in turn.
    const auto call = [&](int c) { return "call-" + std::to_string(c); };
    const int calls = kRounds * static_cast<int>(1 + std::size(kStacks));
    for (int c = 0; c < calls; ++c) {
        const int stack = c / kRounds - 1;
        script << "(let* ((img (car (gimp-image-duplicate photo))) (drw (car (gimp-image-get-active-drawable img))))\n"
               << "  (mark \"" << (folder / (call(c) + "-start")).string() << "\")\n"
               << "  (plug-in-kivo-stack RUN-NONINTERACTIVE img drw \"\" \"" << (stack < 0 ? " " : kStacks[stack])
               << "\")\n"
               << "  (mark \"" << (folder / (call(c) + "-end")).string() << "\")\n"
               << "  (gimp-image-delete img))\n";
    }
    script.close();
    if (!run("GIMP2_DIRECTORY=" + quoted(profile) + " " + quoted(KIVO_GIMP_CONSOLE) + " -i -d -f -b '(load \"" +
                 (folder / "bench.scm").string() + "\")' -b '(gimp-quit 0)'",
             &output)) {
        std::printf("GIMP failed: %s\n", output.c_str());
        return 1;
    }
    double gimpBest[1 + std::size(kStacks)] = {};
    for (int c = 0; c < calls; ++c) {
        const fs::path start = folder / (call(c) + "-start"), end = folder / (call(c) + "-end");
        if (!fs::exists(start) || !fs::exists(end)) {
            std::printf("GIMP did not run the procedure: %s\n", output.c_str());
            return 1;
        }
        double& best = gimpBest[c / kRounds];
        const double seconds = secondsBetween(start, end);
        best = c % kRounds ? std::min(best, seconds) : seconds;
    }
    std::printf("%d x %d pixels, best of %d:\n", kWidth, kHeight, kRounds);
    std::printf("  the bridge alone: GIMP's procedure with an empty Stack       %8.3f s\n", gimpBest[0]);
    for (size_t stack = 0; stack < std::size(kStacks); ++stack) {
        const double added = gimpBest[stack + 1] / filterhostBest[stack] - 1;
        std::printf("  \"%s\"\n", kStacks[stack]);
        std::printf("    filterhost run --stack-text (filter time)                %8.3f s\n", filterhostBest[stack]);
        std::printf("    filterhost run --stack-text (whole run, PNG in and out)  %8.3f s\n", filterhostWholeBest[stack]);
        std::printf("    GIMP plug-in-kivo-stack, non-interactive                 %8.3f s  (%+.1f %%, goal at most %+.0f %%)\n",
                    gimpBest[stack + 1], added * 100, kGoal * 100);
    }
    return 0;
}
