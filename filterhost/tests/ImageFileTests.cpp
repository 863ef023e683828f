// Readers and writers: round trips per format and colour space, the
// conventions of CMYK and Lab, the layouts the readers expand, and refusals
// with the libraries' own messages.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ImageFixtures.h"
#include "TestSupport.h"
#include "images/ImageFile.h"
#include "kivo/pluginapi/PluginApi.h"
#include "services/Interrupt.h"

namespace kivo::filterhost::test {
using namespace kivo::hostkit;
namespace {

// One format and colour space combination. The plane count includes transparency, so RGB with
// alpha has four planes and CMYK with alpha five.
struct RoundTrip {
    const char* name;
    const char* extension;
    int32_t planes;
    ColourSpace space;
    bool transparency;
    int16_t mode;   // the mode the reader declares
    int tolerance;  // largest sample difference allowed (JPEG is lossy)
};

class RoundTripTest : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(RoundTripTest, ReadsBackWhatWasWritten) {
    const RoundTrip& c = GetParam();
    ScratchFolder folder;
    // JPEG needs smooth content to stay close at quality 100.
    Document written = c.tolerance ? makeDocument(40, 24, c.planes, c.space, c.transparency)
                                   : patternDocument(40, 24, c.planes, c.space, c.transparency);
    // A gentle ramp along each row, with an offset for each plane. The largest value is 60 + 3 *
    // 40 + 39 = 219, so no sample wraps around and makes a sharp edge that JPEG would blur.
    if (c.tolerance)
        for (int32_t r = 0; r < written.height; ++r)
            for (int32_t x = 0; x < written.width; ++x)
                for (int32_t p = 0; p < c.planes; ++p)
                    written.row(r)[x * c.planes + p] = static_cast<uint8_t>(60 + p * 40 + x);
    // The extension picks the format to write. One case spells it in capitals, so the choice has
    // to ignore case.
    std::string path = folder.path(std::string("image.") + c.extension);
    WriteOptions options;
    options.jpegQuality = 100;
    writeImageFile(path, written, options);

    // The option keeps grey files grey. Without it they would be read as RGB and the plane count
    // of the grey cases would not match.
    Document read = readImageFile(path, ReadOptions{true});
    EXPECT_EQ(read.width, 40);
    EXPECT_EQ(read.height, 24);
    EXPECT_EQ(read.planes, c.planes);
    EXPECT_EQ(read.colourSpace, c.space);
    EXPECT_EQ(read.hasTransparency, c.transparency);
    EXPECT_EQ(read.imageMode, c.mode);
    // Stops the test on a size mismatch, as the loop below indexes both buffers by the size of
    // one.
    ASSERT_EQ(read.pixels.size(), written.pixels.size());
    int largest = 0;
    // Subtracting two bytes gives an int, so the difference can be negative before abs is taken.
    // Keeping the largest one gives a single clear failure instead of one for each sample.
    for (size_t i = 0; i < read.pixels.size(); ++i)
        largest = std::max(largest, std::abs(read.pixels[i] - written.pixels[i]));
    EXPECT_LE(largest, c.tolerance);
}

// PNG and TIFF must return the samples exactly, so their tolerance is 0, while the JPEG cases may
// differ by a few steps even at quality 100. There is no JPEG case with transparency because the
// writer refuses it.
INSTANTIATE_TEST_SUITE_P(
    Formats, RoundTripTest,
    ::testing::Values(RoundTrip{"PngGrey", "png", 1, ColourSpace::Grey, false, kModeGreyScale, 0},
                      RoundTrip{"PngGreyAlpha", "png", 2, ColourSpace::Grey, true, kModeGreyScale, 0},
                      RoundTrip{"PngRgb", "png", 3, ColourSpace::RGB, false, kModeRGB, 0},
                      RoundTrip{"PngRgba", "PNG", 4, ColourSpace::RGB, true, kModeRGB, 0},
                      RoundTrip{"JpegGrey", "jpg", 1, ColourSpace::Grey, false, kModeGreyScale, 2},
                      RoundTrip{"JpegRgb", "jpeg", 3, ColourSpace::RGB, false, kModeRGB, 4},
                      RoundTrip{"JpegCmyk", "jpg", 4, ColourSpace::CMYK, false, kModeCMYK, 2},
                      RoundTrip{"TiffGrey", "tif", 1, ColourSpace::Grey, false, kModeGreyScale, 0},
                      RoundTrip{"TiffGreyAlpha", "tif", 2, ColourSpace::Grey, true, kModeGreyScale, 0},
                      RoundTrip{"TiffRgb", "tiff", 3, ColourSpace::RGB, false, kModeRGB, 0},
                      RoundTrip{"TiffRgba", "tif", 4, ColourSpace::RGB, true, kModeRGB, 0},
                      RoundTrip{"TiffCmyk", "tif", 4, ColourSpace::CMYK, false, kModeCMYK, 0},
                      RoundTrip{"TiffCmykAlpha", "tif", 5, ColourSpace::CMYK, true, kModeCMYK, 0},
                      RoundTrip{"TiffLab", "tif", 3, ColourSpace::Lab, false, kModeLab, 0},
                      RoundTrip{"TiffLabAlpha", "tif", 4, ColourSpace::Lab, true, kModeLab, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The editor's CMYK convention (255 = no ink) against TIFF's (0 = no ink),
// and the host's Lab (a, b around 128) against TIFF's CIELAB (signed a, b).
TEST(TiffConventions, CmykIsStoredAsInkAndLabAsSigned) {
    ScratchFolder folder;
    Document cmyk = makeDocument(1, 1, 4, ColourSpace::CMYK, false);
    // Each sample is stored as 255 minus its value: 255 becomes 0, 200 becomes 55, 0 becomes 255
    // and 128 becomes 127. The file is read back with raw samples, because the normal reader would
    // undo the conversion and hide a mistake made in both directions.
    cmyk.pixels = {255, 200, 0, 128};
    writeImageFile(folder.path("cmyk.tif"), cmyk, {});
    uint16_t photometric = 0;
    EXPECT_EQ(readTiffSamples(folder.path("cmyk.tif"), &photometric), (std::vector<uint8_t>{0, 55, 255, 127}));
    EXPECT_EQ(photometric, PHOTOMETRIC_SEPARATED);

    Document lab = makeDocument(1, 1, 3, ColourSpace::Lab, false);
    // L is stored unchanged. From a and b 128 is taken away and the result kept as a signed byte:
    // 128 becomes 0, and 100 becomes -28, which reads as 228 when taken as unsigned.
    lab.pixels = {200, 128, 100};
    writeImageFile(folder.path("lab.tif"), lab, {});
    EXPECT_EQ(readTiffSamples(folder.path("lab.tif"), &photometric), (std::vector<uint8_t>{200, 0, 228}));
    EXPECT_EQ(photometric, PHOTOMETRIC_CIELAB);
}

TEST(JpegConventions, CmykWithoutTransformMarkerIsInverted) {
    ScratchFolder folder;
    writePlainCmykJpeg(folder.path("plain.jpg"), 16, 16, 10);
    Document read = readImageFile(folder.path("plain.jpg"));
    EXPECT_EQ(read.colourSpace, ColourSpace::CMYK);
    EXPECT_EQ(read.imageMode, kModeCMYK);
    // The file stores 10 as an amount of ink, which is 255 - 10 = 245 in the document. One step
    // either way is allowed for the JPEG coding.
    EXPECT_NEAR(read.pixels[0], 245, 1);
}

TEST(PngExpansion, PaletteBecomesRgbAndItsTransparencyAlpha) {
    ScratchFolder folder;
    // Three entries of three bytes each: red, green and blue. The first two pixels of the top row
    // use entries 0 and 1, which is why red and green are expected there.
    std::vector<uint8_t> palette = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    writePalettePng(folder.path("palette.png"), 5, 4, palette, {});
    Document rgb = readImageFile(folder.path("palette.png"));
    EXPECT_EQ(rgb.planes, 3);
    EXPECT_FALSE(rgb.hasTransparency);
    EXPECT_EQ(std::vector<uint8_t>(rgb.row(0), rgb.row(0) + 6), (std::vector<uint8_t>{255, 0, 0, 0, 255, 0}));

    // The same palette with one alpha value for each entry. This alone turns the result from three
    // planes into four, and the second pixel takes the 128 of entry 1.
    writePalettePng(folder.path("palette-alpha.png"), 5, 4, palette, {255, 128, 0});
    Document rgba = readImageFile(folder.path("palette-alpha.png"));
    EXPECT_EQ(rgba.planes, 4);
    EXPECT_TRUE(rgba.hasTransparency);
    EXPECT_EQ(std::vector<uint8_t>(rgba.row(0), rgba.row(0) + 8),
              (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 128}));
}

// A way of laying out samples in a TIFF file, with what the reader must report for it. The sample
// count in the spec and planes agree in each case, as the test indexes the document by the former.
struct TiffLayout {
    const char* name;
    TiffSpec spec;
    int32_t planes;
    ColourSpace space;
    bool transparency;
};

class TiffLayoutTest : public ::testing::TestWithParam<TiffLayout> {};

// Every layout gives the stored samples in the document's order.
TEST_P(TiffLayoutTest, ReadsTheStoredSamples) {
    const TiffLayout& c = GetParam();
    ScratchFolder folder;
    writeTiffFixture(folder.path("layout.tif"), c.spec);
    Document read = readImageFile(folder.path("layout.tif"), ReadOptions{true});
    // The loop below steps through a row by the spec's sample count, so the test must not go on
    // when the document has a different number of planes.
    ASSERT_EQ(read.planes, c.planes);
    EXPECT_EQ(read.colourSpace, c.space);
    EXPECT_EQ(read.hasTransparency, c.transparency);
    // The expected value depends on row, column and sample alone, not on strips, tiles or separate
    // planes. A block put in the wrong place therefore shows up at the first sample that differs.
    for (uint32_t r = 0; r < c.spec.height; ++r)
        for (uint32_t x = 0; x < c.spec.width; ++x)
            for (uint32_t s = 0; s < c.spec.samples; ++s)
                ASSERT_EQ(read.row(static_cast<int32_t>(r))[x * c.spec.samples + s], tiffFixtureSample(r, x, s))
                    << "row " << r << " column " << x << " sample " << s;
}

// The small functions from here on build a spec step by step: each takes it by value, changes one
// property and returns it, so calls can be nested inside the case tables.
TiffSpec spec(uint32_t width, uint32_t height, uint16_t samples, uint16_t photometric) {
    TiffSpec s;
    s.width = width, s.height = height, s.samples = samples, s.photometric = photometric;
    return s;
}
TiffSpec tiled(TiffSpec s) { return s.tiled = true, s; }
TiffSpec separate(TiffSpec s) { return s.separatePlanes = true, s; }
TiffSpec strips(TiffSpec s, uint32_t rows) { return s.rowsPerStrip = rows, s; }
// Marks the last sample as an extra one of the given kind but does not raise the sample count. The
// count given to spec has to include it already, as in four samples for RGB with alpha.
TiffSpec withAlpha(TiffSpec s, uint16_t kind) { return s.hasExtraSample = true, s.extraSample = kind, s; }

// The sizes are chosen to leave partial blocks. Nine rows in strips of four end with a strip of
// one row, and since TIFF tile sides are multiples of 16, images of 37 x 20 and 20 x 18 have tiles
// that reach past the right and bottom edges.
INSTANTIATE_TEST_SUITE_P(
    Layouts, TiffLayoutTest,
    ::testing::Values(
        TiffLayout{"GreyStrips", strips(spec(7, 9, 1, PHOTOMETRIC_MINISBLACK), 4), 1, ColourSpace::Grey, false},
        TiffLayout{"RgbTiles", tiled(spec(37, 20, 3, PHOTOMETRIC_RGB)), 3, ColourSpace::RGB, false},
        TiffLayout{"RgbSeparate", separate(spec(6, 5, 3, PHOTOMETRIC_RGB)), 3, ColourSpace::RGB, false},
        TiffLayout{"RgbaSeparateTiles",
                   tiled(separate(withAlpha(spec(20, 18, 4, PHOTOMETRIC_RGB), EXTRASAMPLE_UNASSALPHA))), 4,
                   ColourSpace::RGB, true},
        TiffLayout{"GreyUnspecifiedExtra", withAlpha(spec(5, 3, 2, PHOTOMETRIC_MINISBLACK), EXTRASAMPLE_UNSPECIFIED), 2,
                   ColourSpace::Grey, true},
        TiffLayout{"IccLab", spec(4, 4, 3, PHOTOMETRIC_ICCLAB), 3, ColourSpace::Lab, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TiffConversions, MinIsWhitePaletteAndPremultipliedAlpha) {
    ScratchFolder folder;
    // White is zero in this file, so the samples are turned round: 0 becomes 255 and 200 becomes
    // 55.
    writeTiffFixture(folder.path("white.tif"), spec(2, 1, 1, PHOTOMETRIC_MINISWHITE), {0, 200});
    EXPECT_EQ(readImageFile(folder.path("white.tif"), ReadOptions{true}).pixels, (PixelBytes{255, 55}));

    TiffSpec palette = spec(2, 1, 1, PHOTOMETRIC_PALETTE);
    // A TIFF colour map holds all the reds, then all the greens, then all the blues, 256 of each.
    // Red of entry n is at n and blue at 512 + n. The values have 16 bits, and 0x8080 is 128 *
    // 257, so it comes down to 128.
    palette.colourMap.assign(768, 0);
    palette.colourMap[1] = 0xFFFF;        // entry 1: red
    palette.colourMap[512 + 2] = 0x8080;  // entry 2: blue 128
    writeTiffFixture(folder.path("palette.tif"), palette, {1, 2});
    EXPECT_EQ(readImageFile(folder.path("palette.tif")).pixels, (PixelBytes{255, 0, 0, 0, 0, 128}));

    // Stored grey is divided by its alpha: 50 * 255 / 100 is 127.5, rounded to 128. The second
    // pixel has alpha 0, where no division is possible, and becomes 0 whatever grey was stored.
    writeTiffFixture(folder.path("premultiplied.tif"),
                     withAlpha(spec(2, 1, 2, PHOTOMETRIC_MINISBLACK), EXTRASAMPLE_ASSOCALPHA), {50, 100, 9, 0});
    EXPECT_EQ(readImageFile(folder.path("premultiplied.tif"), ReadOptions{true}).pixels,
              (PixelBytes{128, 100, 0, 0}));
}

// Grey files become RGB documents (their grey three times, alpha kept)
// unless asked to stay grey.
TEST(GreyFiles, AreDeliveredAsRgb) {
    ScratchFolder folder;
    for (const char* extension : {"png", "tif", "jpg"})
        for (bool alpha : {false, true}) {
            // JPEG has no place for alpha, and the writer would throw.
            if (alpha && extension == std::string("jpg")) continue;
            SCOPED_TRACE(std::string(extension) + (alpha ? " with alpha" : ""));
            Document grey = makeDocument(2, 1, alpha ? 2 : 1, ColourSpace::Grey, alpha);
            // Two pixels, 40 and 200. The alphas 255 and 7 differ from the greys, so an alpha
            // repeated as colour, or a grey taken for alpha, would be noticed.
            grey.pixels = alpha ? PixelBytes{40, 255, 200, 7} : PixelBytes{40, 200};
            std::string path = folder.path(std::string("grey.") + extension);
            writeImageFile(path, grey, {});
            Document rgb = readImageFile(path);
            EXPECT_EQ(rgb.colourSpace, ColourSpace::RGB);
            EXPECT_EQ(rgb.imageMode, kModeRGB);
            EXPECT_EQ(rgb.hasTransparency, alpha);
            std::vector<uint8_t> expected = alpha ? std::vector<uint8_t>{40, 40, 40, 255, 200, 200, 200, 7}
                                                  : std::vector<uint8_t>{40, 40, 40, 200, 200, 200};
            ASSERT_EQ(rgb.pixels.size(), expected.size());
            // The margin of one is there for JPEG, which shares this loop with the exact formats.
            for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(rgb.pixels[i], expected[i], 1) << i;
            // The same file is read again with the option that keeps grey. It must give one plane,
            // or two with alpha, which shows that the expansion happens on reading and not in the
            // file.
            EXPECT_EQ(readImageFile(path, ReadOptions{true}).planes, grey.planes);
        }
}

// A grey profile does not describe the RGB samples made of its image.
TEST(GreyFiles, LoseTheirGreyProfileAsRgb) {
    ScratchFolder folder;
    Document grey = makeDocument(2, 1, 1, ColourSpace::Grey, false);
    // The shortest profile that has a full header: 128 bytes and a four-byte tag count. An ICC
    // header names its colour space in the four characters at offset 16, and those are set to GRAY
    // just below.
    grey.metadata.iccProfile.assign(132, 0);
    std::copy_n("GRAY", 4, grey.metadata.iccProfile.begin() + 16);
    writeImageFile(folder.path("grey.tif"), grey, {});
    // As RGB the document must drop the profile, while the same file read as grey must return it
    // byte for byte. This shows that the writer did store it.
    EXPECT_TRUE(readImageFile(folder.path("grey.tif")).metadata.iccProfile.empty());
    EXPECT_EQ(readImageFile(folder.path("grey.tif"), ReadOptions{true}).metadata.iccProfile,
              grey.metadata.iccProfile);
}

// Asked to, the readers round 16-bit samples to the nearest 8-bit value;
// CIELAB's signed a and b stay signed.
TEST(SixteenBitFiles, AreRoundedToEightBitsWhenAsked) {
    ScratchFolder folder;
    ReadOptions reduce;
    reduce.reduceToEightBits = true;
    // Dividing by 257 maps 65535 to exactly 255. 25700 gives 100, 1000 gives 3.89 and so 4, 32768
    // gives just over 127.5 and so 128, and 65280 gives 254. Merely dropping the low byte would
    // turn 1000 into 3 and 65280 into 255.
    writeSixteenBitTiff(folder.path("rgb.tif"), PHOTOMETRIC_RGB, 3, {0, 25700, 65535, 1000, 32768, 65280});
    EXPECT_EQ(readImageFile(folder.path("rgb.tif"), reduce).pixels, (PixelBytes{0, 100, 255, 4, 128, 254}));
    // The a sample -12800 comes down to -50, and adding 128 gives 78. Read as unsigned it would
    // land in the upper half instead. The b sample is the largest signed value and must end at 255
    // without wrapping to 0.
    writeSixteenBitTiff(folder.path("lab.tif"), PHOTOMETRIC_CIELAB, 3,
                        {65535, static_cast<uint16_t>(-12800), 32767});
    EXPECT_EQ(readImageFile(folder.path("lab.tif"), reduce).pixels, (PixelBytes{255, 78, 255}));
    writeSixteenBitPng(folder.path("grey.png"), 3, 2);
    // Three by two pixels delivered as RGB make 18 samples, all of the same grey.
    EXPECT_EQ(readImageFile(folder.path("grey.png"), reduce).pixels, PixelBytes(18, 156));
    // Reduction has to be asked for: with the default options the same file is refused.
    EXPECT_THROW(readImageFile(folder.path("grey.png")), ImageError);
}

// The function returns something true when the size is refused. A side may have up to 32767
// pixels, and the total may reach 268435456, which is exactly 16384 x 16384. One more row is too
// many, and so is a side of zero.
TEST(ImageLimits, SidesAndTotalPixels) {
    EXPECT_FALSE(whyTooLarge(32767, 8));
    EXPECT_FALSE(whyTooLarge(16384, 16384));
    EXPECT_TRUE(whyTooLarge(32768, 1));
    EXPECT_TRUE(whyTooLarge(1, 32768));
    EXPECT_TRUE(whyTooLarge(16384, 16385));
    EXPECT_TRUE(whyTooLarge(0, 5));
}

// Refusals: the message names the file and says what is wrong; absurd sizes
// are refused from the header alone (the claimed images would need gigabytes).
struct Refusal {
    const char* name;
    // Builds the bytes of the bad file. The folder is there for cases that first write a real file
    // and then damage it. A plain function pointer is enough because the lambdas in the table
    // capture nothing.
    std::vector<uint8_t> (*make)(const ScratchFolder&);
    const char* message;
};

class RefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusalTest, ThrowsAClearMessage) {
    const Refusal& c = GetParam();
    ScratchFolder folder;
    // The name has no extension, so the reader has to go by the content alone.
    std::string path = folder.path("input");
    writeBytes(path, c.make(folder));
    try {
        readImageFile(path);
        FAIL() << "read without complaint";
    } catch (const ImageError& error) {
        // Two checks on one message: it has to contain the path followed by a colon, and then the
        // reason given in the table.
        EXPECT_NE(std::string(error.what()).find(path + ": "), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
}

std::vector<uint8_t> fileBytes(const std::string& path) { return readBytes(path); }

// Keeps the first part of the bytes. The product is cut to a whole number, so half of 1001 bytes
// is 500.
std::vector<uint8_t> cut(const std::vector<uint8_t>& bytes, double share) {
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() * share));
}

// A valid file for the cases below to damage, so that the damage is the one thing wrong with it.
std::vector<uint8_t> writtenPng(const ScratchFolder& folder) {
    writeImageFile(folder.path("whole.png"), patternDocument(64, 64, 3, ColourSpace::RGB, false), {});
    return fileBytes(folder.path("whole.png"));
}

std::vector<uint8_t> tiffBytes(const ScratchFolder& folder, const TiffSpec& s) {
    writeTiffFixture(folder.path("fixture.tif"), s);
    return fileBytes(folder.path("fixture.tif"));
}

// The size cases each break one rule: 30000 x 30000 keeps within the side limit but has 900
// million pixels, while 40000 is too long for a side. Where the wording of the reason is the
// library's, the expected text stops at the format name or at the opening bracket.
INSTANTIATE_TEST_SUITE_P(
    Inputs, RefusalTest,
    ::testing::Values(
        Refusal{"Empty", [](const ScratchFolder&) { return std::vector<uint8_t>{}; }, "empty file"},
        Refusal{"WrongSignature",
                [](const ScratchFolder&) { return std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a', 0, 0}; },
                "not a PNG, JPEG or TIFF file"},
        Refusal{"TruncatedJpeg", [](const ScratchFolder&) { return fileBytes(kTestData + "/truncated.jpg"); },
                "JPEG: Premature end of JPEG file"},
        Refusal{"JpegSignatureOnly",
                [](const ScratchFolder&) {
                    // Enough to be recognised as JPEG, with nothing after it to decode.
                    return std::vector<uint8_t>{0xFF, 0xD8, 0xFF};
                },
                "JPEG: "},
        Refusal{"JpegScanBomb",
                [](const ScratchFolder&) { return fileBytes(std::string(KIVO_HOSTILE_IMAGES) + "/jpeg-scan-bomb.jpg"); },
                "JPEG: more than 100 scans"},
        Refusal{"TruncatedPng", [](const ScratchFolder& f) { return cut(writtenPng(f), 0.5); }, "PNG: "},
        Refusal{"PngWithoutEnd",
                [](const ScratchFolder& f) {
                    auto b = writtenPng(f);
                    // The closing IEND chunk has no data and takes 12 bytes: length, type and CRC
                    // of four bytes each. Without it the pixels are all there, yet the file must
                    // still be refused.
                    b.resize(b.size() - 12);
                    return b;
                },
                "PNG: "},
        Refusal{"PngBadCrc",
                [](const ScratchFolder& f) {
                    auto b = writtenPng(f);
                    // The signature and the IHDR chunk take 33 bytes and the next length field
                    // four more, so byte 40 is the last letter of the following chunk's type. The
                    // CRC of a chunk covers its type, so it no longer matches.
                    b[40] ^= 0x55;
                    return b;
                },
                "PNG: "},
        Refusal{"PngSixteenBit",
                [](const ScratchFolder& f) {
                    writeSixteenBitPng(f.path("16.png"), 4, 4);
                    return fileBytes(f.path("16.png"));
                },
                "PNG: 16-bit samples are not supported"},
        Refusal{"PngWideAndFlat", [](const ScratchFolder&) { return pngHeaderOnly(1000000, 1); }, "too large"},
        Refusal{"PngBomb", [](const ScratchFolder&) { return pngHeaderOnly(30000, 30000); },
                "at most 268435456 pixels"},
        Refusal{"JpegHuge", [](const ScratchFolder&) { return jpegClaimingSize(40000, 40000); },
                "at most 32767 pixels a side"},
        Refusal{"TruncatedTiff",
                [](const ScratchFolder& f) { return cut(tiffBytes(f, spec(64, 64, 3, PHOTOMETRIC_RGB)), 0.5); },
                "TIFF: "},
        Refusal{"TiffSixteenBit",
                [](const ScratchFolder& f) {
                    // Photometric 1 is black at zero, the plainest grey image, so the 16-bit depth
                    // set next is what the reader objects to.
                    TiffSpec s = spec(4, 4, 1, 1);
                    s.bits = 16;
                    return tiffBytes(f, s);
                },
                "TIFF: 16-bit samples are not supported"},
        Refusal{"TiffMultiPage",
                [](const ScratchFolder& f) {
                    TiffSpec s = spec(4, 4, 1, 1);
                    s.pages = 3;
                    return tiffBytes(f, s);
                },
                "TIFF: the file has 3 pages"},
        Refusal{"TiffHuge",
                [](const ScratchFolder& f) {
                    TiffSpec s = spec(40000, 40000, 1, 1);
                    // The header claims 40000 x 40000 pixels, but little data is written, which
                    // keeps the test quick and small.
                    s.onlyFirstRow = true;
                    return tiffBytes(f, s);
                },
                "TIFF: image of 40000 x 40000 pixels is too large"},
        Refusal{"TiffStripCut",
                [](const ScratchFolder& f) {
                    // The flag picks strips or tiles. The damaged block is number 1, counted from
                    // zero: the strip of rows 8 to 15 here, and in the next case the second tile
                    // of the first row of tiles.
                    writeTiffWithSecondBlockCut(f.path("cut.tif"), false);
                    return fileBytes(f.path("cut.tif"));
                },
                "TIFF: strip 1 (rows 8 to 15) cannot be read: the image data is damaged or missing ("},
        Refusal{"TiffTileCut",
                [](const ScratchFolder& f) {
                    writeTiffWithSecondBlockCut(f.path("cut.tif"), true);
                    return fileBytes(f.path("cut.tif"));
                },
                "TIFF: tile 1 (rows 0 to 15, columns 16 to 31) cannot be read: the image data is damaged or missing ("},
        Refusal{"TiffTwoExtraSamples",
                [](const ScratchFolder& f) { return tiffBytes(f, spec(4, 4, 5, PHOTOMETRIC_RGB)); },
                "2 extra samples"}),
    [](const auto& info) { return std::string(info.param.name); });

// Ctrl-C during a long read stops it at the next row or scan.
TEST(ImageFiles, InterruptStopsAJpegRead) {
    // The flag is up before the read begins. The file is the one refused elsewhere for its number
    // of scans, so getting the interrupt message instead shows that the flag is looked at before
    // that limit is reached.
    setInterrupted(true);
    EXPECT_THROW(
        {
            try {
                readImageFile(std::string(KIVO_HOSTILE_IMAGES) + "/jpeg-scan-bomb.jpg");
            } catch (const ImageError& error) {
                EXPECT_NE(std::string(error.what()).find("JPEG: interrupted while reading"), std::string::npos)
                    << error.what();
                // Passed on so that the surrounding EXPECT_THROW sees it too. The inner part
                // checks the message, the outer part that something was thrown at all.
                throw;
            }
        },
        ImageError);
    // The flag belongs to the process and would stop later reads in other tests.
    setInterrupted(false);
}

// A full disk is named as such by every writer, not by the library's guess.
TEST(ImageFiles, WritersNameAFullDisk) {
    Document noise = makeDocument(256, 256, 3, ColourSpace::RGB, false);
    uint32_t state = 1;
    // A simple generator whose top byte is used as the sample, the first being 60. Such noise
    // hardly compresses, so each format has plenty to write. The unsigned state wraps around by
    // definition, and the fixed start makes the image the same each time.
    for (uint8_t& sample : noise.pixels) sample = static_cast<uint8_t>((state = state * 1664525u + 1013904223u) >> 24);
    for (ImageFormat format : {ImageFormat::Png, ImageFormat::Jpeg, ImageFormat::Tiff}) {
        // This Linux device can be opened for writing, but writes to it fail with ENOSPC. The
        // stream is buffered, so the failure may surface well after the call that caused it, and
        // the writer has to notice it before it returns.
        std::FILE* full = std::fopen("/dev/full", "wb");
        if (!full) GTEST_SKIP() << "no /dev/full";
        try {
            writeImage(full, format, noise, {});
            // Records the failure without leaving the test, so the stream is still closed and the
            // remaining formats are tried.
            ADD_FAILURE() << formatName(format) << " written to a full disk";
        } catch (const ImageError& error) {
            EXPECT_NE(std::string(error.what()).find("cannot write: " + std::string(std::strerror(ENOSPC))),
                      std::string::npos)
                << error.what();
        }
        // The stream belongs to the caller: writeImage leaves it open even when it throws.
        std::fclose(full);
    }
}

TEST(ImageFiles, MissingFileAndFolderAreNamed) {
    ScratchFolder folder;
    EXPECT_THROW(readImageFile(folder.path("missing.png")), ImageError);
    try {
        readImageFile(folder.root());
    } catch (const ImageError& error) {
        EXPECT_NE(std::string(error.what()).find("is a folder"), std::string::npos);
    }
}

TEST(ImageFiles, ReadsByContentWhateverTheName) {
    ScratchFolder folder;
    writeImageFile(folder.path("real.png"), patternDocument(3, 3, 3, ColourSpace::RGB, false), {});
    std::vector<uint8_t> bytes = readBytes(folder.path("real.png"));
    // PNG bytes under a JPEG name. A reader that trusted the extension would hand them to the
    // wrong library.
    writeBytes(folder.path("named.jpg"), bytes);
    // The pattern depends on its arguments alone, so building it again gives the pixels that were
    // written.
    EXPECT_EQ(readImageFile(folder.path("named.jpg")).pixels, patternDocument(3, 3, 3, ColourSpace::RGB, false).pixels);
}

// A document and a file extension that do not go together, with the text the refusal must contain.
struct Unholdable {
    const char* name;
    const char* extension;
    int32_t planes;
    ColourSpace space;
    bool transparency;
    const char* message;
};

class UnholdableTest : public ::testing::TestWithParam<Unholdable> {};

TEST_P(UnholdableTest, IsRefusedBeforeAnyFileIsMade) {
    const Unholdable& c = GetParam();
    ScratchFolder folder;
    Document document = patternDocument(4, 4, c.planes, c.space, c.transparency);
    std::string path = folder.path(std::string("out.") + c.extension);
    try {
        writeImageFile(path, document, {});
        FAIL() << "written";
    } catch (const ImageError& error) {
        EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
    // The check has to come before the file is opened for writing. An empty folder shows that
    // neither an empty nor a partial file was left behind.
    EXPECT_TRUE(folder.names().empty());
}

// The first four are formats that exist but lack the colour space or the transparency. The last
// fails earlier, as no format goes with its extension, although its plain RGB image would suit all
// three.
INSTANTIATE_TEST_SUITE_P(
    Writers, UnholdableTest,
    ::testing::Values(Unholdable{"CmykPng", "png", 4, ColourSpace::CMYK, false, "PNG cannot hold a CMYK image"},
                      Unholdable{"LabPng", "png", 3, ColourSpace::Lab, false, "PNG cannot hold a Lab image"},
                      Unholdable{"LabJpeg", "jpg", 3, ColourSpace::Lab, false, "JPEG cannot hold a Lab image"},
                      Unholdable{"AlphaJpeg", "jpg", 4, ColourSpace::RGB, true, "JPEG cannot hold transparency"},
                      Unholdable{"UnknownExtension", "bmp", 3, ColourSpace::RGB, false, "unknown image format"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PngLevel, LevelChangesTheSizeNotThePixels) {
    ScratchFolder folder;
    Document document = patternDocument(200, 100, 3, ColourSpace::RGB, false);
    WriteOptions stored, best;
    // Level 0 stores the data without compressing it and level 9 tries hardest, so the first file
    // must be the larger one. PNG compression loses nothing, so both must read back to the same
    // pixels.
    stored.pngLevel = 0;
    best.pngLevel = 9;
    writeImageFile(folder.path("0.png"), document, stored);
    writeImageFile(folder.path("9.png"), document, best);
    EXPECT_GT(readBytes(folder.path("0.png")).size(), readBytes(folder.path("9.png")).size());
    EXPECT_EQ(readImageFile(folder.path("0.png")).pixels, readImageFile(folder.path("9.png")).pixels);
}

}  // namespace
}  // namespace kivo::filterhost::test
