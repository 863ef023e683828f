#include "images/PngDecoder.h"

#include <libdeflate.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "images/PngFilters.h"

namespace kivo::filterhost {

using hostkit::ColourSpace;
using hostkit::makeDocument;
using hostkit::whyTooLarge;

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;
constexpr size_t kMostDeflateRatio = 1032;

uint32_t bigEndian(const uint8_t* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

bool isCritical(const std::string& type) { return type[0] >= 'A' && type[0] <= 'Z'; }

struct DecompressorFree {
    void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};

// The filters that predict from the left, a pixel at a time with the pixel
// on its left kept in registers (each byte waits for the one before it, and a
// store and load between them would double that wait).
template <size_t Bpp, typename Predict>
void undoFromLeft(uint8_t* __restrict row, const uint8_t* __restrict above, size_t n, Predict predict) {
    int left[Bpp], upperLeft[Bpp];
#pragma GCC unroll 4
    for (size_t c = 0; c < Bpp; ++c) {
        left[c] = row[c] = static_cast<uint8_t>(row[c] + predict(0, above[c], 0));
        upperLeft[c] = above[c];
    }
    for (size_t i = Bpp; i < n; i += Bpp)
#pragma GCC unroll 4
        for (size_t c = 0; c < Bpp; ++c) {
            const int up = above[i + c];
            left[c] = row[i + c] = static_cast<uint8_t>(row[i + c] + predict(left[c], up, upperLeft[c]));
            upperLeft[c] = up;
        }
}

template <size_t Bpp>
bool undoFilter(uint8_t filter, uint8_t* __restrict row, const uint8_t* __restrict above, size_t n) {
    switch (filter) {
        case 0:
            return true;
        case 1:
            undoFromLeft<Bpp>(row, above, n, [](int left, int, int) { return left; });
            return true;
        case 2:
            for (size_t i = 0; i < n; ++i) row[i] = static_cast<uint8_t>(row[i] + above[i]);
            return true;
        case 3:
            undoFromLeft<Bpp>(row, above, n, [](int left, int up, int) { return (left + up) >> 1; });
            return true;
        case 4:
            undoFromLeft<Bpp>(row, above, n, paethPredictor);
            return true;
        default:
            return false;
    }
}

// One row undone in place: row holds the filtered bytes and becomes the
// samples; above is the row before it (zeros for the first). False for a
// filter type PNG does not have.
bool unfilterRow(uint8_t filter, uint8_t* row, const uint8_t* above, size_t n, size_t bpp) {
    switch (bpp) {
        case 1: return undoFilter<1>(filter, row, above, n);
        case 2: return undoFilter<2>(filter, row, above, n);
        case 3: return undoFilter<3>(filter, row, above, n);
        default: return undoFilter<4>(filter, row, above, n);
    }
}

}  // namespace

std::vector<PngChunk> pngChunks(const std::vector<uint8_t>& file) {
    std::vector<PngChunk> chunks;
    if (file.size() < sizeof kSignature || std::memcmp(file.data(), kSignature, sizeof kSignature) != 0) return chunks;
    for (size_t at = sizeof kSignature; file.size() - at >= 12;) {
        const uint32_t length = bigEndian(&file[at]);
        if (length > kMaxChunkLength || length > file.size() - at - 12) break;
        const uint8_t* typeAndData = &file[at + 4];
        const uint32_t crc = static_cast<uint32_t>(libdeflate_crc32(0, typeAndData, length + 4));
        chunks.push_back({std::string(reinterpret_cast<const char*>(typeAndData), 4), typeAndData + 4, length,
                          crc == bigEndian(typeAndData + 4 + length)});
        if (chunks.back().type == "IEND") break;
        at += 12 + static_cast<size_t>(length);
    }
    return chunks;
}

std::optional<Document> decodeSimplePng(const std::vector<PngChunk>& chunks) {
    if (chunks.empty() || chunks.front().type != "IHDR" || chunks.front().length != 13 || chunks.back().type != "IEND")
        return std::nullopt;
    const uint8_t* header = chunks.front().data;
    const uint32_t width = bigEndian(header), height = bigEndian(header + 4);
    const uint8_t depth = header[8], colourType = header[9];
    const bool plainHeader = depth == 8 && header[10] == 0 && header[11] == 0 && header[12] == 0;
    if (!plainHeader || (colourType != 0 && colourType != 2 && colourType != 4 && colourType != 6) ||
        width == 0 || height == 0 || whyTooLarge(width, height))
        return std::nullopt;
    // The image data in one piece: the chunks follow one another, as PNG has them.
    std::vector<uint8_t> compressed;
    bool dataSeen = false, dataEnded = false;
    for (const PngChunk& chunk : chunks) {
        if (!chunk.sound || chunk.type == "tRNS") return std::nullopt;
        const bool data = chunk.type == "IDAT";
        if (data && dataEnded) return std::nullopt;
        if (data) compressed.insert(compressed.end(), chunk.data, chunk.data + chunk.length);
        if (!data && dataSeen) dataEnded = true;
        dataSeen = dataSeen || data;
        if (!data && isCritical(chunk.type) && chunk.type != "IHDR" && chunk.type != "PLTE" && chunk.type != "IEND")
            return std::nullopt;
    }
    const bool grey = (colourType & 2) == 0, alpha = (colourType & 4) != 0;
    const size_t planes = (grey ? 1 : 3) + (alpha ? 1 : 0);
    const size_t rowBytes = width * planes, filteredRow = rowBytes + 1, size = rowBytes * height;
    // Deflate packs at most 1032 bytes into one: data too short for the rows
    // it must hold is libpng's to refuse, before the rows take memory.
    if (compressed.size() * kMostDeflateRatio < filteredRow * height) return std::nullopt;
    // The rows are inflated with their filter bytes and undone in place, each
    // moved down to its place in the pixels: no second image in memory.
    std::vector<uint8_t> pixels(filteredRow * height);
    std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(libdeflate_alloc_decompressor());
    if (!decompressor) throw std::bad_alloc();
    size_t produced = 0;
    if (libdeflate_zlib_decompress(decompressor.get(), compressed.data(), compressed.size(), pixels.data(),
                                   pixels.size(), &produced) != LIBDEFLATE_SUCCESS ||
        produced != pixels.size())
        return std::nullopt;
    std::vector<uint8_t>().swap(compressed);
    const std::vector<uint8_t> zeros(rowBytes, 0);
    for (size_t r = 0; r < height; ++r) {
        uint8_t* row = pixels.data() + r * rowBytes;
        const uint8_t filter = pixels[r * filteredRow];
        std::memmove(row, pixels.data() + r * filteredRow + 1, rowBytes);
        if (!unfilterRow(filter, row, r == 0 ? zeros.data() : row - rowBytes, rowBytes, planes)) return std::nullopt;
    }
    pixels.resize(size);
    Document document = makeDocument(static_cast<int32_t>(width), 1, static_cast<int32_t>(planes),
                                     grey ? ColourSpace::Grey : ColourSpace::RGB, alpha);
    document.height = static_cast<int32_t>(height);
    document.pixels = std::move(pixels);
    return document;
}

}  // namespace kivo::filterhost
