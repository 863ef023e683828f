// The PNG writer: the same bytes at every worker count, files that libpng
// and PIL read back exactly, never larger than libpng's own writer at the
// same level. The decoder of such files: libpng's pixels for every file it
// takes, and every file the writer makes taken.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>

#include "LibpngWriter.h"
#include "TestSupport.h"
#include "images/ImageFile.h"
#include "images/PngDecoder.h"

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
    EXPECT_EQ(*pil, document.pixels);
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

}  // namespace
}  // namespace kivo::filterhost::test
