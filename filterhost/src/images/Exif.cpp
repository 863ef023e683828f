/*
 * Finds the orientation in an EXIF block and builds a minimal block that holds one. Reading
 * settles the byte order from the first two bytes, follows the header's offset to the first
 * directory and scans its entries; a block that breaks the layout on the way gives nullopt, not an
 * error. Writing is big-endian throughout, so its blocks begin with "MM".
 */
#include "images/Exif.h"

namespace kivo::filterhost {

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;
constexpr size_t kHeaderBytes = 8, kEntryBytes = 12;

// Reads numbers of the block's byte order, within its bounds.
struct Reader {
    const std::vector<uint8_t>& bytes;
    bool bigEndian;
    // Subtracts instead of adding at + count, which could wrap around for a huge offset. number()
    // does not check bounds itself, so its callers must have done so.
    bool has(size_t at, size_t count) const { return at <= bytes.size() && count <= bytes.size() - at; }
    uint32_t number(size_t at, size_t count) const {
        uint32_t value = 0;
        for (size_t i = 0; i < count; ++i) {
            // Takes the most significant byte first in either order: the little-endian bytes 12 01
            // are read from the back and give 0x0112.
            uint8_t byte = bytes[at + (bigEndian ? i : count - 1 - i)];
            value = (value << 8) | byte;
        }
        return value;
    }
};

void putBigEndian(std::vector<uint8_t>& out, uint32_t value, size_t count) {
    for (size_t i = count; i-- > 0;) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::optional<uint16_t> exifOrientation(const std::vector<uint8_t>& exif) {
    if (exif.size() < kHeaderBytes) return std::nullopt;
    bool big = exif[0] == 'M' && exif[1] == 'M';
    if (!big && !(exif[0] == 'I' && exif[1] == 'I')) return std::nullopt;
    Reader reader{exif, big};
    if (reader.number(2, 2) != 42) return std::nullopt;
    // The offset comes from the block and may point anywhere, hence the check before the entry
    // count is read.
    size_t directory = reader.number(4, 4);
    if (!reader.has(directory, 2)) return std::nullopt;
    size_t entries = reader.number(directory, 2);
    for (size_t e = 0; e < entries; ++e) {
        size_t at = directory + 2 + e * kEntryBytes;
        if (!reader.has(at, kEntryBytes)) return std::nullopt;
        if (reader.number(at, 2) != kOrientationTag) continue;
        // The first orientation entry decides: one of another type or count ends the search, and
        // later entries are not tried.
        if (reader.number(at + 2, 2) != kShortType || reader.number(at + 4, 4) != 1) return std::nullopt;
        // A two-byte value fills the first half of the four-byte value field in both byte orders,
        // so it is read at offset 8 with a count of 2.
        auto value = static_cast<uint16_t>(reader.number(at + 8, 2));
        if (value < 1 || value > 8) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

// The block is 26 bytes long: header 8, entry count 2, one entry of 12, next-directory offset 4.
// The orientation is not checked here, though exifOrientation reads back only 1 to 8.
std::vector<uint8_t> exifOfOrientation(uint16_t orientation) {
    std::vector<uint8_t> out = {'M', 'M', 0, 42};
    putBigEndian(out, kHeaderBytes, 4);  // the directory follows the header
    putBigEndian(out, 1, 2);             // one entry
    putBigEndian(out, kOrientationTag, 2);
    putBigEndian(out, kShortType, 2);
    putBigEndian(out, 1, 4);  // one value, held in the entry
    putBigEndian(out, orientation, 2);
    putBigEndian(out, 0, 2);
    putBigEndian(out, 0, 4);  // no next directory
    return out;
}

// A block that exists is passed on unchanged, and orientation counts only when there is none; the
// result is empty for no block and orientation 1.
std::vector<uint8_t> exifToWrite(const std::vector<uint8_t>& exif, uint16_t orientation) {
    if (!exif.empty() || orientation == 1) return exif;
    return exifOfOrientation(orientation);
}

}  // namespace kivo::filterhost
