// Speed and peak memory of the sieve effects on a photograph, with one worker
// and with all the workers a run may use.
//
//   sieve_bench [--megapixels N] photo.jpg [more.jpg ...]
//
// The photographs are laid side by side in a 2 × 2 mosaic (one photograph is
// used alone) and cropped to about 1, 4 and 12 megapixels (or to N only). For
// each crop and each run the bench prints the time with one worker
// (KIVO_THREADS=1) and with all, the image's megapixels × planes per second
// of each, and the peak of the work buffers each run held through the host's
// buffer services, beside the memory check's estimate for the crop (its rule
// for the effect). The buffer accounting is the host's view, which is what
// the check estimates; a parallel run may hold one worker's sieve buffers
// more per further worker, which the column "rule" gives. Simplifier One and
// Two run through the sieve core; Simplifier HSV, Three and Radial Simplifier
// are made by the factories of their built modules and run as the filter
// runs them (final render, in place).
//
// Side by side, the bench hands the first plane of each crop to the peer
// script beside it (a max-tree area opening and closing, one thread), run by
// the Python named in KIVO_PEER_PYTHON (default: Debian's /usr/bin/python3,
// with the package python3-skimage); set it to "none" to skip the peer.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unistd.h>
#include <string>
#include <vector>

#include <jpeglib.h>  // after <cstdio>: it needs FILE and size_t

#include "kivo/framework/Effect.h"
#include "kivo/framework/MapLayout.h"
#include "kivo/framework/Workers.h"
#include "kivo/sieve/Sieve.h"
#include "kivo/testing/LoadedModule.h"

namespace {

struct Image {
    int32_t rows = 0, columns = 0;
    std::vector<uint8_t> rgb;
};

Image readJpeg(const char* path) {
    Image image;
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        std::fprintf(stderr, "sieve_bench: cannot open %s\n", path);
        std::exit(2);
    }
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image.rows = static_cast<int32_t>(info.output_height);
    image.columns = static_cast<int32_t>(info.output_width);
    image.rgb.resize(static_cast<size_t>(image.rows) * image.columns * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.rgb.data() + static_cast<size_t>(info.output_scanline) * image.columns * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return image;
}

Image mosaic(const std::vector<Image>& photos) {
    if (photos.size() == 1) return photos[0];
    Image out;
    int32_t rows = photos[0].rows, columns = photos[0].columns;
    for (const Image& p : photos) rows = std::min(rows, p.rows), columns = std::min(columns, p.columns);
    out.rows = rows * 2, out.columns = columns * 2;
    out.rgb.resize(static_cast<size_t>(out.rows) * out.columns * 3);
    for (int tile = 0; tile < 4; ++tile) {
        const Image& p = photos[tile % photos.size()];
        for (int32_t r = 0; r < rows; ++r)
            std::copy_n(p.rgb.data() + static_cast<size_t>(r) * p.columns * 3, columns * 3,
                        out.rgb.data() + (static_cast<size_t>(r + rows * (tile / 2)) * out.columns + columns * (tile % 2)) * 3);
    }
    return out;
}

Image crop(const Image& image, double megapixels) {
    const double aspect = double(image.columns) / image.rows;
    Image out;
    out.rows = std::min<int32_t>(image.rows, static_cast<int32_t>(std::sqrt(megapixels * 1e6 / aspect)));
    out.columns = std::min<int32_t>(image.columns, static_cast<int32_t>(out.rows * aspect));
    out.rgb.resize(static_cast<size_t>(out.rows) * out.columns * 3);
    for (int32_t r = 0; r < out.rows; ++r)
        std::copy_n(image.rgb.data() + static_cast<size_t>(r) * image.columns * 3, out.columns * 3,
                    out.rgb.data() + static_cast<size_t>(r) * out.columns * 3);
    return out;
}

// The host's buffer services, counting the bytes outstanding and their peak.
struct BufferAccount {
    static inline size_t current = 0, peak = 0;
    static inline std::map<BufferID, std::pair<void*, size_t>> blocks;
    static int16_t allocate(int32_t size, BufferID* id) {
        void* data = std::malloc(static_cast<size_t>(size > 0 ? size : 1));
        if (!data) return kResultOutOfMemory;
        *id = reinterpret_cast<BufferID>(data);
        blocks[*id] = {data, static_cast<size_t>(size)};
        current += static_cast<size_t>(size);
        peak = std::max(peak, current);
        return 0;
    }
    static void* lock(BufferID id, uint8_t) { return blocks.at(id).first; }
    static void unlock(BufferID) {}
    static void release(BufferID id) {
        current -= blocks.at(id).second;
        std::free(blocks.at(id).first);
        blocks.erase(id);
    }
    static int32_t space() { return 1 << 30; }
};

// Writes plane 0 of image as a binary PGM file; answers its path.
std::string writeFirstPlane(const Image& image) {
    char path[] = "/tmp/sieve_bench_XXXXXX";
    const int descriptor = mkstemp(path);
    if (descriptor < 0) return {};
    FILE* file = fdopen(descriptor, "wb");
    std::fprintf(file, "P5 %d %d 255\n", image.columns, image.rows);
    std::vector<uint8_t> plane(static_cast<size_t>(image.rows) * image.columns);
    for (size_t i = 0; i < plane.size(); ++i) plane[i] = image.rgb[i * 3];
    std::fwrite(plane.data(), 1, plane.size(), file);
    std::fclose(file);
    return path;
}

void runPeer(const Image& image) {
    const char* python = std::getenv("KIVO_PEER_PYTHON");
    const std::string interpreter = python ? python : "/usr/bin/python3";
    if (interpreter == "none") return;
    const std::string plane = writeFirstPlane(image);
    if (plane.empty()) return;
    const std::string command = interpreter + " " + SIEVE_PEER_SCRIPT + " " + plane + " 10 1000 100000";
    std::fflush(stdout);
    if (std::system(command.c_str()) != 0) std::printf("peer: not run (%s)\n", command.c_str());
    std::remove(plane.c_str());
}

struct Case {
    const char* label;
    uint8_t mode, kind, smallKind;
    int32_t area, smallArea;
};

// An effect of a built module: at a main area of its own (0: its defaults),
// with the memory check's bytes per pixel for it (beside 2·n·P).
struct ModuleCase {
    const char* module;
    const char* effect;
    int32_t area;
    int32_t checkBytesPerPixel;
};

constexpr ModuleCase kModuleCases[] = {{"Huewise", "Simplifier HSV", 8000, 21},
                                       {"Banded", "Simplifier Three", 0, 31},
                                       {"Radial", "Radial Simplifier", 8000, 19}};

// A sieve effect's settings text: mode, kind, small kind, area, small area.
struct SieveText {
    std::vector<std::string> fields;

    explicit SieveText(const std::string& text) {
        size_t begin = 0;
        for (int field = 0; field < 5; ++field) {
            const size_t end = std::min(text.find_first_of(",;", begin), text.size());
            fields.push_back(text.substr(begin, end - begin));
            begin = end + 1;
        }
    }
    uint8_t letter(int field) const { return static_cast<uint8_t>(std::atoi(fields[field].c_str())); }
    int32_t number(int field) const { return std::atoi(fields[field].c_str()); }
    std::string withArea(int32_t area) const {
        return fields[0] + "," + fields[1] + "," + fields[2] + "," + std::to_string(area) + "," + fields[4] + ";";
    }
};

struct Timing {
    double seconds = 0;
    size_t peak = 0;
    int16_t result = 0;
};

// The run once with one worker and once with as many as it may use.
template <class Run>
std::pair<Timing, Timing> timeSequentialAndParallel(Run run) {
    std::pair<Timing, Timing> timings;
    for (Timing* timing : {&timings.first, &timings.second}) {
        if (timing == &timings.first)
            setenv(kivo::kThreadsVariable, "1", 1);
        else
            unsetenv(kivo::kThreadsVariable);
        BufferAccount::peak = 0;
        const auto start = std::chrono::steady_clock::now();
        timing->result = run();
        timing->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        timing->peak = BufferAccount::peak;
    }
    return timings;
}

void printHeader() {
    std::printf("%-17s %4s %4s %7s %6s %6s %7s %7s %6s %8s %8s %7s %7s %7s %7s\n", "run", "mode", "kind", "area",
                "small", "Mpixel", "s(1)", "s(all)", "gain", "MpxP/s1", "MpxP/sN", "MB(1)", "MB(all)", "rule",
                "check");
}

// rule: the sequential peak plus one worker's sieve buffers per further
// worker, the most a parallel run may hold.
void printRun(const char* label, uint8_t mode, uint8_t kind, int32_t area, int32_t smallArea, const Image& image,
              int32_t checkBytesPerPixel, const std::pair<Timing, Timing>& t) {
    const double n = double(image.rows) * image.columns, planeMegapixels = n * 3 / 1e6;
    const bool twoPass = kivo::sieve::isTwoPassMode(mode);
    const size_t perWorker = kivo::sieve::SieveBuffers::bytesFor(image.columns, image.rows, twoPass);
    const int32_t workers = kivo::workerCount(3, perWorker);
    const double rule = t.first.peak + double(workers - 1) * perWorker;
    const double estimate = checkBytesPerPixel * n + 2 * n * 3 + 16;
    std::printf("%-17s %4c %4c %7d %6d %6.2f %7.3f %7.3f %5.2fx %8.2f %8.2f %7.1f %7.1f %7.1f %7.1f%s\n", label,
                mode, kind, area, smallArea, n / 1e6, t.first.seconds, t.second.seconds,
                t.first.seconds / t.second.seconds, planeMegapixels / t.first.seconds,
                planeMegapixels / t.second.seconds, t.first.peak / 1e6, t.second.peak / 1e6, rule / 1e6,
                estimate / 1e6, t.first.result || t.second.result ? " error" : "");
}

PixelMap rgbMap(const Image& image, std::vector<uint8_t>& pixels) {
    return kivo::pixelMapOver(pixels.data(), kivo::MapLayout{.rows = image.rows, .columns = image.columns,
                                                             .imageMode = kModeRGB, .pixelStride = 3,
                                                             .rowStride = image.columns * 3});
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<double> sizes = {1, 4, 12};
    std::vector<Image> photos;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--megapixels" && i + 1 < argc)
            sizes = {std::atof(argv[++i])};
        else
            photos.push_back(readJpeg(argv[i]));
    }
    if (photos.empty()) {
        std::fprintf(stderr, "usage: sieve_bench [--megapixels N] photo.jpg [more.jpg ...]\n");
        return 2;
    }
    const Image whole = mosaic(photos);
    std::printf("source %d x %d (%.1f Mpixel)\n", whole.columns, whole.rows, whole.columns * double(whole.rows) / 1e6);

    BufferProcs procs{KIVO_BUFFER_PROCS_VERSION, KIVO_BUFFER_PROCS_COUNT, &BufferAccount::allocate,
                      &BufferAccount::lock,      &BufferAccount::unlock,  &BufferAccount::release,
                      &BufferAccount::space};
    FilterRecord record{};
    record.bufferProcs = &procs;

    std::vector<Case> cases;
    for (int32_t area : {10, 1000, 100000})
        for (uint8_t kind : {'o', 'c', 'm'}) cases.push_back({"Simplifier One", 'l', kind, 'm', area, 0});
    cases.push_back({"Simplifier Two", 's', 'm', 'm', 10000, 20});
    std::printf("workers: at most %d here (KIVO_THREADS caps them); MpxP/s: megapixels x planes per second; "
                "MB: peak work buffers, rule: what the worker rule allows, check: the memory check's estimate\n",
                kivo::workerCount(3, 0));
    printHeader();
    for (double megapixels : sizes) {
        const Image image = crop(whole, megapixels);
        record.filterRect = Rect16{0, 0, static_cast<int16_t>(image.rows), static_cast<int16_t>(image.columns)};
        for (const Case& c : cases) {
            const auto timings = timeSequentialAndParallel([&] {
                std::vector<uint8_t> pixels = image.rgb;
                const PixelMap map = rgbMap(image, pixels);
                return kivo::sieve::simplifyImage(map, map, {c.mode, c.kind, c.smallKind, c.area, c.smallArea},
                                                  kivo::RunHost{&record});
            });
            printRun(c.label, c.mode, c.kind, c.area, c.smallArea, image, c.mode == 'l' ? 19 : 21, timings);
        }
        for (const ModuleCase& c : kModuleCases) {
            kivo::testing::LoadedModule module(KIVO_MODULE_DIR "/" + std::string(c.module) + ".plug");
            kivo::testing::EffectHandle effect = module.create(c.effect, image.columns, image.rows);
            if (c.area > 0)
                kivo::testing::loadSettings(*effect,
                                            SieveText(kivo::testing::savedSettings(*effect)).withArea(c.area));
            const SieveText settings(kivo::testing::savedSettings(*effect));
            const auto timings = timeSequentialAndParallel([&] {
                std::vector<uint8_t> pixels = image.rgb;
                PixelMap map = rgbMap(image, pixels);
                return effect->process(&record, &map, &map, false, nullptr, 0);
            });
            printRun(c.effect, settings.letter(0), settings.letter(1), settings.number(3), settings.number(4), image,
                     c.checkBytesPerPixel, timings);
        }
        runPeer(image);
    }
    return 0;
}
