// One of the host's image readers on any bytes: either a document within the
// size limits whose pixels match its shape, or an ImageError. No other
// exception and no crash; an allocation beyond the fuzzer's memory limit
// counts as a crash, so the readers must refuse oversized images before they
// allocate.
//
// Built once per format: KIVO_FUZZ_READER names the reader (readPng,
// readJpeg, readTiff). 16-bit samples are reduced, so that their paths are
// fuzzed too.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "document/Document.h"
#include "images/Formats.h"
#include "images/ImageFile.h"
#include "support/Check.h"

namespace {

using namespace kivo::filterhost;
using namespace kivo::hostkit;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

int32_t colourPlanesOf(ColourSpace space) {
    switch (space) {
        case ColourSpace::Grey: return 1;
        case ColourSpace::CMYK: return 4;
        case ColourSpace::RGB:
        case ColourSpace::Lab: break;
    }
    return 3;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;  // a memory stream needs at least one byte; readImage refuses an empty file itself
    std::unique_ptr<std::FILE, FileCloser> file(fmemopen(const_cast<uint8_t*>(data), size, "rb"));
    KIVO_FUZZ_CHECK(file != nullptr);
    Document document;
    try {
        document = KIVO_FUZZ_READER(file.get(), ReadOptions{false, true});
    } catch (const ImageError&) {
        return 0;
    }
    KIVO_FUZZ_CHECK(document.width >= 1 && document.width <= kMaxSide);
    KIVO_FUZZ_CHECK(document.height >= 1 && document.height <= kMaxSide);
    KIVO_FUZZ_CHECK(int64_t{document.width} * document.height <= kMaxPixels);
    KIVO_FUZZ_CHECK_EQUAL(document.colourPlanes(), colourPlanesOf(document.colourSpace));
    KIVO_FUZZ_CHECK_EQUAL(document.pixels.size(), document.rowBytes() * static_cast<size_t>(document.height));
    return 0;
}
