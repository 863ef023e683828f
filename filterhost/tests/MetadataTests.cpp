// Metadata from input to output: the ICC profile, EXIF, IPTC and XMP, the
// orientation and the resolution, through every pair of formats, read back by
// the host, by PIL and by the exiv2 command; photos turned upright; and what
// is left out of a file, with a warning, when it is damaged or too large.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <set>
#include <sstream>

#include "TestSupport.h"
#include "images/Metadata.h"
#include "images/ImageFile.h"

namespace kivo::filterhost::test {
using namespace kivo::hostkit;
namespace {

// A profile that libpng accepts for RGB samples: its header, the media
// white point and a copyright text (libpng refuses profiles shorter than
// real ones are).
std::vector<uint8_t> rgbProfile() {
    const std::string copyright = "text" + std::string(4, '\0') + std::string(100, 'c') + '\0';
    const uint32_t whiteAt = 156, copyrightAt = 176, size = copyrightAt + static_cast<uint32_t>(copyright.size());
    std::vector<uint8_t> profile(size, 0);
    auto put = [&](size_t at, const std::string& bytes) {
        std::copy(bytes.begin(), bytes.end(), profile.begin() + static_cast<long>(at));
    };
    auto put32 = [&](size_t at, uint32_t value) {
        for (size_t i = 0; i < 4; ++i) profile[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    };
    put32(0, size);
    put32(8, 0x02100000);  // version 2.1
    put(12, "mntrRGB XYZ ");
    put(36, "acsp");
    for (size_t at : {size_t{68}, size_t{whiteAt + 8}}) {  // the D50 illuminant, and the white point the same
        put32(at, 0x0000F6D6);
        put32(at + 4, 0x00010000);
        put32(at + 8, 0x0000D32D);
    }
    put32(128, 2);  // two tags: signature, offset and size each
    put(132, "wtpt");
    put32(136, whiteAt);
    put32(140, 20);
    put(144, "cprt");
    put32(148, copyrightAt);
    put32(152, static_cast<uint32_t>(copyright.size()));
    put(whiteAt, "XYZ ");
    put(copyrightAt, copyright);
    return profile;
}

Document withMetadata() {
    Document document = patternDocument(40, 30, 3, ColourSpace::RGB, false);
    document.metadata.iccProfile = rgbProfile();
    document.metadata.orientation = 6;
    document.metadata.xResolution = document.metadata.yResolution = 300;
    document.metadata.unit = ImageMetadata::Unit::Inch;
    return document;
}

double dotsPerInch(const ImageMetadata& metadata) {
    switch (metadata.unit) {
        case ImageMetadata::Unit::Inch:
            return metadata.xResolution;
        case ImageMetadata::Unit::Centimetre:
            return metadata.xResolution * 2.54;
        case ImageMetadata::Unit::AspectOnly:
            break;
    }
    return 0;
}

struct PilView {
    int orientation = 0;
    double dpi = 0;
    std::vector<uint8_t> iccProfile;
};

// What PIL reads of a file, or nullopt where Debian's Python has no PIL.
std::optional<PilView> viewByPil(const ScratchFolder& folder, const std::string& path) {
    std::string icc = folder.path("pil.icc"), report = folder.path("pil.txt");
    std::string command = "/usr/bin/python3 -c 'import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                          "open(sys.argv[2], \"wb\").write(im.info.get(\"icc_profile\") or b\"\"); "
                          "print(im.getexif().get(0x0112, 1), float(im.info.get(\"dpi\", (0, 0))[0]))' '" +
                          path + "' '" + icc + "' > '" + report + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return std::nullopt;
    PilView view;
    std::istringstream(readText(report)) >> view.orientation >> view.dpi;
    view.iccProfile = readBytes(icc);
    return view;
}

// PIL's reading of a file's EXIF (the first directory's Make and Model, the
// EXIF and GPS directories), IPTC and XMP (whether it holds the title).
constexpr const char* kPilTagsScript = R"(import sys
from PIL import Image, IptcImagePlugin
im = Image.open(sys.argv[1])
im.load()
exif = im.getexif()
print('make', exif.get(0x010f), 'model', exif.get(0x0110))
print('exif', sorted(exif.get_ifd(0x8769).items()))
print('gps', sorted(exif.get_ifd(0x8825).items()))
iptc = IptcImagePlugin.getiptcinfo(im) if im.format != 'PNG' else None
if iptc is not None: print('iptc', sorted(iptc.items()))
xmp = im.info.get('XML:com.adobe.xmp', '')
if im.format == 'JPEG': xmp = b''.join(s for m, s in im.applist if m == 'APP1' and s.startswith(b'http://ns.adobe.com/xap/'))
if im.format == 'TIFF': xmp = im.tag_v2.get(700, b'')
print('xmp title', (b'A title' if isinstance(xmp, bytes) else 'A title') in xmp)
)";

class MetadataTest : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(MetadataTest, TravelsFromInputToOutput) {
    auto [from, to] = GetParam();
    ScratchFolder folder;
    std::string input = folder.path(std::string("in.") + from), output = folder.path(std::string("out.") + to);
    writeImageFile(input, withMetadata(), {});
    ReadOptions stored;
    stored.keepOrientation = true;
    Document read = readImageFile(input, stored);
    writeImageFile(output, read, {});

    const ImageMetadata& ours = readImageFile(output, stored).metadata;
    EXPECT_EQ(ours.orientation, 6);
    EXPECT_EQ(ours.iccProfile, rgbProfile());
    EXPECT_NEAR(dotsPerInch(ours), 300, 1);
    auto pil = viewByPil(folder, output);
    if (!pil) GTEST_SKIP() << "no PIL for /usr/bin/python3 (Debian's python3-pil)";
    EXPECT_EQ(pil->orientation, 6);
    EXPECT_EQ(pil->iccProfile, rgbProfile());
    EXPECT_NEAR(pil->dpi, 300, 1);
}

INSTANTIATE_TEST_SUITE_P(Formats, MetadataTest,
                         ::testing::Values(std::pair{"png", "png"}, std::pair{"png", "jpg"}, std::pair{"png", "tif"},
                                           std::pair{"jpg", "png"}, std::pair{"jpg", "jpg"}, std::pair{"jpg", "tif"},
                                           std::pair{"tif", "png"}, std::pair{"tif", "jpg"}, std::pair{"tif", "tif"}),
                         [](const auto& info) { return std::string(info.param.first) + "To" + info.param.second; });

// PNG and JPEG carry the EXIF block as it came, every tag with it.
TEST(Metadata, ExifBlockIsCarriedWhole) {
    ScratchFolder folder;
    Document document = patternDocument(16, 16, 3, ColourSpace::RGB, false);
    document.metadata.exif = exifOfOrientation(8);
    document.metadata.exif.insert(document.metadata.exif.end(), {'m', 'a', 'k', 'e', 'r'});
    document.metadata.orientation = 8;
    ReadOptions stored;
    stored.keepOrientation = true;
    writeImageFile(folder.path("a.jpg"), document, {});
    writeImageFile(folder.path("b.png"), readImageFile(folder.path("a.jpg"), stored), {});
    EXPECT_EQ(readImageFile(folder.path("b.png"), stored).metadata.exif, document.metadata.exif);
}

TEST(Metadata, ThroughFilterhost) {
    ScratchFolder folder;
    writeImageFile(folder.path("in.jpg"), withMetadata(), {});
    ProcessOptions options;
    options.environment["KIVO_TEST_FILTER"] = "invert";
    ProcessResult result = runFilterhost({"run", "--plugin", kTestFilter, "--host-window", "1",
                                          "--keep-orientation", folder.path("in.jpg"), folder.path("out.tif")},
                                         options);
    ASSERT_EQ(result.status, 0) << result.err;
    ReadOptions stored;
    stored.keepOrientation = true;
    const ImageMetadata& written = readImageFile(folder.path("out.tif"), stored).metadata;
    EXPECT_EQ(written.orientation, 6);
    EXPECT_EQ(written.iccProfile, rgbProfile());
    EXPECT_NEAR(dotsPerInch(written), 300, 1);
}

struct ExifCase {
    const char* name;
    std::vector<uint8_t> block;
    std::optional<uint16_t> orientation;
};

class ExifOrientationTest : public ::testing::TestWithParam<ExifCase> {};

TEST_P(ExifOrientationTest, ReadsOnlyASoundTag) {
    EXPECT_EQ(exifOrientation(GetParam().block), GetParam().orientation);
}

std::vector<uint8_t> littleEndian(uint16_t type, uint16_t value) {
    return {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, static_cast<uint8_t>(type), 0, 1, 0, 0, 0,
            static_cast<uint8_t>(value), 0, 0, 0, 0, 0, 0, 0};
}

std::vector<uint8_t> cut(std::vector<uint8_t> block, size_t size) { return block.resize(size), block; }

INSTANTIATE_TEST_SUITE_P(
    Blocks, ExifOrientationTest,
    ::testing::Values(ExifCase{"BigEndian", exifOfOrientation(3), 3}, ExifCase{"LittleEndian", littleEndian(3, 5), 5},
                      ExifCase{"ALong", littleEndian(4, 5), 5},  // as other readers take it
                      ExifCase{"Text", littleEndian(2, '5'), std::nullopt},
                      ExifCase{"OutOfRange", littleEndian(3, 9), std::nullopt},
                      ExifCase{"CutInTheEntry", cut(exifOfOrientation(3), 14), std::nullopt},
                      ExifCase{"DirectoryBeyondTheEnd", cut(exifOfOrientation(3), 9), std::nullopt},
                      ExifCase{"NotTiff", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// What an output cannot hold is left out with a warning, and the rest is
// written: an ICC profile beyond 255 JPEG markers (whose numbers would wrap),
// an EXIF block beyond one marker (the orientation then goes alone).
TEST(Metadata, WhatAJpegCannotHoldIsLeftOutWithAWarning) {
    ScratchFolder folder;
    Document document = patternDocument(16, 16, 3, ColourSpace::RGB, false);
    document.metadata.iccProfile.assign(255 * 65519 + 1, 0);
    document.metadata.orientation = 6;
    document.metadata.exif = exifOfOrientation(6);
    document.metadata.exif.resize(70000, 'x');  // a block with bytes beyond its directory still parses
    std::vector<std::string> warnings;
    WriteOptions options;
    options.warn = [&](const std::string& message) { warnings.push_back(message); };
    writeImageFile(folder.path("out.jpg"), document, options);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("the EXIF block of 70000 bytes is larger than a JPEG marker holds (65527); only its "
                               "orientation is written"),
              std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[1].find("the ICC profile of 16707346 bytes is larger than 255 markers hold (16707345)"),
              std::string::npos)
        << warnings[1];
    ReadOptions stored;
    stored.keepOrientation = true;
    const Document read = readImageFile(folder.path("out.jpg"), stored);
    EXPECT_TRUE(read.metadata.iccProfile.empty());
    EXPECT_EQ(read.metadata.orientation, 6);
    EXPECT_EQ(read.metadata.exif, exifOfOrientation(6));
}

// Resolutions beyond a format's range are scaled into it, keeping their ratio
// where the range allows; what is not a resolution stays none.
TEST(Metadata, ResolutionsAreFittedToTheFormat) {
    struct Case {
        double x, y, least, most;
        bool whole;
        std::optional<std::pair<double, double>> fitted;
    };
    const Case cases[] = {
        {300, 300, 1, 65535, true, std::pair{300.0, 300.0}},
        {4294967295.0, 1, 1, 65535, true, std::pair{65535.0, 1.0}},  // no ratio fits: each side held in range
        {3e38, 1.5e38, 1, 65535, true, std::pair{65535.0, 32768.0}},
        {1e-30, 2e-30, 1, 65535, true, std::pair{1.0, 2.0}},
        {3e38, 1e-30, 1.0 / 65536, 16777216, false, std::pair{16777216.0, 1.0 / 65536}},
        {72.5, 72.5, 1, 2147483647, true, std::pair{73.0, 73.0}},
        {0, 300, 1, 65535, true, std::nullopt},
        {std::nan(""), 300, 1, 65535, true, std::nullopt},
        {HUGE_VAL, 300, 1, 65535, true, std::nullopt},
    };
    for (const Case& c : cases) {
        auto fitted = fittedResolution(c.x, c.y, c.least, c.most, c.whole);
        ASSERT_EQ(fitted.has_value(), c.fitted.has_value()) << c.x << " x " << c.y;
        if (fitted) {
            EXPECT_EQ(fitted->x, c.fitted->first) << c.x << " x " << c.y;
            EXPECT_EQ(fitted->y, c.fitted->second) << c.x << " x " << c.y;
        }
    }
}

// The lines of `exiv2 -pa` for a file, or nullopt without the command.
std::optional<std::set<std::string>> viewByExiv2(const ScratchFolder& folder, const std::string& path) {
    std::string report = folder.path("exiv2.txt");
    if (std::system(("exiv2 -pa '" + path + "' > '" + report + "' 2>/dev/null").c_str()) != 0) return std::nullopt;
    std::set<std::string> lines;
    std::istringstream text(readText(report));
    for (std::string line; std::getline(text, line);) lines.insert(line);
    return lines;
}

// What PIL reads of the EXIF, IPTC and XMP: one "name=value" a line.
std::optional<std::string> tagsByPil(const ScratchFolder& folder, const std::string& path) {
    const std::string script = folder.path("tags.py"), report = folder.path("tags.txt");
    writeBytes(script, std::vector<uint8_t>(kPilTagsScript, kPilTagsScript + std::strlen(kPilTagsScript)));
    if (std::system(("/usr/bin/python3 '" + script + "' '" + path + "' > '" + report + "' 2>/dev/null").c_str()) != 0)
        return std::nullopt;
    return readText(report);
}

// A photo as a camera and a cataloguing program leave it: EXIF in the first
// directory, the EXIF directory and the GPS directory, IPTC and XMP.
bool tagWithExiv2(const std::string& path) {
    const std::string command =
        "exiv2 -M'set Exif.Image.Make KivoCam' -M'set Exif.Image.Model One' "
        "-M'set Exif.Photo.DateTimeOriginal 2024:01:02 03:04:05' -M'set Exif.Photo.UserComment charset=Ascii hello' "
        "-M'set Exif.GPSInfo.GPSLatitudeRef N' -M'set Iptc.Application2.Caption A caption' "
        "-M'add Iptc.Application2.Keywords one' -M'add Iptc.Application2.Keywords two' "
        "-M'set Xmp.dc.title lang=x-default A title' -M'set Xmp.dc.creator Someone' '" +
        path + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// exiv2's lines for the tags a photo carries: every one but the offsets of
// the directories, which each file places where it may.
std::set<std::string> carriedTags(const std::set<std::string>& lines) {
    std::set<std::string> carried;
    for (const std::string& line : lines)
        if (line.rfind("Exif.Image.ExifTag ", 0) != 0 && line.rfind("Exif.Image.GPSTag ", 0) != 0) carried.insert(line);
    return carried;
}

class EveryTagTest : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryTagTest, ReachesTheOutputAsExiv2AndPilReadIt) {
    const std::string format = GetParam();
    ScratchFolder folder;
    const std::string input = folder.path("in.jpg"), output = folder.path("out." + format);
    writeImageFile(input, patternDocument(40, 30, 3, ColourSpace::RGB, false), {});
    if (!tagWithExiv2(input)) GTEST_SKIP() << "no exiv2 command (Debian's exiv2)";
    ProcessOptions options;
    options.environment["KIVO_TEST_FILTER"] = "invert";
    ProcessResult result =
        runFilterhost({"run", "--plugin", kTestFilter, "--host-window", "1", input, output}, options);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err.find("warning"), std::string::npos) << result.err;

    const std::set<std::string> expected = carriedTags(*viewByExiv2(folder, input));
    ASSERT_EQ(expected.size(), 10u);
    const std::set<std::string> written = *viewByExiv2(folder, output);
    for (const std::string& line : expected) EXPECT_EQ(written.count(line), 1u) << format << ": " << line;

    auto pil = tagsByPil(folder, output);
    if (!pil) GTEST_SKIP() << "no PIL for /usr/bin/python3 (Debian's python3-pil)";
    auto inputByPil = tagsByPil(folder, input);
    std::string expectedByPil = *inputByPil;
    if (format == "png") {  // PIL reads no IPTC from a PNG
        std::istringstream lines(*inputByPil);
        expectedByPil.clear();
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("iptc", 0) != 0) expectedByPil += line + "\n";
    }
    EXPECT_EQ(*pil, expectedByPil);
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryTagTest, ::testing::Values("png", "jpg", "tif"),
                         [](const auto& info) { return std::string(info.param); });

// A photo stored in each of the eight orientations is read as the upright
// photo; --keep-orientation gives the stored layout and tag, as before.
class UprightTest : public ::testing::TestWithParam<uint16_t> {};

// The stored layout of an upright picture for an orientation: the inverse of
// what a viewer does, worked out here by where each corner goes.
Document storedFor(const Document& upright, uint16_t orientation) {
    const bool swapped = orientation >= 5;
    const int32_t w = swapped ? upright.height : upright.width, h = swapped ? upright.width : upright.height;
    Document stored = makeDocument(w, h, upright.planes, upright.colourSpace, false);
    for (int32_t y = 0; y < upright.height; ++y)
        for (int32_t x = 0; x < upright.width; ++x) {
            // Where the viewer takes the pixel it shows at (x, y) from.
            const int32_t W = upright.width, H = upright.height;
            int32_t sx = x, sy = y;
            switch (orientation) {
                case 2: sx = W - 1 - x; break;
                case 3: sx = W - 1 - x, sy = H - 1 - y; break;
                case 4: sy = H - 1 - y; break;
                case 5: sx = y, sy = x; break;
                case 6: sx = y, sy = W - 1 - x; break;
                case 7: sx = H - 1 - y, sy = W - 1 - x; break;
                case 8: sx = H - 1 - y, sy = x; break;
            }
            std::copy_n(upright.row(y) + x * upright.planes, upright.planes, stored.row(sy) + sx * stored.planes);
        }
    stored.metadata.orientation = orientation;
    return stored;
}

TEST_P(UprightTest, PhotoIsReadUprightUnlessKept) {
    const uint16_t orientation = GetParam();
    ScratchFolder folder;
    // Six grey squares of 16 pixels, each its own shade: at quality 100 every
    // orientation of it decodes to the same samples, so the comparison is exact.
    Document upright = makeDocument(48, 32, 3, ColourSpace::RGB, false);
    for (int32_t y = 0; y < upright.height; ++y)
        for (int32_t x = 0; x < upright.width; ++x)
            std::fill_n(upright.row(y) + x * 3, 3, static_cast<uint8_t>(40 * (x / 16 + 3 * (y / 16)) + 20));
    WriteOptions best;
    best.jpegQuality = 100;
    writeImageFile(folder.path("upright.jpg"), upright, best);
    writeImageFile(folder.path("stored.jpg"), storedFor(upright, orientation), best);
    ProcessOptions options;
    options.environment["KIVO_TEST_FILTER"] = "invert";
    for (const char* name : {"upright", "stored"}) {
        ProcessResult result = runFilterhost({"run", "--plugin", kTestFilter, "--host-window", "1",
                                              folder.path(name + std::string(".jpg")), folder.path(name + std::string(".png"))},
                                             options);
        ASSERT_EQ(result.status, 0) << result.err;
    }
    ProcessResult kept = runFilterhost({"run", "--plugin", kTestFilter, "--host-window", "1", "--keep-orientation",
                                        folder.path("stored.jpg"), folder.path("kept.png")},
                                       options);
    ASSERT_EQ(kept.status, 0) << kept.err;

    ReadOptions stored;
    stored.keepOrientation = true;
    const Document fromUpright = readImageFile(folder.path("upright.png"), stored);
    const Document turned = readImageFile(folder.path("stored.png"), stored);
    EXPECT_EQ(turned.width, fromUpright.width);
    EXPECT_EQ(turned.pixels, fromUpright.pixels);
    EXPECT_EQ(turned.metadata.orientation, 1);
    const Document keptLayout = readImageFile(folder.path("kept.png"), stored);
    Document storedInverted = readImageFile(folder.path("stored.jpg"), stored);
    for (uint8_t& sample : storedInverted.pixels) sample = static_cast<uint8_t>(255 - sample);
    EXPECT_EQ(keptLayout.pixels, storedInverted.pixels);
    EXPECT_EQ(keptLayout.metadata.orientation, orientation);
}

INSTANTIATE_TEST_SUITE_P(Orientations, UprightTest, ::testing::Range<uint16_t>(1, 9));

}  // namespace
}  // namespace kivo::filterhost::test
