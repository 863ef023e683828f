// Per-effect benchmark: Mpixel/s of the blur, spread and sharpen effects on a
// 12-megapixel RGB photograph and on its 1-megapixel corner, each created
// from its module and run as the filter runs it (one map as source and
// destination, heap work memory), with one worker (KIVO_THREADS=1), three
// and all, side by side with peer operations timed on the same image in the
// same run, on one thread and with their default threads. Then the host program end to end: a PNG or JPEG file
// read, the filter run with the Stack from the data file of a private
// install folder, the file written, with the share of each, beside Debian's
// vips command line (when installed) doing the same with its default
// threads. It prints figures and never fails on time.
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
#include "kivo/framework/MapLayout.h"
#include "kivo/framework/Workers.h"
#include "kivo/separable/BlurKernelTable.h"

namespace {

using kivo::Effect;
using kivo::PluginList;

constexpr int32_t kWidth = 4000, kHeight = 3000;
constexpr const char* kPeerPython = "/usr/bin/python3";
constexpr const char* kVips = "/usr/bin/vips";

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
    {"Crispen.plug", "Unsharp Mask", "3,10,4;", "Unsharp Mask 10/3/4 (11 taps)",
     {"cv2 unsharp mask 11x11 (blur, addWeighted)", "ours:Gaussian Blur 20 (11 taps)"}},
};

// The best time of runs of the effect on a fresh copy of the photo each.
double timeEffectOnce(Effect& effect, const Photo& photo, int32_t runs) {
    std::vector<uint8_t> pixels(photo.rgb.size());
    PixelMap map = kivo::pixelMapOver(pixels.data(), kivo::MapLayout{.rows = photo.height, .columns = photo.width,
                                                                     .imageMode = kModeRGB, .pixelStride = 3,
                                                                     .rowStride = photo.width * 3});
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

struct EffectTimes {
    double oneWorker, threeWorkers, allWorkers;
};

// With one worker, three, then all the workers a run may use.
EffectTimes timeEffect(Effect& effect, const Photo& photo, int32_t runs) {
    setenv(kivo::kThreadsVariable, "1", 1);
    const double one = timeEffectOnce(effect, photo, runs);
    setenv(kivo::kThreadsVariable, "3", 1);
    const double three = timeEffectOnce(effect, photo, runs);
    unsetenv(kivo::kThreadsVariable);
    return {one, three, timeEffectOnce(effect, photo, runs)};
}

// The top left corner of photo, rows × columns.
Photo cropped(const Photo& photo, int32_t rows, int32_t columns) {
    Photo corner{columns, rows, std::vector<uint8_t>(static_cast<size_t>(rows) * columns * 3), photo.origin + ", cropped"};
    for (int32_t y = 0; y < rows; ++y)
        std::memcpy(corner.rgb.data() + static_cast<size_t>(y) * columns * 3,
                    photo.rgb.data() + static_cast<size_t>(y) * photo.width * 3, static_cast<size_t>(columns) * 3);
    return corner;
}

struct EndToEnd {
    const char* stack;
    const char* label;
};

// The Stacks run end to end, each on the PNG and the JPEG file, beside what
// the vips command does with the same files (none: no peer).
const EndToEnd kEndToEnd[] = {
    {"", "empty Stack"},
    {"Gaussian Blur,4;", "Gaussian Blur 4"},
    {"Gaussian Blur,40;", "Gaussian Blur 40"},
    {"Gaussian Blur,100;", "Gaussian Blur 100"},
    {"Directional Blur,100,0;", "Directional Blur 100/0"},
};

// The vips operation beside a Stack: a copy beside the empty Stack, a
// Gaussian blur of sigma 1 (three taps, as Gaussian Blur 4 has) beside
// Gaussian Blur 4; nothing beside the others.
std::string vipsOperation(const EndToEnd& c) {
    if (std::string(c.stack).empty()) return "copy";
    if (std::string(c.stack) == "Gaussian Blur,4;") return "gaussblur";
    return "";
}

struct Timings {
    double read = INFINITY, filter = INFINITY, write = INFINITY, wall = INFINITY;
    double total() const { return read + filter + write; }
};

double wallSeconds(const std::string& command, std::string& output) {
    const auto start = std::chrono::steady_clock::now();
    output = run(command);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of runs of the host program on photo with the Stack repeated from
// the data file of the install folder plugin (the whole process timed as well
// as the parts it reports); false when it does not run. The empty Stack,
// which no run repeats, is typed instead.
bool timeEndToEnd(const std::filesystem::path& plugin, const std::string& stack, const std::string& photo,
                  const std::string& output, int32_t runs, Timings& best) {
    const std::string window = "7";
    const std::string applied = stack.empty() ? " --stack-text ''" : " --host-window " + window;
    for (int32_t i = 0; i < runs; ++i) {
        std::ofstream(plugin / "Data" / "KivoStack.dat") << window << ":0:1:1:Custom:" << stack;
        std::string line;
        const double wall = wallSeconds(shellQuoted(KIVO_FILTERHOST) + " run --timings --plugin " +
                                            shellQuoted((plugin / "KivoStack.8bf").string()) + applied + " " +
                                            shellQuoted(photo) + " " + shellQuoted(output) + " 2>&1",
                                        line);
        Timings timings;
        const size_t at = line.find(": read ");
        if (at == std::string::npos ||
            std::sscanf(line.c_str() + at, ": read %lf s, filter %lf s, write %lf s", &timings.read, &timings.filter,
                        &timings.write) != 3)
            return false;
        timings.wall = wall;
        if (timings.total() < best.total()) best = timings;
    }
    return true;
}

// The best whole-process time of runs of the vips command, or NaN.
double timeVips(const std::string& operation, const std::string& input, const std::string& output, bool png,
                int32_t runs) {
    if (operation.empty() || !std::filesystem::exists(kVips)) return NAN;
    const std::string target = output + (png ? "[compression=1]" : "[Q=90]");
    const std::string command = std::string(kVips) + " " + operation + " " + shellQuoted(input) + " " +
                                shellQuoted(target) + (operation == "gaussblur" ? " 1" : "") + " && echo ok";
    double best = INFINITY;
    for (int32_t i = 0; i < runs; ++i) {
        std::string output;
        const double seconds = wallSeconds(command, output);
        if (output.empty()) return NAN;
        best = std::min(best, seconds);
    }
    return best;
}

void printEndToEnd(const std::string& peerScript, const std::filesystem::path& ppm, double megapixels,
                   int32_t runs) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("kivo-bench-" + std::to_string(getpid()));
    const fs::path png = folder / "photo.png", jpeg = folder / "photo.jpg";
    auto write = [&](const char* format, const fs::path& file) {
        return !run(std::string(kPeerPython) + " " + shellQuoted(peerScript) + " " + format + " " +
                    shellQuoted(ppm.string()) + " " + shellQuoted(file.string()) + " && echo ok")
                    .empty();
    };
    if (!fs::exists(KIVO_FILTERHOST) || !makeInstallFolder(folder / "plugin") || !write("png", png) ||
        !write("jpeg", jpeg)) {
        std::printf("\n(no end-to-end figures: the host program, the filter or the image writers are missing)\n");
        fs::remove_all(folder);
        return;
    }
    std::printf("\nend to end through the host program, all workers (PNG level 1, JPEG quality 90), whole process;\n"
                "beside it the vips command with its default threads, same files and settings:\n");
    std::printf("%-24s %-4s %8s %9s   %-14s %-14s %-14s %-10s %8s %7s\n", "Stack", "file", "seconds", "Mpixel/s",
                "read", "filter", "write", "vips", "seconds", "ratio");
    for (const fs::path& input : {png, jpeg}) {
        const bool isPng = input == png;
        const std::string output = (folder / (isPng ? "out.png" : "out.jpg")).string();
        for (const EndToEnd& c : kEndToEnd) {
            if (!isPng && vipsOperation(c).empty()) continue;
            Timings best;
            if (!timeEndToEnd(folder / "plugin", c.stack, input.string(), output, runs, best)) {
                std::printf("%-24s (the host program did not run)\n", c.label);
                continue;
            }
            std::printf("%-24s %-4s %8.3f %9.1f", c.label, isPng ? "PNG" : "JPEG", best.wall, megapixels / best.wall);
            for (double part : {best.read, best.filter, best.write})
                std::printf("   %.3f s %3.0f%%", part, 100 * part / best.total());
            const std::string operation = vipsOperation(c);
            const std::string vipsOutput = (folder / "vips-out").string() + (isPng ? ".png" : ".jpg");
            const double vips = timeVips(operation, input.string(), vipsOutput, isPng, runs);
            if (!std::isnan(vips))
                std::printf("   %-10s %8.3f %6.2fx", operation.c_str(), vips, best.wall / vips);
            std::printf("\n");
        }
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

// Each effect with one worker, three and all beside its peers on photo
// (timed by peerScript on the same image as ppm; none when empty).
void printEffectTable(const Photo& photo, const std::filesystem::path& ppm, const std::string& peerScript,
                      int32_t runs) {
    const double megapixels = photo.width * static_cast<double>(photo.height) / 1e6;
    std::map<std::string, EffectTimes> ours;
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
    if (!peerScript.empty()) {
        std::istringstream lines(
            run(std::string(kPeerPython) + " " + shellQuoted(peerScript) + " time " + shellQuoted(ppm.string()) + " " + kernelText()));
        std::string line;
        while (std::getline(lines, line)) {
            const size_t tab = line.find('\t');
            if (tab != std::string::npos) peerSeconds[line.substr(0, tab)] = std::stod(line.substr(tab + 1));
        }
        if (peerSeconds.empty()) std::printf("(no peer figures: run bench/setup.sh for the peers' packages)\n");
    }

    std::printf("\n%.1f Mpixel (%d x %d):\n", photo.width * static_cast<double>(photo.height) / 1e6, photo.width,
                photo.height);
    std::printf("%-34s %7s %7s %7s %6s %9s   %-42s %7s %7s %7s\n", "effect", "s(1)", "s(3)", "s(all)", "gain",
                "Mpixel/s", "peer", "s(1)", "s(all)", "ratio");
    auto peerTime = [&](const std::string& label) {
        const auto found = peerSeconds.find(label);
        return found == peerSeconds.end() ? NAN : found->second;
    };
    for (const Case& c : kCases) {
        auto found = ours.find(c.label);
        if (found == ours.end()) continue;
        const EffectTimes& t = found->second;
        std::printf("%-34s %7.4f %7.4f %7.4f %5.2fx %9.1f", c.label, t.oneWorker, t.threeWorkers, t.allWorkers,
                    t.oneWorker / t.allWorkers, megapixels / t.allWorkers);
        bool first = true;
        for (const std::string& peer : c.peers) {
            const bool isOurs = peer.rfind("ours:", 0) == 0;
            const std::string name = isOurs ? peer.substr(5) : peer;
            double one = NAN, all = NAN;
            if (isOurs) {
                if (auto other = ours.find(name); other != ours.end())
                    one = other->second.oneWorker, all = other->second.allWorkers;
            } else {
                one = peerTime(name);
                all = peerSeconds.count(name + ", threads") ? peerTime(name + ", threads") : one;
            }
            if (std::isnan(one)) continue;
            if (!first) std::printf("%-34s %7s %7s %7s %6s %9s", "", "", "", "", "", "");
            first = false;
            std::printf("   %-42s %7.4f %7.4f %6.2fx\n", (isOurs ? "ours: " + name : name).c_str(), one, all,
                        t.allWorkers / all);
        }
        if (first) std::printf("\n");
    }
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
    std::printf("%.1f Mpixel RGB photo (%d x %d, %s); best of %d; up to %d workers\n\n", megapixels, photo.width,
                photo.height, photo.origin.c_str(), runs, kivo::workerCount(photo.height, 0));

    printEffectTable(photo, ppm, peers ? peerScript : "", runs);
    const Photo small = cropped(photo, 1000, 1000);
    const std::filesystem::path smallPpm = ppm.string() + ".1mp.ppm";
    if (peers) writePpm(smallPpm.string(), small);
    printEffectTable(small, smallPpm, peers ? peerScript : "", runs);
    std::filesystem::remove(smallPpm);
    std::printf("\ngain: one worker's time over all workers'; ratio: our time with all workers over the peer's with its\n"
                "default threads (SciPy: one thread; below 1: faster than the peer)\n");
    if (peers) {
        printEndToEnd(peerScript, ppm, megapixels, runs);
        std::filesystem::remove(ppm);
    }
    return 0;
}
