// Metadata from input to output: the ICC profile, the EXIF block and its
// orientation, the resolution, through every pair of formats, read back by
// the host and by PIL; and the EXIF orientation reader on damaged blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "TestSupport.h"
#include "images/Exif.h"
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

class MetadataTest : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(MetadataTest, TravelsFromInputToOutput) {
    auto [from, to] = GetParam();
    ScratchFolder folder;
    std::string input = folder.path(std::string("in.") + from), output = folder.path(std::string("out.") + to);
    writeImageFile(input, withMetadata(), {});
    Document read = readImageFile(input);
    writeImageFile(output, read, {});

    const ImageMetadata& ours = readImageFile(output).metadata;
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
    writeImageFile(folder.path("a.jpg"), document, {});
    writeImageFile(folder.path("b.png"), readImageFile(folder.path("a.jpg")), {});
    EXPECT_EQ(readImageFile(folder.path("b.png")).metadata.exif, document.metadata.exif);
}

TEST(Metadata, ThroughFilterhost) {
    ScratchFolder folder;
    writeImageFile(folder.path("in.jpg"), withMetadata(), {});
    ProcessOptions options;
    options.environment["KIVO_TEST_FILTER"] = "invert";
    ProcessResult result =
        runFilterhost({"run", "--plugin", kTestFilter, "--host-window", "1", folder.path("in.jpg"), folder.path("out.tif")}, options);
    ASSERT_EQ(result.status, 0) << result.err;
    const ImageMetadata& written = readImageFile(folder.path("out.tif")).metadata;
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
                      ExifCase{"NotAShort", littleEndian(4, 5), std::nullopt},
                      ExifCase{"OutOfRange", littleEndian(3, 9), std::nullopt},
                      ExifCase{"CutInTheEntry", cut(exifOfOrientation(3), 14), std::nullopt},
                      ExifCase{"DirectoryBeyondTheEnd", cut(exifOfOrientation(3), 9), std::nullopt},
                      ExifCase{"NotTiff", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kivo::filterhost::test
