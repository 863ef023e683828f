#include "images/SplitInflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "kivo/pool/ThreadPool.h"

namespace kivo::filterhost {

namespace {

constexpr size_t kWindow = 32768;
constexpr uint16_t kFirstMark = 256;  // a mark is kFirstMark + its index in the unknown window
constexpr uint64_t kNoStop = ~uint64_t{0};

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The stream's bits from any bit on, least significant first; past the end
// it reads zeros, which position() then shows.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t length, uint64_t bit) : data_(data), length_(length) {
        next_ = bit / 8;
        refill();
        drop(static_cast<unsigned>(bit % 8));
    }
    // At least 56 bits held. The word load may put bits above count_ that a
    // later refill puts there again, so they are the stream's own.
    void refill() {
        if (next_ + 8 <= length_) {
            uint64_t word;
            std::memcpy(&word, data_ + next_, 8);
            buffer_ |= word << count_;
            next_ += (63 - count_) >> 3;
            count_ |= 56;
            return;
        }
        for (; count_ <= 56; count_ += 8, ++next_) buffer_ |= uint64_t{next_ < length_ ? data_[next_] : uint8_t{0}} << count_;
    }
    uint32_t peek(unsigned n) const { return static_cast<uint32_t>(buffer_ & ((uint64_t{1} << n) - 1)); }
    void drop(unsigned n) {
        buffer_ >>= n;
        count_ -= n;
    }
    // At most 32 bits, from those already held.
    uint32_t take(unsigned n) {
        const uint32_t value = peek(n);
        drop(n);
        return value;
    }
    uint32_t refillAndTake(unsigned n) {
        refill();
        return take(n);
    }
    void alignToByte() { drop(count_ & 7); }
    uint64_t position() const { return next_ * 8 - count_; }
    bool overrun() const { return position() > uint64_t{length_} * 8; }
    const uint8_t* data() const { return data_; }
    size_t length() const { return length_; }
    // To a byte boundary, dropping what is held.
    void seekByte(size_t byte) {
        next_ = byte;
        buffer_ = 0;
        count_ = 0;
        refill();
    }

private:
    const uint8_t* data_;
    size_t length_;
    size_t next_ = 0;
    uint64_t buffer_ = 0;
    unsigned count_ = 0;
};

// A complete prefix code. Codes of up to tableBits bits (at most kMostTableBits)
// are read through one table, each entry symbol << 4 | code length (0: a
// longer code), and longer ones a bit at a time in canonical order.
struct Huffman {
    static constexpr unsigned kMostTableBits = 10;
    unsigned tableBits = kMostTableBits;
    uint16_t table[1 << kMostTableBits];
    uint16_t perLength[16];
    uint16_t sorted[288];  // the symbols by code

    // False for a code that is over-subscribed or incomplete (the inflate in
    // one piece judges those).
    bool build(const uint8_t* lengths, unsigned count, unsigned bits = kMostTableBits) {
        tableBits = bits;
        std::fill_n(perLength, 16, 0);
        for (unsigned s = 0; s < count; ++s) ++perLength[lengths[s]];
        perLength[0] = 0;
        int left = 1;
        for (unsigned length = 1; length < 16; ++length) {
            left = 2 * left - perLength[length];
            if (left < 0) return false;
        }
        if (left != 0) return false;
        uint16_t next[16], index[16];
        for (unsigned length = 1, code = 0, at = 0; length < 16; ++length) {
            next[length] = static_cast<uint16_t>(code = (code + perLength[length - 1]) << 1);
            index[length] = static_cast<uint16_t>(at);
            at += perLength[length];
        }
        std::fill_n(table, 1u << tableBits, 0);
        for (unsigned s = 0; s < count; ++s) {
            const unsigned length = lengths[s];
            if (length == 0) continue;
            sorted[index[length]++] = static_cast<uint16_t>(s);
            if (length > tableBits) continue;
            unsigned code = next[length]++, reversed = 0;
            for (unsigned b = 0; b < length; ++b, code >>= 1) reversed = reversed << 1 | (code & 1);
            for (unsigned at = reversed; at < (1u << tableBits); at += 1u << length)
                table[at] = static_cast<uint16_t>(s << 4 | length);
        }
        return true;
    }
    unsigned decode(BitReader& in) const {
        uint16_t entry = table[in.peek(tableBits)];
        if (entry == 0) entry = decodeLong(in.peek(15));
        in.drop(entry & 15);
        return entry >> 4;
    }
    // The entry of a code longer than the table's, from its next 15 bits.
    uint16_t decodeLong(uint32_t bits) const {
        for (unsigned length = 1, code = 0, first = 0, index = 0; length < 16; ++length) {
            code |= (bits >> (length - 1)) & 1;
            if (code - first < perLength[length])
                return static_cast<uint16_t>(sorted[index + code - first] << 4 | length);
            index += perLength[length];
            first = (first + perLength[length]) << 1;
            code <<= 1;
        }
        return 0;  // not reached: the code is complete
    }
};

// Output where the stream's start is known: bytes in place, every reference
// inside them.
struct KnownOutput {
    static constexpr bool kMarks = false;
    uint8_t* data;
    size_t capacity, produced = 0;
    bool room(size_t n) const { return n <= capacity - produced; }
};

// Output after an unknown window: bytes and marks, growing up to a limit
// (its memory is not cleared: only what is produced is read).
struct MarkedOutput {
    static constexpr bool kMarks = true;
    std::unique_ptr<uint16_t[]> symbols;
    uint16_t* data;
    size_t capacity, produced = 0, limit;
    MarkedOutput(size_t most, size_t expected)
        : capacity(std::min(most, std::max<size_t>(expected, 1 << 16))), limit(most) {
        symbols = std::make_unique_for_overwrite<uint16_t[]>(capacity);
        data = symbols.get();
    }
    bool room(size_t n) {
        if (n <= capacity - produced) return true;
        if (n > limit - produced) return false;
        capacity = std::min(limit, std::max(produced + n, 2 * capacity));
        auto larger = std::make_unique_for_overwrite<uint16_t[]>(capacity);
        std::copy_n(data, produced, larger.get());
        symbols = std::move(larger);
        data = symbols.get();
        return true;
    }
};

template <typename Output>
void append(Output& out, const uint8_t* bytes, size_t n) {
    std::copy(bytes, bytes + n, out.data + out.produced);
    out.produced += n;
}

// A dynamic block's two codes from its header (after BFINAL and BTYPE).
bool readDynamicCodes(BitReader& in, Huffman& literals, Huffman& distances) {
    in.refill();
    const unsigned literalCount = in.take(5) + 257, distanceCount = in.take(5) + 1, codeLengthCount = in.take(4) + 4;
    if (literalCount > 286 || distanceCount > 30) return false;
    uint8_t codeLengths[19] = {};
    for (unsigned i = 0; i < codeLengthCount; ++i) codeLengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(in.refillAndTake(3));
    Huffman lengthCode;  // of codes of at most 7 bits
    if (!lengthCode.build(codeLengths, 19, 7)) return false;
    uint8_t lengths[286 + 30];
    const unsigned total = literalCount + distanceCount;
    for (unsigned i = 0; i < total;) {
        in.refill();
        const unsigned symbol = lengthCode.decode(in);
        if (symbol < 16) {
            lengths[i++] = static_cast<uint8_t>(symbol);
            continue;
        }
        if (symbol == 16 && i == 0) return false;
        const uint8_t value = symbol == 16 ? lengths[i - 1] : 0;
        const unsigned repeat = symbol == 16 ? 3 + in.take(2) : symbol == 17 ? 3 + in.take(3) : 11 + in.take(7);
        if (repeat > total - i) return false;
        std::fill_n(lengths + i, repeat, value);
        i += repeat;
    }
    return lengths[256] != 0 && literals.build(lengths, literalCount) &&
           distances.build(lengths + literalCount, distanceCount);
}

void fixedCodes(Huffman& literals, Huffman& distances) {
    uint8_t lengths[288 + 32];
    std::fill_n(lengths, 144, 8);
    std::fill_n(lengths + 144, 112, 9);
    std::fill_n(lengths + 256, 24, 7);
    std::fill_n(lengths + 280, 8, 8);
    std::fill_n(lengths + 288, 32, 5);
    literals.build(lengths, 288);
    distances.build(lengths + 288, 32);
}

// A block's symbols up to its end. The reader and the output's place are
// worked on in copies of their own, which stay in registers.
template <typename Output>
bool inflateSymbols(BitReader& reader, const Huffman& literals, const Huffman& distances, Output& out) {
    BitReader in = reader;
    auto* data = out.data;
    size_t produced = out.produced, capacity = out.capacity;
    auto room = [&](size_t n) {
        if (n <= capacity - produced) return true;
        out.produced = produced;
        if (!out.room(n)) return false;
        data = out.data;
        capacity = out.capacity;
        return true;
    };
    bool sound = false;
    for (;;) {
        // 15 bits of literal code, 5 of length, 15 of distance code and 13 of
        // distance: 48 of the 56 held.
        in.refill();
        const unsigned symbol = literals.decode(in);
        if (symbol < 256) {
            if (!room(1)) break;
            data[produced++] = static_cast<uint8_t>(symbol);
            continue;
        }
        if (symbol == 256) {
            sound = !in.overrun();
            break;
        }
        if (symbol > 285) break;
        const size_t length = kLengthBase[symbol - 257] + in.take(kLengthExtra[symbol - 257]);
        const unsigned code = distances.decode(in);
        if (code > 29) break;
        const size_t distance = kDistanceBase[code] + in.take(kDistanceExtra[code]);
        if (!room(length)) break;
        auto* to = data + produced;
        if (distance <= produced) {
            // Whole 16-byte pieces where they are behind and the output has
            // room past the end, each piece reading only what is written.
            const auto* from = to - distance;
            constexpr size_t piece = 16 / sizeof *to;
            if (distance >= piece && capacity - produced >= length + piece)
                for (size_t k = 0; k < length; k += piece) std::memcpy(to + k, from + k, 16);
            else
                for (size_t k = 0; k < length; ++k) to[k] = from[k];
        } else if constexpr (Output::kMarks) {
            if (distance > produced + kWindow) break;
            for (size_t k = 0; k < length; ++k) {
                const size_t at = produced + k;
                to[k] = at >= distance ? data[at - distance]
                                       : static_cast<uint16_t>(kFirstMark + kWindow - (distance - at));
            }
        } else {
            break;
        }
        produced += length;
    }
    reader = in;
    out.produced = produced;
    return sound;
}

// Blocks from the reader's position until one ends at or past `stop` (a bit),
// or the final block; false on anything unsound.
template <typename Output>
bool inflateBlocks(BitReader& in, Output& out, uint64_t stop, bool& final) {
    Huffman literals, distances;
    do {
        in.refill();
        final = in.take(1) != 0;
        switch (in.take(2)) {
            case 0: {
                in.alignToByte();
                const uint32_t length = in.take(16), check = in.take(16);
                if ((length ^ check) != 0xFFFF || in.overrun()) return false;
                const size_t at = static_cast<size_t>(in.position() / 8);
                if (length > in.length() - at || !out.room(length)) return false;
                append(out, in.data() + at, length);
                in.seekByte(at + length);
                break;
            }
            case 1:
                fixedCodes(literals, distances);
                if (!inflateSymbols(in, literals, distances, out)) return false;
                break;
            case 2:
                if (!readDynamicCodes(in, literals, distances) || !inflateSymbols(in, literals, distances, out))
                    return false;
                break;
            default:
                return false;
        }
    } while (!final && in.position() < stop);
    return true;
}

// Whether a sound block header starts where the reader is.
bool soundHeader(BitReader in) {
    in.refill();
    in.take(1);
    switch (in.take(2)) {
        case 0: {
            in.alignToByte();
            return (in.take(16) ^ in.take(16)) == 0xFFFF;
        }
        case 1:
            return true;
        case 2: {
            Huffman literals, distances;
            return readDynamicCodes(in, literals, distances);
        }
        default:
            return false;
    }
}

// The first bit in [from, to) where a block boundary is found: a dynamic
// block, not the last, whose header and body (of at most kTrialBytes) decode
// and which another sound header follows; kNoStop when there is none. Sound
// headers that are not boundaries are rare, so after kTrials of them the part
// is given up (for the part before to inflate), and a crafted stream cannot
// make the search decode much more than once what the part holds.
constexpr size_t kTrialBytes = size_t{1} << 20;
constexpr int kTrials = 16;

uint64_t findBoundary(const uint8_t* stream, size_t length, uint64_t from, uint64_t to, size_t limit) {
    BitReader scan(stream, length, from);
    MarkedOutput scratch(std::min(limit, kTrialBytes), 0);
    for (uint64_t bit = from, trials = 0; bit < to && trials < kTrials; ++bit, scan.drop(1)) {
        scan.refill();
        // BFINAL 0, BTYPE 2, at most 286 literal and 30 distance codes.
        const uint32_t head = scan.peek(13);
        if ((head & 7) != 4 || ((head >> 3) & 31) > 29 || ((head >> 8) & 31) > 29 || !soundHeader(scan)) continue;
        ++trials;
        BitReader trial = scan;
        scratch.produced = 0;
        bool final = false;
        if (inflateBlocks(trial, scratch, bit + 1, final) && !final && soundHeader(trial)) return bit;
    }
    return kNoStop;
}

// A part of the stream from its first block to the first block end at or
// past the next part's start.
struct Part {
    uint64_t start = kNoStop, end = 0;
    size_t produced = 0, offset = 0;
    std::unique_ptr<uint16_t[]> symbols;  // all but the first part's
    bool sound = false, final = false;
};

// Symbols [from, to) of a part into their place, each mark the byte it
// stands for before the part; false for a mark before the stream's start.
bool place(const Part& part, size_t from, size_t to, uint8_t* out) {
    const uint16_t* symbols = part.symbols.get();
    uint8_t* at = out + part.offset;
    for (size_t k = from; k < to; ++k) {
        const uint16_t symbol = symbols[k];
        if (symbol < kFirstMark) {
            at[k] = static_cast<uint8_t>(symbol);
            continue;
        }
        const size_t back = kWindow - (symbol - kFirstMark);
        if (back > part.offset) return false;
        at[k] = out[part.offset - back];
    }
    return true;
}

}  // namespace

bool inflateSplit(const uint8_t* stream, size_t length, uint8_t* out, size_t size, int32_t parts, int32_t threads) {
    if (length < 6 || parts < 2) return false;
    // zlib's header: deflate, a window of at most 32 KiB, no dictionary.
    if ((stream[0] & 0x0F) != 8 || (stream[0] >> 4) > 7 || (stream[1] & 0x20) != 0 || (stream[0] << 8 | stream[1]) % 31)
        return false;
    const size_t body = length - 2;
    std::vector<Part> cuts(static_cast<size_t>(parts));
    cuts[0].start = 16;
    pool::shareJobs(parts - 1, threads, [&](int32_t job) {
        const size_t i = static_cast<size_t>(job) + 1;
        const uint64_t from = (2 + body * i / cuts.size()) * 8, to = (2 + body * (i + 1) / cuts.size()) * 8;
        cuts[i].start = findBoundary(stream, length, from, to, size);
    });
    std::vector<Part> kept;
    for (Part& part : cuts)
        if (part.start != kNoStop) kept.push_back(std::move(part));
    const size_t count = kept.size();
    if (count < 2) return false;  // nowhere to cut: the one-piece inflate is quicker
    pool::shareJobs(static_cast<int32_t>(count), threads, [&](int32_t job) {
        const size_t i = static_cast<size_t>(job);
        Part& part = kept[i];
        const uint64_t stop = i + 1 < count ? kept[i + 1].start : kNoStop;
        BitReader in(stream, length, part.start);
        if (i == 0) {
            KnownOutput output{out, size};
            part.sound = inflateBlocks(in, output, stop, part.final);
            part.produced = output.produced;
        } else {
            // As much as the stream's average gives its bytes, and a little more.
            const auto bytes = static_cast<double>((stop == kNoStop ? length * 8 : stop) - part.start) / 8;
            MarkedOutput output(size, static_cast<size_t>(bytes * 1.125 * static_cast<double>(size) / static_cast<double>(length)));
            part.sound = inflateBlocks(in, output, stop, part.final);
            part.produced = output.produced;
            part.symbols = std::move(output.symbols);
        }
        part.end = in.position();
    });
    // Each part must end where the next begins, and only the last with the
    // final block; then the trailer.
    size_t offset = 0;
    for (size_t i = 0; i < count; ++i) {
        Part& part = kept[i];
        const bool last = i + 1 == count;
        if (!part.sound || part.final != last || (!last && part.end != kept[i + 1].start)) return false;
        part.offset = offset;
        offset += part.produced;
    }
    const uint64_t trailer = (kept.back().end + 7) / 8;
    if (offset != size || trailer + 4 != length) return false;
    // The last window's worth of each part in order, so that every part's
    // window is in place; then the rest of every part at once.
    for (size_t i = 1; i < count; ++i) {
        const Part& part = kept[i];
        if (!place(part, part.produced - std::min(part.produced, kWindow), part.produced, out)) return false;
    }
    std::vector<char> placed(count, 1);
    pool::shareJobs(static_cast<int32_t>(count - 1), threads, [&](int32_t job) {
        const Part& part = kept[static_cast<size_t>(job) + 1];
        placed[static_cast<size_t>(job) + 1] = place(part, 0, part.produced - std::min(part.produced, kWindow), out);
    });
    if (std::find(placed.begin(), placed.end(), 0) != placed.end()) return false;
    const uint8_t* check = stream + trailer;
    const uint32_t adler = uint32_t{check[0]} << 24 | uint32_t{check[1]} << 16 | uint32_t{check[2]} << 8 | check[3];
    return libdeflate_adler32(1, out, size) == adler;
}

}  // namespace kivo::filterhost
