// The sieve beside a flooding max-tree area filter (MaxTreeAreaFilter.h), on
// a smooth and a noisy 12-megapixel photo, at one worker and at three.
//
//   sieve_tree_bench [--photo PATH] [--size COLUMNS ROWS] [--areas A,B,...]
//                    [--kinds ocm] [--only smooth|noisy] [--hashes]
//
// The smooth photo is the bundled sample tiled to the size (TiledPhoto.h);
// the noisy one is the same with uniform noise of ±3 levels added to every
// sample (a fixed seed). Each line times Simplifier One's sieve of the three
// colour planes in one kind at one area (mode 'l', simplifyImage), then the
// max-tree doing the same work: for 'o' the area opening of each plane, for
// 'c' the closing, for 'm' the opening and the closing (the sieve of kind 'm'
// does both at once). One thread runs the three planes one after another;
// three threads take a plane each, as the sieve's workers do. "ratio" is the
// sieve's time over the max-tree's; "gain" the sieve's one-worker time over
// its three-worker time; "bound" the most three workers can gain, one plane
// each: the three planes' times sieved one at a time over the slowest one's;
// "faults" the minor page faults of the one-worker and the three-worker run,
// in thousands; "differ" the share of samples where 'o' ('c') is not the
// area opening (closing), see sieve/README.md. The last column is a hash of
// the sieve's output, to compare builds byte for byte; the tone rows hash
// the tone sieve of the first plane (mode 'b', dark and bright bands) at the
// same areas.
//
// --hashes prints only the hashes (Simplifier One's at one worker, and the
// tone bands), without timing anything, so that the outputs of two builds can
// be compared quickly: diff the two listings.
//
// The sieve takes its work buffers from the host's buffer services, as it
// does in the filter: the host keeps freed buffers for the next run of the
// process, so only the first runs fault their pages in.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include "MaxTreeAreaFilter.h"
#include "TiledPhoto.h"
#include "images/ImageFile.h"
#include "kivo/framework/MapLayout.h"
#include "kivo/framework/Workers.h"
#include "kivo/sieve/Sieve.h"
#include "kivo/sieve/Tone.h"
#include "services/HostMemory.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Photo {
    const char* name;
    int32_t columns = 0, rows = 0;
    std::vector<uint8_t> rgb;  // interleaved, three planes
};

Photo photoOf(const kivo::hostkit::Document& document, const char* name) {
    Photo photo{name, document.width, document.height, {}};
    photo.rgb.resize(static_cast<size_t>(photo.columns) * photo.rows * 3);
    for (int32_t y = 0; y < photo.rows; ++y)
        std::copy_n(document.row(y), photo.columns * 3, photo.rgb.data() + static_cast<size_t>(y) * photo.columns * 3);
    return photo;
}

Photo withNoise(const Photo& smooth) {
    Photo noisy = smooth;
    noisy.name = "noisy";
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> noise(-3, 3);
    for (uint8_t& sample : noisy.rgb) sample = static_cast<uint8_t>(std::clamp(sample + noise(random), 0, 255));
    return noisy;
}

PixelMap rgbMap(const Photo& photo, std::vector<uint8_t>& pixels) {
    return kivo::pixelMapOver(pixels.data(), kivo::MapLayout{.rows = photo.rows, .columns = photo.columns,
                                                             .imageMode = kModeRGB, .pixelStride = 3,
                                                             .rowStride = photo.columns * 3});
}

uint64_t hashOf(const std::vector<uint8_t>& bytes) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (uint8_t byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
    return hash;
}

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

long minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The filter's record as far as the sieve uses it: the host's buffer services.
FilterRecord hostRecord() {
    FilterRecord record{};
    record.bufferProcs = kivo::hostkit::hostBufferProcs();
    return record;
}

struct SieveTiming {
    double seconds = 0;
    long faults = 0;
    uint64_t hash = 0;
    int16_t result = 0;
    std::vector<uint8_t> pixels;
};

SieveTiming timeSieve(const Photo& photo, uint8_t kind, int32_t area, const char* workers) {
    setenv(kivo::kThreadsVariable, workers, 1);
    std::vector<uint8_t> pixels = photo.rgb;
    const PixelMap map = rgbMap(photo, pixels);
    const FilterRecord record = hostRecord();
    const long faults = minorFaults();
    const auto start = Clock::now();
    SieveTiming timing;
    timing.result = kivo::sieve::simplifyImage(map, map, {'l', kind, 'm', area, 0}, kivo::RunHost{&record});
    timing.seconds = secondsSince(start);
    timing.faults = minorFaults() - faults;
    timing.hash = hashOf(pixels);
    timing.pixels = std::move(pixels);
    return timing;
}

// The most three workers can gain over one on the photo: each plane sieved
// alone (one worker), the sum of their times over the slowest one's.
double threeWorkerBound(const Photo& photo, uint8_t kind, int32_t area) {
    setenv(kivo::kThreadsVariable, "1", 1);
    double sum = 0, slowest = 0;
    for (int16_t plane = 0; plane < 3; ++plane) {
        std::vector<uint8_t> pixels = photo.rgb;
        const PixelMap map = rgbMap(photo, pixels);
        const FilterRecord record = hostRecord();
        const auto start = Clock::now();
        kivo::sieve::toneSieve(map, map, {'l', kind, 'm', area, 0}, kivo::RunHost{&record}, plane, {});
        const double seconds = secondsSince(start);
        sum += seconds;
        slowest = std::max(slowest, seconds);
    }
    return sum / slowest;
}

std::vector<uint8_t> planeOf(const Photo& photo, int plane) {
    std::vector<uint8_t> packed(static_cast<size_t>(photo.columns) * photo.rows);
    for (size_t i = 0; i < packed.size(); ++i) packed[i] = photo.rgb[i * 3 + static_cast<size_t>(plane)];
    return packed;
}

struct TreeTiming {
    double seconds = 0;
    std::vector<std::vector<uint8_t>> out;  // the last filter of each plane
};

// The max-tree's work for one kind on the three planes, on `threads` threads.
TreeTiming timeTree(const std::vector<std::vector<uint8_t>>& planes, const Photo& photo, uint8_t kind, int32_t area,
                    int threads) {
    std::vector<kivo::bench::MaxTreeAreaFilter> filters(planes.size());
    TreeTiming timing;
    std::vector<std::vector<uint8_t>>& out = timing.out;
    out.assign(planes.size(), std::vector<uint8_t>(planes[0].size()));
    auto run = [&](size_t p) {
        if (kind != 'c') filters[p].filter(planes[p].data(), out[p].data(), photo.columns, photo.rows, area + 1, true);
        if (kind != 'o') filters[p].filter(planes[p].data(), out[p].data(), photo.columns, photo.rows, area + 1, false);
    };
    const auto start = Clock::now();
    if (threads == 1) {
        for (size_t p = 0; p < planes.size(); ++p) run(p);
    } else {
        std::vector<std::thread> workers;
        for (size_t p = 0; p < planes.size(); ++p) workers.emplace_back(run, p);
        for (std::thread& worker : workers) worker.join();
    }
    timing.seconds = secondsSince(start);
    return timing;
}

// The share of samples where kind 'o' ('c') differs from the area opening (closing).
std::string differingShare(const SieveTiming& sieve, const TreeTiming& tree, char kind) {
    if (kind != 'o' && kind != 'c') return "-";
    size_t differing = 0;
    for (size_t i = 0; i < sieve.pixels.size(); ++i) differing += sieve.pixels[i] != tree.out[i % 3][i / 3];
    char text[32];
    std::snprintf(text, sizeof text, "%.4f%%", 100.0 * double(differing) / double(sieve.pixels.size()));
    return text;
}

uint64_t toneHash(const Photo& photo, uint8_t kind, int32_t area, kivo::sieve::BandWriter writer) {
    std::vector<uint8_t> pixels = photo.rgb;
    const PixelMap map = rgbMap(photo, pixels);
    const FilterRecord record = hostRecord();
    const int16_t result =
        kivo::sieve::toneSieve(map, map, {'b', kind, kind, area, 0}, kivo::RunHost{&record}, 0, std::move(writer));
    return result ? 0 : hashOf(pixels);
}

void printToneHashes(const Photo& photo, uint8_t kind, int32_t area) {
    std::printf("%-7s %4c %7d | tone bands: dark %016llx bright %016llx\n", photo.name, kind, area,
                static_cast<unsigned long long>(toneHash(photo, kind, area, &kivo::sieve::writeDarkBand)),
                static_cast<unsigned long long>(toneHash(photo, kind, area, &kivo::sieve::writeBrightBand)));
}

std::vector<int32_t> parseAreas(const std::string& text) {
    std::vector<int32_t> areas;
    std::stringstream list(text);
    for (std::string item; std::getline(list, item, ',');) areas.push_back(std::atoi(item.c_str()));
    return areas;
}

}  // namespace

int main(int argc, char** argv) {
    std::string photoPath = KIVO_SOURCE_DIR "/samples/astronaut.png";
    int32_t columns = 4000, rows = 3000;
    std::vector<int32_t> areas = {10, 1000, 100000};
    std::string kinds = "ocm", only;
    bool hashesOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--photo" && i + 1 < argc) {
            photoPath = argv[++i];
        } else if (argument == "--size" && i + 2 < argc) {
            columns = std::atoi(argv[++i]);
            rows = std::atoi(argv[++i]);
        } else if (argument == "--areas" && i + 1 < argc) {
            areas = parseAreas(argv[++i]);
        } else if (argument == "--kinds" && i + 1 < argc) {
            kinds = argv[++i];
        } else if (argument == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else if (argument == "--hashes") {
            hashesOnly = true;
        } else {
            std::fprintf(stderr, "usage: sieve_tree_bench [--photo PATH] [--size COLUMNS ROWS] [--areas A,B,...] "
                                 "[--kinds ocm] [--only smooth|noisy] [--hashes]\n");
            return 2;
        }
    }
    const Photo smooth = photoOf(tiledPhoto(kivo::filterhost::readImageFile(photoPath), columns, rows), "smooth");
    const Photo noisy = withNoise(smooth);
    std::printf("photos %d x %d (%.1f Mpixel), three planes; %s\n", columns, rows, columns * double(rows) / 1e6,
                hashesOnly ? "hashes of the outputs" : "seconds for the three planes");
    if (hashesOnly) {
        for (const Photo* photo : {&smooth, &noisy}) {
            if (!only.empty() && only != photo->name) continue;
            for (int32_t area : areas)
                for (char kind : kinds) {
                    const SieveTiming one = timeSieve(*photo, kind, area, "1");
                    std::printf("%-7s %4c %7d | %016llx\n", photo->name, kind, area,
                                static_cast<unsigned long long>(one.result ? 0 : one.hash));
                    printToneHashes(*photo, kind, area);
                }
        }
        unsetenv(kivo::kThreadsVariable);
        return 0;
    }
    std::printf("%-7s %4s %7s | %8s %8s %6s | %8s %8s %6s | %5s %5s | %11s | %9s | %s\n", "photo", "kind", "area",
                "sieve 1", "tree 1", "ratio", "sieve 3", "tree 3", "ratio", "gain", "bound", "faults 1/3", "differ",
                "hash");
    for (const Photo* photo : {&smooth, &noisy}) {
        if (!only.empty() && only != photo->name) continue;
        const std::vector<std::vector<uint8_t>> planes = {planeOf(*photo, 0), planeOf(*photo, 1), planeOf(*photo, 2)};
        for (int32_t area : areas)
            for (char kind : kinds) {
                const SieveTiming one = timeSieve(*photo, kind, area, "1");
                const TreeTiming treeOne = timeTree(planes, *photo, kind, area, 1);
                const SieveTiming three = timeSieve(*photo, kind, area, "3");
                const TreeTiming treeThree = timeTree(planes, *photo, kind, area, 3);
                const double bound = threeWorkerBound(*photo, kind, area);
                const bool same = one.hash == three.hash && !one.result && !three.result;
                std::printf("%-7s %4c %7d | %8.3f %8.3f %5.2fx | %8.3f %8.3f %5.2fx | %4.2fx %4.2fx | %5ld %5ld | "
                            "%9s | %016llx%s\n",
                            photo->name, kind, area, one.seconds, treeOne.seconds, one.seconds / treeOne.seconds,
                            three.seconds, treeThree.seconds, three.seconds / treeThree.seconds,
                            one.seconds / three.seconds, bound, one.faults / 1000, three.faults / 1000,
                            differingShare(one, treeOne, kind).c_str(),
                            static_cast<unsigned long long>(one.hash), same ? "" : " (workers differ!)");
                std::fflush(stdout);
            }
        for (int32_t area : areas)
            for (char kind : kinds) printToneHashes(*photo, kind, area);
    }
    unsetenv(kivo::kThreadsVariable);
    return 0;
}
