// The PNG writer: the same bytes at every worker count, files that libpng
// and PIL read back exactly, never larger than libpng's own writer at the
// same level. The decoder of such files: libpng's pixels for every file it
// takes, and every file the writer makes taken.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>

#include "LibpngWriter.h"
#include "TestSupport.h"
#include "images/ImageFile.h"
#include "images/PngDecoder.h"
#include "images/SplitInflate.h"

namespace kivo::filterhost::test {
using namespace kivo::hostkit;
namespace {

// Smooth shading with a little noise, as photographs have.
Document photoLike(int32_t width, int32_t height, int32_t planes, bool transparency) {
    Document document = makeDocument(width, height, planes, planes < 3 ? ColourSpace::Grey : ColourSpace::RGB,
                                     transparency);
    uint32_t noise = 7;
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < width; ++c)
            for (int32_t p = 0; p < planes; ++p) {
                noise = noise * 1664525u + 1013904223u;
                int shade = (r * 3 + c * 2 + p * 70) / 5 + static_cast<int>(noise >> 30);
                document.row(r)[c * planes + p] = static_cast<uint8_t>(shade);
            }
    return document;
}

std::vector<uint8_t> writeWithWorkers(const ScratchFolder& folder, const Document& document, int level,
                                      int workers) {
    setenv("KIVO_THREADS", std::to_string(workers).c_str(), 1);
    WriteOptions options;
    options.pngLevel = level;
    std::string path = folder.path("w" + std::to_string(workers) + ".png");
    writeImageFile(path, document, options);
    unsetenv("KIVO_THREADS");
    return readBytes(path);
}

// PIL's samples of a file, or nullopt where Debian's Python has no PIL.
std::optional<std::vector<uint8_t>> samplesByPil(const ScratchFolder& folder, const std::string& path) {
    std::string raw = folder.path("pil.raw");
    std::string command = "/usr/bin/python3 -c 'import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                          "im.load(); open(sys.argv[2], \"wb\").write(im.tobytes())' '" +
                          path + "' '" + raw + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return std::nullopt;
    return readBytes(raw);
}

struct PngCase {
    const char* name;
    int32_t width, height, planes;
    bool transparency;
};

class PngWriterTest : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngWriterTest, SameBytesAtEveryWorkerCountReadBackAndNoLargerThanLibpng) {
    const PngCase& c = GetParam();
    ScratchFolder folder;
    Document document = photoLike(c.width, c.height, c.planes, c.transparency);
    std::vector<uint8_t> one = writeWithWorkers(folder, document, 1, 1);
    for (int workers : {2, 3, 7}) EXPECT_EQ(writeWithWorkers(folder, document, 1, workers), one);
    for (int level : {0, 1, 6, 9}) {
        SCOPED_TRACE("level " + std::to_string(level));
        EXPECT_LE(writeWithWorkers(folder, document, level, 7).size(), encodeWithLibpng(document, level).size());
        Document read = readImageFile(folder.path("w7.png"), ReadOptions{true});
        EXPECT_EQ(read.planes, c.planes);
        EXPECT_EQ(read.pixels, document.pixels);
        EXPECT_TRUE(decodeSimplePng(pngChunks(readBytes(folder.path("w7.png")))).has_value());
    }
    auto pil = samplesByPil(folder, folder.path("w7.png"));
    if (!pil) GTEST_SKIP() << "no PIL for /usr/bin/python3 (Debian's python3-pil)";
    EXPECT_TRUE(std::equal(pil->begin(), pil->end(), document.pixels.begin(), document.pixels.end()));
}

INSTANTIATE_TEST_SUITE_P(Documents, PngWriterTest,
                         ::testing::Values(PngCase{"RgbOfThreeStrips", 1000, 800, 3, false},
                                           PngCase{"Rgba", 300, 200, 4, true},
                                           PngCase{"GreyAlphaNarrow", 7, 5, 2, true},
                                           PngCase{"OnePixel", 1, 1, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every PNG of the reader's fuzz corpus and of the hostile files, sound or
// damaged: what the decoder takes it decodes as libpng does; the rest it
// leaves to libpng.
TEST(PngDecoder, TakesOnlyWhatItDecodesAsLibpngDoes) {
    int taken = 0, left = 0;
    for (const std::string& folder : {std::string(KIVO_FUZZ_CORPUS) + "/png_reader", std::string(KIVO_HOSTILE_IMAGES)}) {
        DIR* listing = opendir(folder.c_str());
        ASSERT_NE(listing, nullptr) << folder;
        while (dirent* entry = readdir(listing)) {
            const std::string name = entry->d_name;
            if (name.size() < 4 || name.compare(name.size() - 4, 4, ".png") != 0) continue;
            const std::vector<uint8_t> file = readBytes(folder + "/" + name);
            std::optional<Document> ours = decodeSimplePng(pngChunks(file));
            if (!ours) {
                ++left;
                continue;
            }
            ++taken;
            EXPECT_EQ(ours->pixels, decodeWithLibpng(file, ours->planes)) << name;
        }
        closedir(listing);
    }
    EXPECT_GT(taken, 3);
    EXPECT_GT(left, 10);
}

// Files of libpng's writer held to one filter type, or choosing among all,
// for every layout and for widths that end a row on any byte: the
// decoder's rows where each row needs the row above, and where runs of rows
// start from rows that need none.
TEST(PngDecoder, EveryFilterTypeAndLayoutAsLibpngDecodesIt) {
    const std::pair<const char*, int> filters[] = {{"None", PNG_FILTER_NONE},   {"Sub", PNG_FILTER_SUB},
                                                   {"Up", PNG_FILTER_UP},       {"Average", PNG_FILTER_AVG},
                                                   {"Paeth", PNG_FILTER_PAETH}, {"all", PNG_ALL_FILTERS}};
    for (int32_t planes = 1; planes <= 4; ++planes)
        for (int32_t width : {1, 2, 17, 333})
            for (const auto& [name, filter] : filters) {
                SCOPED_TRACE(std::string(name) + ", " + std::to_string(planes) + " planes, width " +
                             std::to_string(width));
                const Document document = photoLike(width, 61, planes, planes % 2 == 0);
                const std::vector<uint8_t> file = encodeWithLibpng(document, 6, filter);
                std::optional<Document> ours = decodeSimplePng(pngChunks(file));
                ASSERT_TRUE(ours.has_value());
                EXPECT_EQ(ours->pixels, decodeWithLibpng(file, planes));
                EXPECT_EQ(ours->pixels, document.pixels);
            }
}

// A PNG file of unfiltered rows whose image data is one zlib stream of this
// level cut after the row counts in `strips`, each cut made with `flush` and
// each strip an IDAT chunk of its own; `adlerDelta` spoils the checksum.
std::vector<uint8_t> pngOfStrips(const Document& document, const std::vector<int32_t>& strips, int flush,
                                 uint32_t adlerDelta = 0) {
    auto bigEndian = [](std::vector<uint8_t>& out, uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
    };
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        bigEndian(file, static_cast<uint32_t>(data.size()));
        const size_t start = file.size();
        file.insert(file.end(), type, type + 4);
        file.insert(file.end(), data.begin(), data.end());
        bigEndian(file, static_cast<uint32_t>(crc32_z(0, file.data() + start, file.size() - start)));
    };
    std::vector<uint8_t> header;
    bigEndian(header, static_cast<uint32_t>(document.width));
    bigEndian(header, static_cast<uint32_t>(document.height));
    const uint8_t colourTypes[] = {0, 4, 2, 6};
    header.insert(header.end(), {8, colourTypes[document.planes - 1], 0, 0, 0});
    chunk("IHDR", header);
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, 6), Z_OK);
    int32_t row = 0;
    for (size_t s = 0; s < strips.size(); ++s) {
        std::vector<uint8_t> filtered;
        for (int32_t r = row; r < row + strips[s]; ++r) {
            filtered.push_back(0);
            filtered.insert(filtered.end(), document.row(r), document.row(r) + document.rowBytes());
        }
        row += strips[s];
        const bool last = s + 1 == strips.size();
        std::vector<uint8_t> out(deflateBound(&z, filtered.size()) + 64);
        z.next_in = filtered.data();
        z.avail_in = static_cast<uInt>(filtered.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        EXPECT_EQ(deflate(&z, last ? Z_FINISH : flush), last ? Z_STREAM_END : Z_OK);
        out.resize(out.size() - z.avail_out);
        if (last) out.back() = static_cast<uint8_t>(out.back() + adlerDelta);
        chunk("IDAT", out);
    }
    deflateEnd(&z);
    chunk("IEND", {});
    return file;
}

// Image data cut into IDAT chunks at flushes, as the host's writer cuts it,
// whether or not its strips stand alone and are of one size: the pixels
// libpng decodes, and a spoilt checksum refused.
TEST(PngDecoder, StripsAloneOrNotAsLibpngDecodesThem) {
    // Rows that repeat, so that deflate reaches back across every cut.
    Document document = photoLike(50, 40, 3, false);
    for (int32_t r = 4; r < document.height; ++r)
        std::copy_n(document.row(r % 4), document.rowBytes(), document.row(r));
    const struct {
        const char* name;
        std::vector<int32_t> strips;
        int flush;
    } cases[] = {
        {"alone, of one size", {8, 8, 8, 8, 8}, Z_FULL_FLUSH},
        {"alone, the last shorter", {12, 12, 12, 4}, Z_FULL_FLUSH},
        {"alone, of several sizes", {8, 16, 8, 8}, Z_FULL_FLUSH},
        {"alone, the last longer", {8, 8, 24}, Z_FULL_FLUSH},
        {"reaching back", {8, 8, 8, 8, 8}, Z_SYNC_FLUSH},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = pngOfStrips(document, c.strips, c.flush);
        ASSERT_EQ(decodeWithLibpng(file, 3), document.pixels);
        std::optional<Document> ours = decodeSimplePng(pngChunks(file));
        ASSERT_TRUE(ours.has_value());
        EXPECT_EQ(ours->pixels, document.pixels);
        EXPECT_FALSE(decodeSimplePng(pngChunks(pngOfStrips(document, c.strips, c.flush, 1))).has_value());
    }
}

// `bytes` as one zlib stream of this level and strategy, with a flush of
// kind `flush` after every `flushEvery` bytes (0: none).
std::vector<uint8_t> zlibOf(const std::vector<uint8_t>& bytes, int level, int strategy, size_t flushEvery = 0,
                            int flush = Z_NO_FLUSH) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, 15, 8, strategy), Z_OK);
    std::vector<uint8_t> out(deflateBound(&z, bytes.size()) + bytes.size() / 16 + 1024);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const size_t step = flushEvery ? flushEvery : bytes.size();
    for (size_t at = 0; at < bytes.size(); at += step) {
        const size_t n = std::min(step, bytes.size() - at);
        z.next_in = const_cast<uint8_t*>(bytes.data() + at);
        z.avail_in = static_cast<uInt>(n);
        const bool last = at + n == bytes.size();
        EXPECT_EQ(deflate(&z, last ? Z_FINISH : flush), last ? Z_STREAM_END : Z_OK);
    }
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The bytes of a photo-like image, and the same with rows that repeat from
// far back, so that references reach across every cut into the unknown
// window before a part.
std::vector<uint8_t> splitSamples(bool repeating) {
    Document document = photoLike(400, 300, 3, false);
    if (repeating)
        for (int32_t r = 9; r < document.height; ++r)
            if (r % 3 == 0) std::copy_n(document.row(r - 9), document.rowBytes(), document.row(r));
    return {document.pixels.begin(), document.pixels.end()};
}

// Streams of every level and block kind zlib makes, cut into few or many
// parts: zlib's bytes when they are taken, and taken whenever the stream has
// dynamic blocks to cut at.
TEST(SplitInflate, TakesWhatZlibInflatesWithItsBytes) {
    const struct {
        const char* name;
        bool repeating;
        int level, strategy;
        size_t flushEvery;
        int flush;
        bool cuttable;
    } cases[] = {
        {"level 1", false, 1, Z_FILTERED, 0, Z_NO_FLUSH, true},
        {"level 6", false, 6, Z_FILTERED, 0, Z_NO_FLUSH, true},
        {"level 9", false, 9, Z_DEFAULT_STRATEGY, 0, Z_NO_FLUSH, true},
        {"level 1, reaching back", true, 1, Z_DEFAULT_STRATEGY, 0, Z_NO_FLUSH, true},
        {"level 9, reaching back", true, 9, Z_DEFAULT_STRATEGY, 0, Z_NO_FLUSH, true},
        {"Huffman codes only", false, 6, Z_HUFFMAN_ONLY, 0, Z_NO_FLUSH, true},
        {"sync flushes, reaching back", true, 6, Z_DEFAULT_STRATEGY, 20000, Z_SYNC_FLUSH, true},
        {"full flushes", true, 6, Z_DEFAULT_STRATEGY, 20000, Z_FULL_FLUSH, true},
        {"flushes every few bytes", true, 6, Z_DEFAULT_STRATEGY, 700, Z_SYNC_FLUSH, false},
        {"fixed codes", false, 6, Z_FIXED, 0, Z_NO_FLUSH, false},
        {"stored", false, 0, Z_DEFAULT_STRATEGY, 0, Z_NO_FLUSH, false},
    };
    for (const auto& c : cases)
        for (int32_t parts : {2, 5, 16}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(parts) + " parts");
            const std::vector<uint8_t> bytes = splitSamples(c.repeating);
            const std::vector<uint8_t> stream = zlibOf(bytes, c.level, c.strategy, c.flushEvery, c.flush);
            std::vector<uint8_t> out(bytes.size());
            const bool taken = inflateSplit(stream.data(), stream.size(), out.data(), out.size(), parts, 4);
            if (taken) {
                EXPECT_EQ(out, bytes);
            }
            if (c.cuttable) {
                EXPECT_TRUE(taken);
            }
        }
}

// A stream cut short, damaged, followed by more, or of another size than
// the rows need is never taken.
TEST(SplitInflate, RefusesDamageAndAnotherSize) {
    const std::vector<uint8_t> bytes = splitSamples(true);
    const std::vector<uint8_t> sound = zlibOf(bytes, 6, Z_DEFAULT_STRATEGY);
    auto flipped = [&](double at) {
        std::vector<uint8_t> stream = sound;
        stream[static_cast<size_t>(stream.size() * at)] ^= 0x10;
        return stream;
    };
    const struct {
        const char* name;
        std::vector<uint8_t> stream;
        size_t size;
    } cases[] = {
        {"cut at half", std::vector<uint8_t>(sound.begin(), sound.begin() + sound.size() / 2), bytes.size()},
        {"cut in the checksum", std::vector<uint8_t>(sound.begin(), sound.end() - 1), bytes.size()},
        {"a byte changed in the first part", flipped(0.1), bytes.size()},
        {"a byte changed in the last part", flipped(0.8), bytes.size()},
        {"more after the end", [&] { auto s = sound; s.push_back(0); return s; }(), bytes.size()},
        {"a byte more than it holds", sound, bytes.size() + 1},
        {"a byte less than it holds", sound, bytes.size() - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> out(c.size);
        EXPECT_FALSE(inflateSplit(c.stream.data(), c.stream.size(), out.data(), out.size(), 5, 4));
    }
}

// A file of another program's writer whose image data is large enough to be
// cut, in IDAT chunks of 8 KiB: libpng's pixels, and nothing when a byte of
// its image data is damaged (each chunk's checksum made to match).
TEST(PngDecoder, LargeImageDataOfAnotherWriterAsLibpngDecodesIt) {
    Document document = makeDocument(1024, 1024, 3, ColourSpace::RGB, false);
    uint32_t noise = 11;
    for (uint8_t& sample : document.pixels) sample = static_cast<uint8_t>((noise = noise * 1664525u + 1013904223u) >> 26);
    std::vector<uint8_t> file = encodeWithLibpng(document, 6, PNG_FILTER_NONE);
    std::optional<Document> ours = decodeSimplePng(pngChunks(file));
    ASSERT_TRUE(ours.has_value());
    EXPECT_EQ(ours->pixels, document.pixels);
    std::vector<PngChunk> chunks = pngChunks(file);
    const PngChunk& middle = chunks[chunks.size() / 2];
    ASSERT_EQ(middle.type, "IDAT");
    const size_t at = static_cast<size_t>(middle.data - file.data());
    file[at + middle.length / 2] ^= 0x10;
    const uint32_t crc = static_cast<uint32_t>(crc32_z(0, file.data() + at - 4, middle.length + 4));
    for (int k = 0; k < 4; ++k) file[at + middle.length + k] = static_cast<uint8_t>(crc >> (24 - 8 * k));
    EXPECT_FALSE(decodeSimplePng(pngChunks(file)).has_value());
}

}  // namespace
}  // namespace kivo::filterhost::test
