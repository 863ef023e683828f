#include "images/PngDecoder.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "images/PngFilters.h"
#include "images/SplitInflate.h"
#include "kivo/pool/ThreadPool.h"
#include "kivo/system/Processors.h"

namespace kivo::filterhost {

using hostkit::ColourSpace;
using hostkit::makeUnfilledDocument;
using hostkit::whyTooLarge;

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;
constexpr size_t kMostDeflateRatio = 1032;
constexpr size_t kPartBytes = size_t{1} << 20;  // the least compressed data worth a part of its own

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

// The filtered rows of the image data: each row's filter byte, then its
// bytes, one row after another.
struct FilteredRows {
    uint8_t* bytes;
    size_t rowBytes, pixelBytes;
    uint32_t height;
    size_t filteredRow() const { return rowBytes + 1; }
    size_t size() const { return filteredRow() * height; }
    uint8_t* row(size_t r) const { return bytes + r * filteredRow(); }
};

// Any zlib stream: cut into parts inflated on several cores when it is large
// enough, else (or when that fails) in one call on this thread.
bool inflateWhole(const std::vector<const PngChunk*>& data, const FilteredRows& rows) {
    std::vector<uint8_t> compressed;
    for (const PngChunk* chunk : data) compressed.insert(compressed.end(), chunk->data, chunk->data + chunk->length);
    const int32_t threads = system::threadsAllowed();
    const auto parts = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(threads), compressed.size() / kPartBytes));
    if (inflateSplit(compressed.data(), compressed.size(), rows.bytes, rows.size(), parts, threads)) return true;
    std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(libdeflate_alloc_decompressor());
    if (!decompressor) throw std::bad_alloc();
    size_t produced = 0;
    return libdeflate_zlib_decompress(decompressor.get(), compressed.data(), compressed.size(), rows.bytes,
                                      rows.size(), &produced) == LIBDEFLATE_SUCCESS &&
           produced == rows.size();
}

constexpr uint8_t kFlushMark[4] = {0x00, 0x00, 0xFF, 0xFF};  // the empty stored block of a flush

// A strip of the stream: raw deflate data that starts on a block boundary
// and needs nothing before it.
struct Strip {
    const uint8_t* data;
    size_t length;
    bool last;
};

struct RawInflater {
    z_stream stream{};
    RawInflater() {
        if (inflateInit2(&stream, -15) != Z_OK) throw std::bad_alloc();
    }
    ~RawInflater() { inflateEnd(&stream); }
    RawInflater(const RawInflater&) = delete;
    RawInflater& operator=(const RawInflater&) = delete;
};

// Inflates a strip into out, at most size bytes, ending on a block boundary
// (the last strip: at the stream's end). A reference to bytes before
// the strip is an error, since the inflater holds no window.
bool inflateStrip(const Strip& strip, uint8_t* out, size_t size, size_t* produced) {
    RawInflater inflater;
    z_stream& z = inflater.stream;
    z.next_in = const_cast<uint8_t*>(strip.data);
    z.next_out = out;
    int result = Z_OK;
    for (size_t inLeft = strip.length, outLeft = size; result == Z_OK && (inLeft > 0 || z.avail_in > 0);) {
        if (z.avail_in == 0) {
            z.avail_in = static_cast<uInt>(std::min<size_t>(inLeft, 1u << 30));
            inLeft -= z.avail_in;
        }
        if (z.avail_out == 0) {
            z.avail_out = static_cast<uInt>(std::min<size_t>(outLeft, 1u << 30));
            outLeft -= z.avail_out;
        }
        result = inflate(&z, Z_SYNC_FLUSH);
    }
    *produced = static_cast<size_t>(z.next_out - out);
    return strip.last ? result == Z_STREAM_END && z.avail_in == 0
                      : result == Z_OK && (z.data_type & (128 | 64 | 63)) == 128;  // between blocks, none last
}

// The image data of a file whose IDAT chunks are strips that stand alone,
// as the host's writer makes them, inflated on several cores: every chunk but
// the last ends with a flush, the first strip's size is every strip's but
// the last's, and the whole stream's checksum holds. Any other stream is
// refused before or while it is inflated, for inflateWhole to read.
bool inflateStrips(const std::vector<const PngChunk*>& data, const FilteredRows& rows) {
    const size_t count = data.size();
    if (count < 2 || data.front()->length < 2 || data.back()->length < 4) return false;
    const uint8_t* header = data.front()->data;
    if ((header[0] & 0x0F) != 8 || (header[0] >> 4) > 7 || (header[1] & 0x20) != 0 || (header[0] << 8 | header[1]) % 31)
        return false;
    std::vector<Strip> strips;
    for (size_t i = 0; i < count; ++i) {
        const PngChunk& chunk = *data[i];
        const bool last = i + 1 == count;
        if (!last && (chunk.length < sizeof kFlushMark ||
                      std::memcmp(chunk.data + chunk.length - sizeof kFlushMark, kFlushMark, sizeof kFlushMark) != 0))
            return false;
        const size_t skip = i == 0 ? 2 : 0, trailer = last ? 4 : 0;
        if (chunk.length < skip + trailer) return false;
        strips.push_back({chunk.data + skip, chunk.length - skip - trailer, last});
    }
    size_t stripSize = 0;
    if (!inflateStrip(strips[0], rows.bytes, rows.size(), &stripSize) || stripSize == 0 ||
        stripSize * (count - 1) >= rows.size())
        return false;
    std::vector<uLong> adlers(count, 0);
    std::vector<char> sound(count, 1);
    adlers[0] = adler32_z(1, rows.bytes, stripSize);
    pool::shareJobs(static_cast<int32_t>(count - 1), system::threadsAllowed(), [&](int32_t job) {
        const auto i = static_cast<size_t>(job) + 1;
        uint8_t* out = rows.bytes + i * stripSize;
        const size_t size = strips[i].last ? rows.size() - i * stripSize : stripSize;
        size_t produced = 0;
        sound[i] = inflateStrip(strips[i], out, size, &produced) && produced == size;
        if (sound[i]) adlers[i] = adler32_z(1, out, size);
    });
    uLong adler = adlers[0];
    for (size_t i = 1; i < count; ++i) {
        if (!sound[i]) return false;
        const size_t size = strips[i].last ? rows.size() - i * stripSize : stripSize;
        adler = adler32_combine(adler, adlers[i], static_cast<z_off_t>(size));
    }
    return adler == bigEndian(data.back()->data + data.back()->length - 4);
}

// The rows undone in place. A row filtered with None or Sub needs nothing of
// the row above, so the rows from one such row to the next are undone on
// a core of their own; false for a filter type PNG does not have.
bool unfilterRows(const FilteredRows& rows) {
    const std::vector<uint8_t> zeros(rows.rowBytes, 0);
    std::vector<uint32_t> starts;
    const uint32_t least = std::max<uint32_t>(1, rows.height / static_cast<uint32_t>(4 * system::threadsAllowed()));
    for (uint32_t r = 0; r < rows.height; ++r)
        if (r == 0 || (*rows.row(r) <= 1 && r - starts.back() >= least)) starts.push_back(r);
    starts.push_back(rows.height);
    std::vector<char> sound(starts.size() - 1, 1);
    pool::shareJobs(static_cast<int32_t>(sound.size()), system::threadsAllowed(), [&](int32_t job) {
        const auto j = static_cast<size_t>(job);
        for (uint32_t r = starts[j]; r < starts[j + 1] && sound[j]; ++r)
            sound[j] = unfilterRow(*rows.row(r), rows.row(r) + 1, r == starts[j] ? zeros.data() : rows.row(r - 1) + 1,
                                   rows.rowBytes, rows.pixelBytes);
    });
    return std::find(sound.begin(), sound.end(), 0) == sound.end();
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
    // The image data: the chunks follow one another, as PNG has them.
    std::vector<const PngChunk*> data;
    size_t compressed = 0;
    bool dataEnded = false;
    for (const PngChunk& chunk : chunks) {
        if (!chunk.sound || chunk.type == "tRNS") return std::nullopt;
        const bool isData = chunk.type == "IDAT";
        if (isData && dataEnded) return std::nullopt;
        if (isData) data.push_back(&chunk), compressed += chunk.length;
        if (!isData && !data.empty()) dataEnded = true;
        if (!isData && isCritical(chunk.type) && chunk.type != "IHDR" && chunk.type != "PLTE" && chunk.type != "IEND")
            return std::nullopt;
    }
    const bool grey = (colourType & 2) == 0, alpha = (colourType & 4) != 0;
    const size_t planes = (grey ? 1 : 3) + (alpha ? 1 : 0);
    const size_t rowBytes = width * planes, size = rowBytes * height;
    // Deflate packs at most 1032 bytes into one: data too short for the rows
    // it must hold is libpng's to refuse, before the rows take memory.
    if (compressed * kMostDeflateRatio < (rowBytes + 1) * height) return std::nullopt;
    // The rows are inflated with their filter bytes and undone in place, then
    // each moved down to its place in the pixels: no second image in memory.
    hostkit::PixelBytes pixels((rowBytes + 1) * height);
    const FilteredRows rows{pixels.data(), rowBytes, planes, height};
    if (!inflateStrips(data, rows) && !inflateWhole(data, rows)) return std::nullopt;
    if (!unfilterRows(rows)) return std::nullopt;
    for (size_t r = 0; r < height; ++r) std::memmove(pixels.data() + r * rowBytes, rows.row(r) + 1, rowBytes);
    pixels.resize(size);
    Document document = makeUnfilledDocument(static_cast<int32_t>(width), 1, static_cast<int32_t>(planes),
                                             grey ? ColourSpace::Grey : ColourSpace::RGB, alpha);
    document.height = static_cast<int32_t>(height);
    document.pixels = std::move(pixels);
    return document;
}

}  // namespace kivo::filterhost
