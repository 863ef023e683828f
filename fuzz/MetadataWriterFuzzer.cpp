// The metadata writers on any blocks: a small document given the input's
// EXIF, IPTC, XMP and ICC profile, orientation and resolution is written as
// PNG, JPEG and TIFF, and each file is read back. A writer may leave out what
// its format cannot hold, but never writes a file its own reader refuses, and
// the orientation always reaches the file read back.
//
// Input: the orientation byte, 16 bytes of two resolutions (doubles, as the
// machine stores them), then EXIF, IPTC, XMP and profile, parted by
// kSeparator.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/Document.h"
#include "images/ImageFile.h"
#include "support/Check.h"

namespace {

using namespace kivo::filterhost;
using kivo::hostkit::ColourSpace;
using kivo::hostkit::Document;
using kivo::hostkit::makeDocument;

constexpr char kSeparator[] = "--KIVO--";
constexpr size_t kSeparatorBytes = sizeof kSeparator - 1;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The input's parts after the header: up to four, the last one taking the rest.
std::vector<std::vector<uint8_t>> parts(const uint8_t* data, size_t size) {
    std::vector<std::vector<uint8_t>> found(1);
    for (size_t i = 0; i < size; ++i) {
        if (found.size() < 4 && i + kSeparatorBytes <= size && std::memcmp(data + i, kSeparator, kSeparatorBytes) == 0) {
            found.emplace_back();
            i += kSeparatorBytes - 1;
            continue;
        }
        found.back().push_back(data[i]);
    }
    found.resize(4);
    return found;
}

Document documentFor(const uint8_t* data, size_t size) {
    Document document = makeDocument(24, 16, 3, ColourSpace::RGB, false);
    for (size_t i = 0; i < document.pixels.size(); ++i) document.pixels[i] = static_cast<uint8_t>(i * 7);
    document.metadata.orientation = static_cast<uint16_t>(data[0] % 8 + 1);
    std::memcpy(&document.metadata.xResolution, data + 1, 8);
    std::memcpy(&document.metadata.yResolution, data + 9, 8);
    std::vector<std::vector<uint8_t>> blocks = parts(data + 17, size - 17);
    document.metadata.exif = blocks[0];
    document.metadata.iptc = blocks[1];
    document.metadata.xmp.assign(blocks[2].begin(), blocks[2].end());
    document.metadata.iccProfile = blocks[3];
    return document;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 17) return 0;
    const Document document = documentFor(data, size);
    // Room for the pixels, every block and the formats' own bytes.
    std::vector<uint8_t> buffer(size * 4 + (1 << 16));
    for (ImageFormat format : {ImageFormat::Png, ImageFormat::Jpeg, ImageFormat::Tiff}) {
        size_t written = 0;
        {
            std::unique_ptr<std::FILE, FileCloser> file(fmemopen(buffer.data(), buffer.size(), "w+b"));
            KIVO_FUZZ_CHECK(file != nullptr);
            try {
                writeImage(file.get(), format, document, {});
            } catch (const ImageError&) {
                continue;  // a block too large for the buffer: the write fails, as on a full disk
            }
            // The end, where a TIFF writer, which seeks back to its header, may not have left the stream.
            KIVO_FUZZ_CHECK(std::fflush(file.get()) == 0 && fseeko(file.get(), 0, SEEK_END) == 0);
            written = static_cast<size_t>(ftello(file.get()));
        }
        std::unique_ptr<std::FILE, FileCloser> file(fmemopen(buffer.data(), written, "rb"));
        KIVO_FUZZ_CHECK(file != nullptr);
        ReadOptions stored;
        stored.keepOrientation = true;
        Document read;
        try {
            read = readImage(file.get(), formatName(format), stored);
        } catch (const ImageError& error) {
            std::fprintf(stderr, "%s\n", error.what());
            KIVO_FUZZ_CHECK(!"a written file is read back");
        }
        KIVO_FUZZ_CHECK_EQUAL(read.width, document.width);
        KIVO_FUZZ_CHECK_EQUAL(read.height, document.height);
        KIVO_FUZZ_CHECK_EQUAL(read.metadata.orientation, document.metadata.orientation);
        if (format != ImageFormat::Jpeg) KIVO_FUZZ_CHECK(read.pixels == document.pixels);
    }
    return 0;
}
