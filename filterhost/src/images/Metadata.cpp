/*
 * Moves EXIF, IPTC and XMP between byte blocks and ImageMetadata through libexiv2, and scales
 * resolutions into the range a format can hold. Blocks are decoded into a library object, checked
 * or edited there, and encoded again. On reading, a block that does not parse is dropped with a
 * warning while the pixels go on. On writing, metadata.orientation rules over what the EXIF block
 * says, and the block shrinks to that one tag when it cannot be written or is too large. TIFF
 * metadata is read from and merged into a whole file held in memory.
 */
#include "images/Metadata.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>
#include <new>

namespace kivo::filterhost {

namespace {

// The same tag twice: the number is compared with datum.tag(), the key is for lookups in ExifData.
constexpr uint16_t kOrientationTag = 0x0112;
constexpr const char* kOrientationKey = "Exif.Image.Orientation";

// libexiv2 speaks on standard error unless told not to; its XMP toolkit must
// be started once before threads may parse.
void prepareLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
    });
}

// Calling an empty std::function throws, so a caller without a Warn is served here by silence.
void say(const Warn& warn, const std::string& message) {
    if (warn) warn(message);
}

// The library takes sizes as uint32_t, so this test must come before each narrowing cast of a
// size. An empty block fails as well, which the decoders treat as having no metadata.
bool fitsLibrary(size_t size) { return size > 0 && size <= UINT32_MAX; }

// The byte order stays with the tags so that a block is encoded in the order it was read in.
struct DecodedExif {
    Exiv2::ExifData data;
    Exiv2::ByteOrder order;
};

// libexiv2's reading of a block; nothing when it throws or finds no tag.
std::optional<DecodedExif> decodeExif(const std::vector<uint8_t>& block) {
    if (!fitsLibrary(block.size())) return std::nullopt;
    prepareLibrary();
    DecodedExif decoded;
    try {
        decoded.order = Exiv2::ExifParser::decode(decoded.data, block.data(), static_cast<uint32_t>(block.size()));
    } catch (const std::bad_alloc&) {
        // bad_alloc is itself a std::exception, so it needs its own handler first; otherwise
        // running out of memory would pass for a damaged block.
        throw;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (decoded.data.empty()) return std::nullopt;
    return decoded;
}

// The block for the data: the original rewritten in place where libexiv2 can
// (every byte it does not change kept), else built anew.
std::vector<uint8_t> encodeExif(const std::vector<uint8_t>& original, const DecodedExif& decoded) {
    // The encoder writes into the buffer it is given, hence the copy. When it reports
    // wmNonIntrusive the result is that buffer; otherwise the result is in blob. Callers pass an
    // empty original to have the block built from the tags alone.
    std::vector<uint8_t> block = original;
    Exiv2::Blob blob;
    if (Exiv2::ExifParser::encode(blob, block.data(), static_cast<uint32_t>(block.size()), decoded.order,
                                  decoded.data) == Exiv2::wmNonIntrusive)
        return block;
    return {blob.begin(), blob.end()};
}

bool isInteger(Exiv2::TypeId type) {
    return type == Exiv2::unsignedByte || type == Exiv2::unsignedShort || type == Exiv2::unsignedLong ||
           type == Exiv2::signedByte || type == Exiv2::signedShort || type == Exiv2::signedLong;
}

Exiv2::ExifData::iterator find(Exiv2::ExifData& data, const char* key) { return data.findKey(Exiv2::ExifKey(key)); }

// The tag set to orientation, a single short; left out when there was none and it is 1.
void setOrientation(Exiv2::ExifData& data, uint16_t orientation) {
    // A tag that is not one integer is erased first and then counts as absent. So with orientation
    // 1 a block without the tag stays without it, a block saying 6 is changed to 1, and with
    // orientation 6 a missing tag is added.
    auto tag = find(data, kOrientationKey);
    if (tag != data.end() && !(isInteger(tag->typeId()) && tag->count() == 1)) {
        data.erase(tag);
        tag = data.end();
    }
    if (tag != data.end() || orientation != 1) data[kOrientationKey] = orientation;
}

// Tags of a TIFF file's first directory that describe the file's own layout,
// or that each format carries on its own (profile, XMP, IPTC): never carried
// from one file to another inside the EXIF.
bool isLayoutTag(uint16_t tag) {
    static const uint16_t kTags[] = {
        0x00fe, 0x00ff, 0x0100, 0x0101, 0x0102, 0x0103, 0x0106, 0x0107, 0x010a, 0x0111, 0x0115, 0x0116,
        0x0117, 0x011c, 0x013d, 0x0140, 0x0142, 0x0143, 0x0144, 0x0145, 0x014a, 0x014c, 0x0152, 0x0153,
        0x015b, 0x0200, 0x0201, 0x0202, 0x0211, 0x0212, 0x0213, 0x0214, 0x02bc, 0x83bb, 0x8649, 0x8773,
    };
    return std::find(std::begin(kTags), std::end(kTags), tag) != std::end(kTags);
}

// Directories after the first: thumbnails and further pages, which belong to
// the file they came from.
bool isOtherImage(const std::string& group) {
    // The rfind calls test for a prefix. The length test keeps the first directory, "Image", out
    // of the match, while "Image2" is caught.
    return group == "Thumbnail" || group.rfind("SubImage", 0) == 0 || group.rfind("SubThumb", 0) == 0 ||
           (group.size() > 5 && group.rfind("Image", 0) == 0);
}

bool isCarried(const Exiv2::Exifdatum& datum) {
    // Layout numbers are tested in the group "Image" alone, since the same number can mean another
    // tag in another directory.
    return !isOtherImage(datum.groupName()) && !(datum.groupName() == "Image" && isLayoutTag(datum.tag()));
}

std::vector<uint8_t> bytesOf(const Exiv2::DataBuf& buffer) {
    if (!buffer.pData_ || buffer.size_ <= 0) return {};
    return {buffer.pData_, buffer.pData_ + buffer.size_};
}

std::optional<Exiv2::IptcData> decodeIptc(const std::vector<uint8_t>& iptc) {
    if (!fitsLibrary(iptc.size())) return std::nullopt;
    prepareLibrary();
    Exiv2::IptcData data;
    try {
        // The parser reports failure by its return value as well as by throwing; both end as
        // nullopt, as does a block without a single data set.
        if (Exiv2::IptcParser::decode(data, iptc.data(), static_cast<uint32_t>(iptc.size())) != 0) return std::nullopt;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (data.empty()) return std::nullopt;
    return data;
}

// IPTC written as bytes (UNDEFINED), as libtiff and PIL write it; libexiv2
// writes 4-byte units, which some readers refuse. The entry keeps its size.
void storeIptcAsBytes(std::vector<uint8_t>& file) {
    // A TIFF header is 8 bytes: two equal letters for the byte order (II little-endian, MM
    // big-endian), a 2-byte number, and the 4-byte offset of the first directory.
    if (file.size() < 8 || file[0] != file[1] || (file[0] != 'I' && file[0] != 'M')) return;
    const bool big = file[0] == 'M';
    // Collects bytes from the most significant down. In a little-endian file the bytes BB 83 are
    // read from the second back to the first, giving 0x83BB.
    auto number = [&](size_t at, size_t count) {
        uint32_t value = 0;
        for (size_t i = 0; i < count; ++i) value = (value << 8) | file[at + (big ? i : count - 1 - i)];
        return value;
    };
    // The reverse of number: i counts from the least significant byte, which goes last in a
    // big-endian file and first in a little-endian one.
    auto put = [&](size_t at, size_t count, uint32_t value) {
        for (size_t i = 0; i < count; ++i) file[at + (big ? count - 1 - i : i)] = static_cast<uint8_t>(value >> (8 * i));
    };
    size_t directory = number(4, 4);
    if (directory > file.size() - 2) return;
    size_t entries = number(directory, 2);
    for (size_t e = 0; e < entries; ++e) {
        // Entries follow the 2-byte entry count, 12 bytes each: tag (2), type (2), count (4),
        // value or offset (4). With the directory at 8, entry 2 begins at 8 + 2 + 24 = 34.
        size_t at = directory + 2 + e * 12;
        if (at > file.size() - 12) return;
        if (number(at, 2) != 0x83bb || number(at + 2, 2) != Exiv2::unsignedLong) continue;
        uint32_t count = number(at + 4, 4);
        // The count is about to be multiplied by 4 and must still fit its 32-bit field.
        if (count > UINT32_MAX / 4) return;
        // Ten 4-byte units become 40 single bytes. The total length is unchanged, so the value or
        // offset field remains right and the data need not move.
        put(at + 2, 2, Exiv2::undefined);
        put(at + 4, 4, count * 4);
        return;
    }
}

// The orientation tag of decoded EXIF, when it is one integer 1..8.
std::optional<uint16_t> orientationOf(DecodedExif& decoded) {
    // A missing tag, several values, a non-integer type and a number outside 1..8 all give
    // nullopt, which the callers here turn into 1 where they need a number.
    auto tag = find(decoded.data, kOrientationKey);
    if (tag == decoded.data.end() || tag->count() != 1 || !isInteger(tag->typeId())) return std::nullopt;
    long value = tag->toLong(0);
    if (value < 1 || value > 8) return std::nullopt;
    return static_cast<uint16_t>(value);
}

}  // namespace

// Sets metadata.exif, and metadata.orientation when the tag is absent or a single integer. A block
// that does not parse leaves both as they were.
void readExif(const std::vector<uint8_t>& block, ImageMetadata& metadata, const Warn& warn) {
    if (block.empty()) return;
    std::optional<DecodedExif> decoded = decodeExif(block);
    if (!decoded) {
        say(warn, "the EXIF block (" + std::to_string(block.size()) + " bytes) does not parse; it is left out");
        return;
    }
    auto tag = find(decoded->data, kOrientationKey);
    // The block is kept byte for byte here, even if its orientation is out of range: a 9 is
    // recorded as orientation 1, and exifToWrite later puts the recorded value into the tag.
    if (tag == decoded->data.end() || (isInteger(tag->typeId()) && tag->count() == 1)) {
        metadata.exif = block;
        metadata.orientation = orientationOf(*decoded).value_or(1);
        return;
    }
    // The message must be built before the erase below, which invalidates the iterator. typeName
    // may be null, and a std::string cannot be made from null.
    say(warn, "the EXIF orientation is of type " + std::string(tag->typeName() ? tag->typeName() : "unknown") +
                  " with " + std::to_string(tag->count()) +
                  " values, which readers take differently; it is left out");
    decoded->data.erase(tag);
    metadata.exif = encodeExif(block, *decoded);
}

// Decodes the block anew, so it tells what a reader would find in finished bytes; exifToWrite uses
// it to check its own output.
std::optional<uint16_t> exifOrientation(const std::vector<uint8_t>& exif) {
    std::optional<DecodedExif> decoded = decodeExif(exif);
    return decoded ? orientationOf(*decoded) : std::nullopt;
}

std::vector<uint8_t> exifOfOrientation(uint16_t orientation) {
    prepareLibrary();
    DecodedExif decoded{{}, Exiv2::bigEndian};
    decoded.data[kOrientationKey] = orientation;
    return encodeExif({}, decoded);
}

// For pixels already turned upright: the orientation becomes 1, and after a quarter turn
// (sidesSwapped) the recorded width and height change places. A block that does not parse gives an
// empty result.
std::vector<uint8_t> exifTurnedUpright(const std::vector<uint8_t>& exif, bool sidesSwapped) {
    std::optional<DecodedExif> decoded = decodeExif(exif);
    if (!decoded) return {};
    Exiv2::ExifData& data = decoded->data;
    setOrientation(data, 1);
    if (sidesSwapped)
        for (auto [x, y] : {std::pair{"Exif.Photo.PixelXDimension", "Exif.Photo.PixelYDimension"},
                            std::pair{"Exif.Image.ImageWidth", "Exif.Image.ImageLength"}}) {
            // A pair with one side missing is left alone, as there is nothing to exchange.
            auto width = find(data, x), height = find(data, y);
            if (width == data.end() || height == data.end()) continue;
            // getValue returns a copy that the AutoPtr owns, so the old width survives being
            // overwritten on the next line: 4000 by 3000 becomes 3000 by 4000. Whole values are
            // exchanged, so each number keeps its own type.
            Exiv2::Value::AutoPtr swapped = width->getValue();
            width->setValue(&height->value());
            height->setValue(swapped.get());
        }
    try {
        return encodeExif(exif, *decoded);
    } catch (const Exiv2::AnyError&) {
        // If the edited tags cannot be encoded, the rest of the EXIF is given up for a block that
        // says just orientation 1.
        return exifOfOrientation(1);
    }
}

// Returns the block to store, or an empty vector when there is nothing to say. maxBytes is the
// room left for the block itself: the JPEG writer passes 65533 less its 6-byte prefix, 65527.
std::vector<uint8_t> exifToWrite(const ImageMetadata& metadata, size_t maxBytes, const char* format,
                                 const Warn& warn) {
    const uint16_t orientation = metadata.orientation;
    // Orientation 1 needs no block, because a missing tag is read as 1.
    auto alone = [&] { return orientation == 1 ? std::vector<uint8_t>{} : exifOfOrientation(orientation); };
    std::optional<DecodedExif> decoded = decodeExif(metadata.exif);
    if (!decoded) return alone();
    setOrientation(decoded->data, orientation);
    std::vector<uint8_t> block;
    try {
        block = encodeExif(metadata.exif, *decoded);
        // Should the block rewritten in place not say the orientation, it is built anew.
        if (exifOrientation(block).value_or(1) != orientation) block = encodeExif({}, *decoded);
    } catch (const Exiv2::AnyError& error) {
        say(warn, std::string("the EXIF block cannot be written (") + error.what() + "); only its orientation is");
        return alone();
    }
    // This covers both the block rewritten in place and the one built anew; a wrong orientation
    // would make readers turn the picture.
    if (exifOrientation(block).value_or(1) != orientation) {
        say(warn, "the EXIF block cannot be written with its orientation; only the orientation is");
        return alone();
    }
    if (block.size() <= maxBytes) return block;
    say(warn, "the EXIF block of " + std::to_string(block.size()) + " bytes is larger than " + format + " holds (" +
                  std::to_string(maxBytes) + "); only its orientation is written");
    return alone();
}

// Parsing is just a test here: a sound block is returned with its original bytes, not encoded
// again.
std::vector<uint8_t> soundIptc(const std::vector<uint8_t>& iptc, const Warn& warn) {
    if (iptc.empty() || decodeIptc(iptc)) return iptc;
    say(warn, "the IPTC block (" + std::to_string(iptc.size()) + " bytes) does not parse; it is left out");
    return {};
}

std::vector<uint8_t> iptcOfResources(const uint8_t* resources, size_t size) {
    // The library takes this size as a long, which has 32 bits on some platforms, so the uint32_t
    // limit alone is not enough.
    if (!fitsLibrary(size) || size > LONG_MAX) return {};
    prepareLibrary();
    const Exiv2::byte* record = nullptr;
    uint32_t header = 0, length = 0;
    try {
        if (Exiv2::Photoshop::locateIptcIrb(resources, static_cast<long>(size), &record, &header, &length) != 0)
            return {};
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return {};
    }
    // record points at the start of the IPTC resource, header is the length of the resource's own
    // header, and length counts the data after it. A length greater than what remains of the
    // buffer gives nothing.
    const uint8_t* data = record + header;
    if (data < resources || length > static_cast<size_t>(resources + size - data)) return {};
    return {data, data + length};
}

// Starts from no existing resources, so the result holds the IPTC resource alone. IPTC that is
// empty or does not parse gives an empty vector, and the JPEG writer then adds no marker.
std::vector<uint8_t> resourcesOfIptc(const std::vector<uint8_t>& iptc) {
    std::optional<Exiv2::IptcData> data = decodeIptc(iptc);
    if (!data) return {};
    return bytesOf(Exiv2::Photoshop::setIptcIrb(nullptr, 0, *data));
}

// Takes the whole file, since tags point to data by offset. It does not set metadata.orientation;
// an orientation tag goes into metadata.exif with the other carried tags.
void readTiffMetadata(const std::vector<uint8_t>& file, ImageMetadata& metadata, const Warn& warn) {
    if (!fitsLibrary(file.size())) return;
    prepareLibrary();
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    Exiv2::ByteOrder order;
    try {
        order = Exiv2::TiffParser::decode(exif, iptc, xmp, file.data(), static_cast<uint32_t>(file.size()));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        say(warn, std::string("the EXIF, IPTC and XMP cannot be read (") + error.what() + "); they are left out");
        return;
    }
    // The XMP is taken from the raw tag rather than from the parsed xmp, so the packet keeps the
    // file's own text.
    auto packet = find(exif, "Exif.Image.XMLPacket");
    if (packet != exif.end() && packet->size() > 0) {
        std::vector<uint8_t> bytes(static_cast<size_t>(packet->size()));
        packet->copy(bytes.data(), order);
        metadata.xmp.assign(bytes.begin(), bytes.end());
    }
    if (!iptc.empty()) metadata.iptc = bytesOf(Exiv2::IptcParser::encode(iptc));
    // Built from the carried tags alone, in the file's byte order. If none remain, metadata.exif
    // is not touched; if encoding fails, the XMP and IPTC set above still stand.
    DecodedExif carried{{}, order};
    for (const Exiv2::Exifdatum& datum : exif)
        if (isCarried(datum)) carried.data.add(datum);
    if (carried.data.empty()) return;
    try {
        metadata.exif = encodeExif({}, carried);
    } catch (const Exiv2::AnyError& error) {
        say(warn, std::string("the EXIF cannot be carried (") + error.what() + "); it is left out");
    }
}

namespace {

std::vector<uint8_t> addTiffMetadata(const std::vector<uint8_t>& file, const ImageMetadata& metadata) {
    std::optional<DecodedExif> carried = decodeExif(metadata.exif);
    std::optional<Exiv2::IptcData> iptc = decodeIptc(metadata.iptc);
    if ((!carried && !iptc && metadata.xmp.empty()) || !fitsLibrary(file.size())) return file;
    // The file's own tags first: the encoder drops every tag it is not given.
    Exiv2::ExifData exif;
    Exiv2::IptcData ownIptc;
    Exiv2::XmpData xmp;
    // A failure here or in the encoder leaves by exception, and withTiffMetadata answers it with
    // the unchanged file.
    const Exiv2::ByteOrder order =
        Exiv2::TiffParser::decode(exif, ownIptc, xmp, file.data(), static_cast<uint32_t>(file.size()));
    // The file's own first-directory tags win over carried ones of the same key. The orientation
    // tag is not copied from the carried block at all.
    if (carried)
        for (const Exiv2::Exifdatum& datum : carried->data)
            if (isCarried(datum) && !(datum.groupName() == "Image" && exif.findKey(Exiv2::ExifKey(datum.key())) != exif.end()) &&
                datum.tag() != kOrientationTag)
                exif.add(datum);
    xmp.clear();
    if (!metadata.xmp.empty()) {
        // With usePacket the encoder writes this text as it stands instead of serialising the
        // properties, which were cleared above.
        xmp.setPacket(metadata.xmp);
        xmp.usePacket(true);
    }
    std::vector<uint8_t> result = file;
    Exiv2::MemIo io;
    // The encoder either changes result in place or, with wmIntrusive, writes a complete new file
    // into io. In the second case io is read back from its start, replacing result.
    if (Exiv2::TiffParser::encode(io, result.data(), static_cast<uint32_t>(result.size()), order, exif,
                                  iptc.value_or(Exiv2::IptcData{}), xmp) == Exiv2::wmIntrusive) {
        result.resize(static_cast<size_t>(io.size()));
        io.seek(0, Exiv2::BasicIo::beg);
        if (io.read(result.data(), static_cast<long>(result.size())) != static_cast<long>(result.size()))
            throw Exiv2::Error(Exiv2::kerFailedToReadImageData);
    }
    // Has to follow the encoding, whichever way it went, because it patches the directory entry
    // the encoder wrote.
    storeIptcAsBytes(result);
    return result;
}

}  // namespace

// Metadata is not worth losing the picture for: a library error yields the file as it came in,
// with a warning. bad_alloc is not an Exiv2 error and passes through.
std::vector<uint8_t> withTiffMetadata(const std::vector<uint8_t>& file, const ImageMetadata& metadata,
                                      const Warn& warn) {
    try {
        return addTiffMetadata(file, metadata);
    } catch (const Exiv2::AnyError& error) {
        say(warn, std::string("TIFF: the EXIF, IPTC and XMP cannot be added (") + error.what() +
                      "); they are left out");
        return file;
    }
}

std::optional<Resolution> fittedResolution(double x, double y, double least, double most, bool whole) {
    // Written as !(x > 0) rather than x <= 0 so that NaN is refused too.
    if (!(x > 0) || !(y > 0) || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    // One factor for both sides keeps their ratio. For a range of 1 to 65535, 131070 by 65535 is
    // halved, and 0.5 by 1 is doubled to 1 by 2. The upper limit is tested first.
    double scale = std::max(x, y) > most ? most / std::max(x, y) : std::min(x, y) < least ? least / std::min(x, y) : 1;
    auto fit = [&](double side) {
        double scaled = side * scale;
        // The clamp matters when the ratio is too wide for the range: 655350 by 1 is scaled by
        // 0.1, the short side rounds to 0 and is raised to 1, so the ratio is no longer exact.
        return std::clamp(whole ? std::round(scaled) : scaled, least, most);
    };
    return Resolution{fit(x), fit(y)};
}

}  // namespace kivo::filterhost
