// The host's PNG writer beside libpng's own (its adaptive filters at the same
// zlib level, one core, as the host wrote PNG files before): seconds and
// bytes at each level, the host's writer with one worker and with all. Then
// the host's reader beside libpng's (as the host read PNG files before) on
// the files of both writers: seconds, and whether the pixels agree.
//
//   png_bench [PHOTO] [--runs N] [--levels 1,6]
//   png_bench --read FILE.png [FILE.png ...] [--runs N]
//
// --read times only the two readers on files as they are (other programs'
// files: interlaced, 16-bit, palette, every filter type), from memory and
// through the host's whole file read.
//
// PHOTO defaults to the bundled sample resized to 4000 x 3000 (bilinear);
// `bench/tone_peer.py mosaic` makes a 12-megapixel photo of real detail.
// Both writers write whole files into memory and both readers read from it,
// so the figures are the codecs' alone.
#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "../filterhost/tests/LibpngWriter.h"
#include "images/ImageFile.h"
#include "images/PngImageData.h"

namespace {

using kivo::hostkit::Document;

constexpr int32_t kWidth = 4000, kHeight = 3000;

Document resized(const Document& from, int32_t width, int32_t height) {
    Document to = kivo::hostkit::makeDocument(width, height, from.planes, from.colourSpace, from.hasTransparency);
    for (int32_t r = 0; r < height; ++r) {
        double y = std::max(0.0, (r + 0.5) * from.height / height - 0.5);
        auto y0 = std::min(static_cast<int32_t>(y), from.height - 1);
        int32_t y1 = std::min(y0 + 1, from.height - 1);
        double fy = y - y0;
        for (int32_t c = 0; c < width; ++c) {
            double x = std::max(0.0, (c + 0.5) * from.width / width - 0.5);
            auto x0 = std::min(static_cast<int32_t>(x), from.width - 1);
            int32_t x1 = std::min(x0 + 1, from.width - 1);
            double fx = x - x0;
            for (int32_t p = 0; p < from.planes; ++p) {
                auto at = [&](int32_t row, int32_t column) { return from.row(row)[column * from.planes + p]; };
                double top = at(y0, x0) + (at(y0, x1) - at(y0, x0)) * fx;
                double bottom = at(y1, x0) + (at(y1, x1) - at(y1, x0)) * fx;
                to.row(r)[c * to.planes + p] = static_cast<uint8_t>(std::lround(top + (bottom - top) * fy));
            }
        }
    }
    return to;
}

struct Figure {
    double seconds = std::numeric_limits<double>::infinity();
    size_t bytes = 0;
};

template <typename Write>
Figure best(int runs, Write write) {
    Figure figure;
    for (int k = 0; k < runs; ++k) {
        auto start = std::chrono::steady_clock::now();
        figure.bytes = write();
        figure.seconds =
            std::min(figure.seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return figure;
}

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// Seconds and this thread's processor seconds of the quickest of runs: the
// readers run on one thread, and its processor time is what a loaded machine
// does not inflate.
struct Timing {
    double seconds = std::numeric_limits<double>::infinity(), processor = seconds;
};
template <typename Read>
Timing bestRead(int runs, Read read) {
    Timing timing;
    for (int k = 0; k < runs; ++k) {
        const double processorStart = threadSeconds();
        const auto start = std::chrono::steady_clock::now();
        read();
        timing.seconds =
            std::min(timing.seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        timing.processor = std::min(timing.processor, threadSeconds() - processorStart);
    }
    return timing;
}

// The whole file as the host writes it, into memory.
std::vector<uint8_t> fileOfOurs(const Document& photo, int level) {
    char* data = nullptr;
    size_t bytes = 0;
    std::FILE* file = open_memstream(&data, &bytes);
    kivo::filterhost::WriteOptions options;
    options.pngLevel = level;
    kivo::filterhost::writeImage(file, kivo::filterhost::ImageFormat::Png, photo, options);
    std::fclose(file);
    std::vector<uint8_t> copy(data, data + bytes);
    std::free(data);
    return copy;
}

// Its size, written with at most workers.
size_t writeOurs(const Document& photo, int level, int workers) {
    setenv("KIVO_THREADS", std::to_string(workers).c_str(), 1);
    const size_t bytes = fileOfOurs(photo, level).size();
    unsetenv("KIVO_THREADS");
    return bytes;
}

Document readOurs(std::vector<uint8_t>& file) {
    std::FILE* stream = fmemopen(file.data(), file.size(), "rb");
    kivo::filterhost::ReadOptions options;
    options.keepGrey = true;
    Document document = kivo::filterhost::readImage(stream, "bench.png", options);
    std::fclose(stream);
    return document;
}

bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    bytes.clear();
    uint8_t buffer[1 << 16];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    return true;
}

int timeReads(const std::vector<std::string>& paths, int runs) {
    std::printf("%-36s %-12s %-22s %-22s %-22s %s\n", "file", "Mpixel", "libpng (cpu)", "ours (cpu)", "ours from disk",
                "same pixels");
    for (const std::string& path : paths) {
        std::vector<uint8_t> file;
        if (!readFile(path, file)) {
            std::fprintf(stderr, "png_bench: cannot read %s\n", path.c_str());
            return 1;
        }
        Document ours;
        try {
            ours = readOurs(file);
        } catch (const kivo::filterhost::ImageError& error) {
            std::printf("%-36s refused: %s\n", path.c_str(), error.what());
            continue;
        }
        kivo::hostkit::PixelBytes theirs;
        Timing libpng = bestRead(runs, [&] { theirs = kivo::filterhost::test::decodeWithLibpng(file, ours.planes); });
        Timing host = bestRead(runs, [&] { ours = readOurs(file); });
        kivo::filterhost::ReadOptions options;
        options.keepGrey = true;
        Timing disk = bestRead(runs, [&] { ours = kivo::filterhost::readImageFile(path, options); });
        const size_t slash = path.rfind('/');
        std::printf("%-36s %-12.1f %6.3f s (%6.3f s)    %6.3f s (%6.3f s)    %6.3f s (%6.3f s)    %s\n",
                    path.substr(slash == std::string::npos ? 0 : slash + 1).c_str(),
                    ours.width * double(ours.height) / 1e6, libpng.seconds, libpng.processor, host.seconds,
                    host.processor, disk.seconds, disk.processor, theirs == ours.pixels ? "yes" : "NO");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string photoPath;
    int runs = 3;
    std::vector<int> levels = {1, 6};
    std::vector<std::string> reads;
    bool readOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--read") {
            readOnly = true;
        } else if (readOnly && argument.rfind("--", 0) != 0) {
            reads.push_back(argument);
        } else if (argument == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (argument == "--levels" && i + 1 < argc) {
            levels.clear();
            std::istringstream list(argv[++i]);
            for (std::string level; std::getline(list, level, ',');) levels.push_back(std::atoi(level.c_str()));
        } else if (argument.rfind("--", 0) == 0) {
            std::fprintf(stderr, "usage: png_bench [PHOTO] [--runs N] [--levels 1,6]\n"
                                 "       png_bench --read FILE.png [FILE.png ...] [--runs N]\n");
            return 2;
        } else {
            photoPath = argument;
        }
    }
    if (readOnly) return timeReads(reads, runs);
    Document photo;
    std::string origin;
    try {
        if (photoPath.empty()) {
            photo = resized(kivo::filterhost::readImageFile(KIVO_SOURCE_DIR "/samples/astronaut.png"), kWidth, kHeight);
            origin = "astronaut.png resized";
        } else {
            photo = kivo::filterhost::readImageFile(photoPath);
            origin = photoPath;
        }
    } catch (const kivo::filterhost::ImageError& error) {
        std::fprintf(stderr, "png_bench: %s\n", error.what());
        return 1;
    }
    const int workers = kivo::filterhost::imageDataWorkers();
    std::printf("%s: %d x %d, %d planes (%.1f Mpixel); best of %d\n\n",
                origin.c_str(), photo.width, photo.height, photo.planes, photo.width * double(photo.height) / 1e6,
                runs);
    std::printf("%-6s %-24s %-32s %-32s\n", "level", "libpng, one core", "ours, 1 worker",
                ("ours, " + std::to_string(workers) + " workers").c_str());
    for (int level : levels) {
        Figure libpng = best(runs, [&] { return kivo::filterhost::test::encodeWithLibpng(photo, level).size(); });
        Figure one = best(runs, [&] { return writeOurs(photo, level, 1); });
        Figure all = best(runs, [&] { return writeOurs(photo, level, workers); });
        std::printf("%-6d %6.3f s %12zu B  ", level, libpng.seconds, libpng.bytes);
        for (const Figure& ours : {one, all})
            std::printf("   %6.3f s %12zu B %5.1f%%", ours.seconds, ours.bytes, 100.0 * ours.bytes / libpng.bytes);
        std::printf("\n");
    }
    std::printf("\n%-20s %-26s %-26s %s\n", "read the file of", "libpng (cpu)", "ours (cpu)", "same pixels");
    for (int level : levels) {
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
            {"ours, level " + std::to_string(level), fileOfOurs(photo, level)},
            {"libpng, level " + std::to_string(level), kivo::filterhost::test::encodeWithLibpng(photo, level)}};
        for (auto& [name, encoded] : files) {
            std::vector<uint8_t>& file = encoded;  // clang 14's lambdas cannot capture a structured binding
            kivo::hostkit::PixelBytes theirs;
            Document ours;
            Timing libpng = bestRead(runs, [&] { theirs = kivo::filterhost::test::decodeWithLibpng(file, photo.planes); });
            Timing host = bestRead(runs, [&] { ours = readOurs(file); });
            std::printf("%-20s %6.3f s (%6.3f s)        %6.3f s (%6.3f s)        %s\n", name.c_str(), libpng.seconds,
                        libpng.processor, host.seconds, host.processor,
                        theirs == ours.pixels && ours.pixels == photo.pixels ? "yes" : "NO");
        }
    }
    return 0;
}
