// Long Stacks: a Stack file of N Gaussian Blurs loaded in the filter's dialog
// and applied (`run --stack`) on a small image, for N from 4,000 to 100,000:
// the wall seconds, the peak memory of the process, and the time per 1,000
// effects, which stays flat when loading and applying are linear in N. It
// prints figures and never fails on time.
//
//   long_stack_bench [N ...]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "InstallFolder.h"
#include "images/ImageFile.h"

namespace {

namespace fs = std::filesystem;

struct Figure {
    double seconds = 0;
    long peakKilobytes = 0;
    bool ok = false;
};

// One process of arguments; its wall time and peak resident memory.
Figure runProcess(const std::vector<std::string>& arguments) {
    Figure figure;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        freopen("/dev/null", "w", stderr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child > 0 && wait4(child, &status, 0, &usage) == child) {
        figure.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        figure.peakKilobytes = usage.ru_maxrss;
    }
    figure.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return figure;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long> lengths;
    for (int i = 1; i < argc; ++i) lengths.push_back(std::atol(argv[i]));
    if (lengths.empty()) lengths = {4000, 16000, 32000, 100000};

    const fs::path folder = fs::temp_directory_path() / ("long_stack_bench-" + std::to_string(getpid()));
    const fs::path plugin = folder / "plugin";
    if (!makeInstallFolder(plugin)) {
        std::fprintf(stderr, "long_stack_bench: cannot make the install folder in %s\n", folder.c_str());
        return 1;
    }
    kivo::hostkit::Document image;
    image.width = 200;
    image.height = 40;
    image.planes = 3;
    image.pixels.resize(image.rowBytes() * image.height);
    for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<uint8_t>(i * 7);
    const std::string input = (folder / "in.png").string();
    kivo::filterhost::writeImageFile(input, image, {});

    std::printf("%10s %10s %12s %16s\n", "effects", "seconds", "peak MB", "s per 1000");
    for (const long length : lengths) {
        const std::string stackFile = (folder / "long.stk").string();
        std::ofstream file(stackFile, std::ios::binary);
        file << length << ':';
        for (long i = 0; i < length; ++i) file << "Gaussian Blur,1;";
        file.close();
        const Figure figure = runProcess({KIVO_FILTERHOST, "run", "--plugin", (plugin / "KivoStack.8bf").string(),
                                          "--stack", stackFile, input, (folder / "out.png").string()});
        std::printf("%10ld %10.2f %12.1f %16.3f%s\n", length, figure.seconds, figure.peakKilobytes / 1024.0,
                    figure.seconds * 1000 / static_cast<double>(length), figure.ok ? "" : "  (the run failed)");
        std::fflush(stdout);
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
