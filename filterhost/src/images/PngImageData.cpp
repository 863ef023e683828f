#include "images/PngImageData.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "images/ImageFile.h"
#include "images/PngFilters.h"
#include "kivo/pool/ThreadPool.h"
#include "kivo/system/Processors.h"

namespace kivo::filterhost {

using hostkit::Document;


namespace {

constexpr size_t kStripBytes = size_t{1} << 20;  // filtered bytes a strip holds (at least one row)
constexpr int kStripsPerWorker = 2;              // strips held at once: a group of this many a worker

enum Filter : uint8_t { kNone, kSub, kUp, kAverage, kPaeth, kFilterCount };

// libpng's measure of a filtered row: the bytes read as signed, summed by size.
size_t absoluteSum(const uint8_t* bytes, size_t count) {
    uint32_t sum = 0;  // a row holds at most 4 x 32767 bytes of at most 128 each
    for (size_t i = 0; i < count; ++i) sum += bytes[i] < 128 ? bytes[i] : 256u - bytes[i];
    return sum;
}

// The four filters from the second pixel on; out, row and above never overlap
// (which lets the loops vectorise).
void filterSub(uint8_t* __restrict out, const uint8_t* __restrict row, size_t n, size_t bpp) {
    for (size_t i = bpp; i < n; ++i) out[i] = static_cast<uint8_t>(row[i] - row[i - bpp]);
}
void filterUp(uint8_t* __restrict out, const uint8_t* __restrict row, const uint8_t* __restrict above, size_t n,
              size_t bpp) {
    for (size_t i = bpp; i < n; ++i) out[i] = static_cast<uint8_t>(row[i] - above[i]);
}
void filterAverage(uint8_t* __restrict out, const uint8_t* __restrict row, const uint8_t* __restrict above, size_t n,
                   size_t bpp) {
    for (size_t i = bpp; i < n; ++i) out[i] = static_cast<uint8_t>(row[i] - ((row[i - bpp] + above[i]) >> 1));
}
void filterPaeth(uint8_t* __restrict out, const uint8_t* __restrict row, const uint8_t* __restrict above, size_t n,
                 size_t bpp) {
    for (size_t i = bpp; i < n; ++i)
        out[i] = static_cast<uint8_t>(row[i] - paethPredictor(row[i - bpp], above[i], above[i - bpp]));
}

// The rows of a document with their geometry; the row above row 0 is zeros.
struct Rows {
    const Document& document;
    size_t rowBytes, pixelBytes;
    std::vector<uint8_t> zeros;
    explicit Rows(const Document& d)
        : document(d), rowBytes(d.rowBytes()), pixelBytes(static_cast<size_t>(d.planes)), zeros(rowBytes, 0) {}
    size_t filteredBytes() const { return rowBytes + 1; }
    const uint8_t* above(int32_t r) const { return r == 0 ? zeros.data() : document.row(r - 1); }
};

// Row r as libpng filters it: the filter byte, then the filtered bytes.
// scratch holds one candidate row per filter. The first row of a strip
// chooses among the filters that do not read the row above.
void filterRow(const Rows& rows, int32_t r, bool startsStrip, uint8_t* out, std::vector<uint8_t>& scratch) {
    const size_t n = rows.rowBytes, bpp = rows.pixelBytes;
    const uint8_t* row = rows.document.row(r);
    const uint8_t* above = rows.above(r);
    scratch.resize(n * kFilterCount);
    uint8_t* candidate[kFilterCount];
    for (int f = 0; f < kFilterCount; ++f) candidate[f] = scratch.data() + n * static_cast<size_t>(f);
    std::memcpy(candidate[kNone], row, n);
    // The first pixel has nothing on its left.
    for (size_t i = 0; i < std::min(bpp, n); ++i) {
        candidate[kSub][i] = row[i];
        candidate[kUp][i] = static_cast<uint8_t>(row[i] - above[i]);
        candidate[kAverage][i] = static_cast<uint8_t>(row[i] - (above[i] >> 1));
        candidate[kPaeth][i] = static_cast<uint8_t>(row[i] - above[i]);
    }
    filterSub(candidate[kSub], row, n, bpp);
    filterUp(candidate[kUp], row, above, n, bpp);
    filterAverage(candidate[kAverage], row, above, n, bpp);
    filterPaeth(candidate[kPaeth], row, above, n, bpp);
    int best = kNone;
    size_t bestSum = absoluteSum(candidate[kNone], n);
    for (int f = kSub; f < (startsStrip ? kUp : kFilterCount); ++f)
        if (size_t sum = absoluteSum(candidate[f], n); sum < bestSum) best = f, bestSum = sum;
    out[0] = static_cast<uint8_t>(best);
    std::memcpy(out + 1, candidate[best], n);
}

// One strip of rows, deflated without a zlib header or trailer.
struct Strip {
    std::vector<uint8_t> deflated;
    uLong adler = 0;  // of the filtered bytes
    size_t filteredBytes = 0;
};

struct Deflater {
    z_stream stream{};
    explicit Deflater(int level) {
        // Z_FILTERED, as libpng deflates filtered rows.
        if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK) throw std::bad_alloc();
    }
    ~Deflater() { deflateEnd(&stream); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
};

// Rows [first, last): filtered and deflated, ending on a byte boundary, or
// with the final block when last is the last row.
Strip makeStrip(const Rows& rows, int level, int32_t first, int32_t last) {
    const size_t filteredRow = rows.filteredBytes();
    std::vector<uint8_t> filtered(static_cast<size_t>(last - first) * filteredRow);
    std::vector<uint8_t> scratch;
    for (int32_t r = first; r < last; ++r)
        filterRow(rows, r, r == first, filtered.data() + static_cast<size_t>(r - first) * filteredRow, scratch);

    Strip strip;
    strip.filteredBytes = filtered.size();
    strip.adler = adler32_z(adler32_z(0, nullptr, 0), filtered.data(), strip.filteredBytes);
    Deflater deflater(level);
    z_stream& z = deflater.stream;
    const int flush = last == rows.document.height ? Z_FINISH : Z_SYNC_FLUSH;
    strip.deflated.resize(deflateBound(&z, static_cast<uLong>(strip.filteredBytes)) + 16);
    z.next_in = filtered.data();
    z.avail_in = static_cast<uInt>(strip.filteredBytes);
    for (;;) {
        z.next_out = strip.deflated.data() + z.total_out;
        z.avail_out = static_cast<uInt>(strip.deflated.size() - z.total_out);
        int result = deflate(&z, flush);
        if (result == Z_STREAM_END || (flush == Z_SYNC_FLUSH && z.avail_in == 0 && z.avail_out > 0)) break;
        if (result != Z_OK && result != Z_BUF_ERROR) throw ImageError("deflate failed");
        strip.deflated.resize(strip.deflated.size() * 2);
    }
    strip.deflated.resize(z.total_out);
    return strip;
}

// zlib's two-byte header for a 32 KiB window at this level.
void appendZlibHeader(std::vector<uint8_t>& out, int level) {
    unsigned method = 0x78;
    unsigned levelFlags = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    unsigned header = (method << 8) | (levelFlags << 6);
    header += 31 - header % 31;
    out.insert(out.begin(), {static_cast<uint8_t>(header >> 8), static_cast<uint8_t>(header & 0xFF)});
}

void appendBigEndian(std::vector<uint8_t>& out, uLong value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

}  // namespace

void deflateImageData(const Document& document, int level, int workers,
                      const std::function<void(const std::vector<uint8_t>&)>& writeChunk) {
    const Rows rows(document);
    const auto rowsPerStrip = static_cast<int32_t>(
        std::clamp<size_t>(kStripBytes / rows.filteredBytes(), 1, static_cast<size_t>(document.height)));
    const int32_t stripCount = (document.height + rowsPerStrip - 1) / rowsPerStrip;
    const int32_t groupSize = std::max(1, workers) * kStripsPerWorker;
    uLong adler = adler32_z(0, nullptr, 0);
    for (int32_t groupStart = 0; groupStart < stripCount; groupStart += groupSize) {
        std::vector<Strip> group(static_cast<size_t>(std::min(groupSize, stripCount - groupStart)));
        pool::shareJobs(static_cast<int32_t>(group.size()), workers, [&](int32_t i) {
            int32_t first = (groupStart + i) * rowsPerStrip;
            group[static_cast<size_t>(i)] =
                makeStrip(rows, level, first, std::min(document.height, first + rowsPerStrip));
        });
        for (size_t i = 0; i < group.size(); ++i) {
            Strip& strip = group[i];
            adler = adler32_combine(adler, strip.adler, static_cast<z_off_t>(strip.filteredBytes));
            if (groupStart == 0 && i == 0) appendZlibHeader(strip.deflated, level);
            if (groupStart + static_cast<int32_t>(i) == stripCount - 1) appendBigEndian(strip.deflated, adler);
            writeChunk(strip.deflated);
            std::vector<uint8_t>().swap(strip.deflated);
        }
    }
}

int imageDataWorkers() { return system::threadsAllowed(); }

}  // namespace kivo::filterhost
