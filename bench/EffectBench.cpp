// Per-effect benchmark: Mpixel/s of the blur, spread and sharpen effects on a
// 12-megapixel RGB photograph, each created from its module and run as the
// filter runs it (one map as source and destination, heap work memory), side
// by side with peer operations timed on the same image in the same run.
// Then the blurs end to end through the host program: a PNG file read, the
// filter run with the Stack from the data file of a private install folder,
// the PNG file written, with the share of each. It prints figures and never
// fails on time.
//
//   effect_bench [--photo IMAGE] [--runs N] [--no-peers]
//
// The photograph is IMAGE (default: the bundled sample) resized to
// 4000 × 3000; without the peers' Python a synthetic photo-like image stands
// in for it (and the end-to-end runs, which need its PNG writer, are left out).
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "InstallFolder.h"
#include "kivo/framework/Effect.h"
#include "kivo/separable/BlurKernelTable.h"

namespace {

using kivo::Effect;
using kivo::PluginList;

constexpr int32_t kWidth = 4000, kHeight = 3000;
constexpr const char* kPeerPython = "/usr/bin/python3";

struct Photo {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
    std::string origin;
};

bool readPpm(const std::string& path, Photo& photo) {
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    if (!(file >> magic >> photo.width >> photo.height >> maxValue) || magic != "P6" || maxValue != 255) return false;
    file.get();
    photo.rgb.resize(static_cast<size_t>(photo.width) * photo.height * 3);
    return static_cast<bool>(file.read(reinterpret_cast<char*>(photo.rgb.data()), photo.rgb.size()));
}

bool writePpm(const std::string& path, const Photo& photo) {
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << photo.width << " " << photo.height << "\n255\n";
    file.write(reinterpret_cast<const char*>(photo.rgb.data()), photo.rgb.size());
    return static_cast<bool>(file);
}

// Smooth shading, edges, fine texture and noise: the mix of a photograph.
Photo syntheticPhoto() {
    Photo photo{kWidth, kHeight, std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight * 3), "synthetic"};
    std::mt19937 generator(2024);
    std::normal_distribution<double> noise(0.0, 4.0);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            for (int32_t p = 0; p < 3; ++p) {
                double shade = 128 + 80 * std::sin(x * 0.0021 + p) * std::cos(y * 0.0017 - p);
                double texture = 20 * std::sin(x * 0.37 + y * 0.11) * std::sin(y * 0.29 - x * 0.05);
                double edge = ((x / 211 + y / 173) % 3 == 0) ? 40 : 0;
                double value = shade + texture + edge + noise(generator);
                photo.rgb[(static_cast<size_t>(y) * kWidth + x) * 3 + p] =
                    static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
            }
    return photo;
}

std::string run(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
        if (pclose(pipe) != 0) output.clear();
    }
    return output;
}

std::string shellQuoted(const std::string& text) { return "'" + text + "'"; }

class Module {
public:
    explicit Module(const std::string& path) {
        handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) return;
        auto addPlugins = reinterpret_cast<AddPluginsProc>(dlsym(handle_, kAddPluginsExport));
        if (addPlugins) addPlugins(&list_);
    }
    ~Module() {
        if (handle_) dlclose(handle_);
    }
    Effect* create(const std::string& name) const {
        if (list_)
            for (const kivo::PluginEntry& entry : *list_)
                if (entry.name == name) return entry.factory(kWidth, kHeight, 0);
        return nullptr;
    }

private:
    void* handle_ = nullptr;
    const PluginList* list_ = nullptr;
};

struct Case {
    const char* module;
    const char* effect;
    const char* settings;
    const char* label;
    std::vector<std::string> peers;  // peer labels, or "ours:" and one of our labels
};

const Case kCases[] = {
    {"Smoothing.plug", "Gaussian Blur", "4;", "Gaussian Blur 4 (3 taps)", {"cv2.GaussianBlur 3x3"}},
    {"Smoothing.plug", "Gaussian Blur", "20;", "Gaussian Blur 20 (11 taps)", {"cv2.GaussianBlur 11x11"}},
    {"Smoothing.plug", "Gaussian Blur", "40;", "Gaussian Blur 40 (21 taps)", {"cv2.GaussianBlur 21x21"}},
    {"Smoothing.plug", "Gaussian Blur", "100;", "Gaussian Blur 100 (51 taps)",
     {"cv2.GaussianBlur 51x51", "cv2.sepFilter2D 51-tap kernel"}},
    {"Smoothing.plug", "Directional Blur", "100,0;", "Directional Blur 100/0 (51 taps)",
     {"cv2.sepFilter2D 51-tap kernel, rows only"}},
    {"Spreader.plug", "Spread White", "100;", "Spread White 100 (51 x 51)",
     {"cv2.dilate 51x51", "scipy maximum_filter 51 nearest"}},
    {"Spreader.plug", "Spread Black", "100;", "Spread Black 100 (51 x 51)",
     {"cv2.erode 51x51", "scipy minimum_filter 51 nearest"}},
    {"Crispen.plug", "Unsharp Mask", "3,10,4;", "Unsharp Mask 10/3/4 (11 taps)", {"ours:Gaussian Blur 20 (11 taps)"}},
};

// The best time of runs of the effect on a fresh copy of the photo each.
double timeEffect(Effect& effect, const Photo& photo, int32_t runs) {
    std::vector<uint8_t> pixels(photo.rgb.size());
    PixelMap map{};
    map.version = 1;
    map.bottom = photo.height;
    map.right = photo.width;
    map.imageMode = kModeRGB;
    map.rowStride = photo.width * 3;
    map.pixelStride = 3;
    map.planeStride = 1;
    map.data = pixels.data();
    FilterRecord record{};
    double best = INFINITY;
    for (int32_t i = 0; i < runs; ++i) {
        std::memcpy(pixels.data(), photo.rgb.data(), pixels.size());
        const auto start = std::chrono::steady_clock::now();
        const int16_t result = effect.process(&record, &map, &map, false, nullptr, 0);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (result != 0) {
            std::fprintf(stderr, "%s: result %d\n", effect.name.c_str(), result);
            return NAN;
        }
        best = std::min(best, seconds);
    }
    return best;
}

struct EndToEnd {
    const char* stack;
    const char* label;
};

const EndToEnd kEndToEnd[] = {
    {"Gaussian Blur,4;", "Gaussian Blur 4"},
    {"Gaussian Blur,40;", "Gaussian Blur 40"},
    {"Gaussian Blur,100;", "Gaussian Blur 100"},
    {"Directional Blur,100,0;", "Directional Blur 100/0"},
};

struct Timings {
    double read = INFINITY, filter = INFINITY, write = INFINITY;
    double total() const { return read + filter + write; }
};

// The best of runs of the host program on photo with the Stack in the data
// file of the install folder plugin; false when it does not run.
bool timeEndToEnd(const std::filesystem::path& plugin, const std::string& stack, const std::string& photo,
                  const std::string& output, int32_t runs, Timings& best) {
    const std::string window = "7";
    for (int32_t i = 0; i < runs; ++i) {
        std::ofstream(plugin / "Data" / "KivoStack.dat") << window << ":0:1:1:Custom:" << stack;
        const std::string line =
            run(shellQuoted(KIVO_FILTERHOST) + " run --timings --plugin " + shellQuoted((plugin / "KivoStack.8bf").string()) +
                " --host-window " + window + " " + shellQuoted(photo) + " " + shellQuoted(output) + " 2>&1");
        Timings timings;
        const size_t at = line.find(": read ");
        if (at == std::string::npos ||
            std::sscanf(line.c_str() + at, ": read %lf s, filter %lf s, write %lf s", &timings.read, &timings.filter,
                        &timings.write) != 3)
            return false;
        if (timings.total() < best.total()) best = timings;
    }
    return true;
}

void printEndToEnd(const std::string& peerScript, const std::filesystem::path& ppm, double megapixels,
                   int32_t runs) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("kivo-bench-" + std::to_string(getpid()));
    const fs::path png = folder / "photo.png";
    if (!fs::exists(KIVO_FILTERHOST) || !makeInstallFolder(folder / "plugin") ||
        run(std::string(kPeerPython) + " " + shellQuoted(peerScript) + " png " + shellQuoted(ppm.string()) + " " +
            shellQuoted(png.string()) + " && echo ok")
            .empty()) {
        std::printf("\n(no end-to-end figures: the host program, the filter or the PNG writer is missing)\n");
        fs::remove_all(folder);
        return;
    }
    std::printf("\nend to end through the host program (PNG in and out, level 1):\n");
    std::printf("%-34s %8s %9s   %-14s %-14s %s\n", "Stack", "seconds", "Mpixel/s", "read", "filter", "write");
    for (const EndToEnd& c : kEndToEnd) {
        Timings best;
        if (!timeEndToEnd(folder / "plugin", c.stack, png.string(), (folder / "out.png").string(), runs, best)) {
            std::printf("%-34s (the host program did not run)\n", c.label);
            continue;
        }
        const double total = best.total();
        std::printf("%-34s %8.3f %9.1f", c.label, total, megapixels / total);
        for (double part : {best.read, best.filter, best.write}) std::printf("   %.3f s %3.0f%%", part, 100 * part / total);
        std::printf("\n");
    }
    fs::remove_all(folder);
}

std::string kernelText() {
    const kivo::BlurKernel& kernel = *kivo::findBlurKernel(kivo::kMaxKernelLength);
    std::ostringstream text;
    text.precision(9);
    for (int32_t k = 0; k < kernel.length; ++k) text << (k ? "," : "") << kernel.weights[k];
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    std::string photoPath = KIVO_SOURCE_DIR "/samples/astronaut.png";
    int32_t runs = 3;
    bool peers = true;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--photo" && i + 1 < argc)
            photoPath = argv[++i];
        else if (argument == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (argument == "--no-peers")
            peers = false;
        else {
            std::fprintf(stderr, "usage: %s [--photo IMAGE] [--runs N] [--no-peers]\n", argv[0]);
            return 2;
        }
    }

    const std::string peerScript = KIVO_BENCH_DIR "/peers.py";
    const std::filesystem::path ppm =
        std::filesystem::temp_directory_path() / ("kivo-bench-" + std::to_string(getpid()) + ".ppm");
    Photo photo;
    if (peers && std::filesystem::exists(photoPath) &&
        !run(std::string(kPeerPython) + " " + shellQuoted(peerScript) + " photo " + shellQuoted(photoPath) + " " +
             std::to_string(kWidth) + " " + std::to_string(kHeight) + " " + shellQuoted(ppm.string()) + " && echo ok")
             .empty() &&
        readPpm(ppm.string(), photo)) {
        photo.origin = std::filesystem::path(photoPath).filename().string() + " resized";
    } else {
        photo = syntheticPhoto();
        if (peers) writePpm(ppm.string(), photo);
    }
    const double megapixels = photo.width * static_cast<double>(photo.height) / 1e6;
    std::printf("%.1f Mpixel RGB photo (%d x %d, %s); one thread; best of %d\n\n", megapixels, photo.width,
                photo.height, photo.origin.c_str(), runs);

    std::map<std::string, double> ours;
    std::map<std::string, std::unique_ptr<Module>> modules;
    for (const Case& c : kCases) {
        auto& module = modules[c.module];
        if (!module) module = std::make_unique<Module>(KIVO_MODULE_DIR "/" + std::string(c.module));
        Effect* effect = module->create(c.effect);
        if (!effect) continue;
        effect->setSettings(c.settings);
        effect->loadSettings();
        ours[c.label] = timeEffect(*effect, photo, runs);
        effect->destroy(1);
    }

    std::map<std::string, double> peerSeconds;
    if (peers) {
        std::istringstream lines(
            run(std::string(kPeerPython) + " " + shellQuoted(peerScript) + " time " + shellQuoted(ppm.string()) + " " + kernelText()));
        std::string line;
        while (std::getline(lines, line)) {
            const size_t tab = line.find('\t');
            if (tab != std::string::npos) peerSeconds[line.substr(0, tab)] = std::stod(line.substr(tab + 1));
        }
        if (peerSeconds.empty()) std::printf("(no peer figures: run bench/setup.sh for the peers' packages)\n\n");
    }

    std::printf("%-34s %8s %9s   %-42s %8s %9s %7s\n", "effect", "seconds", "Mpixel/s", "peer", "seconds", "Mpixel/s",
                "ratio");
    for (const Case& c : kCases) {
        auto found = ours.find(c.label);
        if (found == ours.end()) continue;
        const double seconds = found->second;
        std::printf("%-34s %8.3f %9.1f", c.label, seconds, megapixels / seconds);
        bool first = true;
        for (const std::string& peer : c.peers) {
            const bool isOurs = peer.rfind("ours:", 0) == 0;
            const std::string name = isOurs ? peer.substr(5) : peer;
            auto peerFound = isOurs ? ours.find(name) : peerSeconds.find(name);
            if (peerFound == (isOurs ? ours.end() : peerSeconds.end())) continue;
            if (!first) std::printf("%-34s %8s %9s", "", "", "");
            first = false;
            std::printf("   %-42s %8.3f %9.1f %6.2fx\n", (isOurs ? "ours: " + name : name).c_str(), peerFound->second,
                        megapixels / peerFound->second, seconds / peerFound->second);
        }
        if (first) std::printf("\n");
    }
    std::printf("\nratio: our time over the peer's (below 1: faster than the peer)\n");
    if (peers) {
        printEndToEnd(peerScript, ppm, megapixels, runs);
        std::filesystem::remove(ppm);
    }
    return 0;
}
