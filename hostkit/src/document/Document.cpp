/*
 * Creates the host's pixel documents and decides what they may be: which sizes are allowed, which
 * image mode goes with a colour space, and whether a mode fits the planes at hand. The functions
 * that make documents do not check sizes themselves, so whyTooLarge has to be asked first. One
 * table of modes serves the parsing and printing of names as well as the check against a document.
 */
#include "document/Document.h"

#include <algorithm>

#include "kivo/pluginapi/PluginApi.h"
#include "kivo/system/HugePages.h"

namespace kivo::hostkit {

namespace {

// Colour planes a mode declares; 0: any number (multichannel); -1: a mode
// no document of this host is declared as (other depths, indexed colour).
struct ModeName {
    int16_t mode;
    const char* name;
    int32_t colourPlanes;
};

constexpr ModeName kModeNames[] = {
    {kModeRGB, "rgb", 3},
    {kModeCMYK, "cmyk", 4},
    {kModeLab, "lab", 3},
    {kModeHSL, "hsl", 3},
    {kModeHSB, "hsb", 3},
    {kModeGreyScale, "grey", 1},
    {kModeMultichannel, "multichannel", 0},
    {kModeDuotone, "duotone", 1},
    {kModeBitmap, "bitmap", -1},
    {kModeIndexedColour, "indexed", -1},
    {kModeGrey16, "grey16", -1},
    {kModeRGB48, "rgb48", -1},
};

const ModeName* findMode(int16_t mode) {
    for (const ModeName& entry : kModeNames)
        if (entry.mode == mode) return &entry;
    return nullptr;
}

}  // namespace

std::optional<std::string> whyTooLarge(int64_t width, int64_t height) {
    std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
    if (width <= 0 || height <= 0) return "image of " + size + " has no pixels";
    // Sides are checked before the area: with both at most 32767 the product below stays under
    // 2^30 and cannot overflow, whatever the caller passed.
    if (width > kMaxSide || height > kMaxSide)
        return "image of " + size + " is too large: the filter interface allows at most " + std::to_string(kMaxSide) +
               " pixels a side";
    // 32767 x 8192 is 268427264 pixels and passes; 32767 x 8193 is 268460031, over 268435456, and
    // is refused.
    if (width * height > kMaxPixels)
        return "image of " + size + " is too large: this host allows at most " + std::to_string(kMaxPixels) + " pixels";
    return std::nullopt;
}

void* allocatePixelStorage(size_t bytes) {
    // Plain operator new, since UnfilledAllocator gives the block back with operator delete. The
    // advice comes before the first write, as it is the first filling that faults the pages in.
    void* block = ::operator new(bytes);
    system::adviseHugePages(block, bytes);
    return block;
}

Document makeUnfilledDocument(int32_t width, int32_t height, int32_t planes, ColourSpace space, bool hasTransparency) {
    Document document;
    document.width = width;
    document.height = height;
    document.planes = planes;
    document.colourSpace = space;
    document.imageMode = defaultImageMode(space);
    document.hasTransparency = hasTransparency;
    // Each factor is widened before multiplying: 16384 x 16384 x 8 would be 2^31, one more than
    // int32_t holds. The new samples are indeterminate and must be written before they are read.
    document.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(planes));
    return document;
}

Document makeDocument(int32_t width, int32_t height, int32_t planes, ColourSpace space, bool hasTransparency) {
    Document document = makeUnfilledDocument(width, height, planes, space, hasTransparency);
    std::fill(document.pixels.begin(), document.pixels.end(), 0);
    return document;
}

Document greyAsRgb(const Document& grey) {
    Document rgb = makeUnfilledDocument(grey.width, grey.height, grey.hasTransparency ? 4 : 3, ColourSpace::RGB,
                                grey.hasTransparency);
    size_t pixels = static_cast<size_t>(grey.width) * static_cast<size_t>(grey.height);
    // Grey pixels are 1 or 2 samples apart, RGB ones 3 or 4: with transparency, (90, 200) becomes
    // (90, 90, 90, 200).
    auto from = static_cast<size_t>(grey.planes), to = static_cast<size_t>(rgb.planes);
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* g = &grey.pixels[i * from];
        uint8_t* c = &rgb.pixels[i * to];
        c[0] = c[1] = c[2] = g[0];
        if (grey.hasTransparency) c[3] = g[1];
    }
    rgb.metadata = grey.metadata;
    // An ICC profile header names its colour space at byte 16.
    const std::vector<uint8_t>& profile = grey.metadata.iccProfile;
    // Bytes 16 to 19 are looked at only if the profile has them; an empty or shorter one is kept
    // as copied.
    if (profile.size() >= 20 && std::equal(profile.begin() + 16, profile.begin() + 20, "GRAY"))
        rgb.metadata.iccProfile.clear();
    return rgb;
}

std::vector<uint8_t*> rowPointers(Document& document) {
    std::vector<uint8_t*> rows(static_cast<size_t>(document.height));
    // The pointers lead into pixels, so they hold only until it is resized or the document goes.
    for (int32_t r = 0; r < document.height; ++r) rows[static_cast<size_t>(r)] = document.row(r);
    return rows;
}

int16_t defaultImageMode(ColourSpace space) {
    switch (space) {
        case ColourSpace::Grey:
            return kModeGreyScale;
        case ColourSpace::CMYK:
            return kModeCMYK;
        case ColourSpace::Lab:
            return kModeLab;
        case ColourSpace::RGB:
            break;
    }
    return kModeRGB;
}

std::optional<int16_t> imageModeByName(const std::string& name) {
    // Modes with -1 are passed over: "bitmap" gives nullopt here although imageModeName prints it.
    // Case counts, so "RGB" is not found.
    for (const ModeName& entry : kModeNames)
        if (name == entry.name && entry.colourPlanes >= 0) return entry.mode;
    return std::nullopt;
}

std::string imageModeName(int16_t mode) {
    const ModeName* entry = findMode(mode);
    return entry ? entry->name : "mode " + std::to_string(mode);
}

std::string colourSpaceName(ColourSpace space) {
    switch (space) {
        case ColourSpace::Grey:
            return "grey";
        case ColourSpace::CMYK:
            return "CMYK";
        case ColourSpace::Lab:
            return "Lab";
        case ColourSpace::RGB:
            break;
    }
    return "RGB";
}

std::optional<std::string> whyModeDoesNotFit(int16_t mode, const Document& document) {
    const ModeName* entry = findMode(mode);
    if (!entry || entry->colourPlanes < 0) return "image mode " + imageModeName(mode) + " cannot be declared";
    // Transparency does not count: an RGB document with it has 4 planes but 3 colour planes, so
    // hsb fits and cmyk does not.
    if (entry->colourPlanes == 0 || entry->colourPlanes == document.colourPlanes()) return std::nullopt;
    return std::string("mode ") + entry->name + " needs " + std::to_string(entry->colourPlanes) +
           " colour planes; the image has " + std::to_string(document.colourPlanes());
}

}  // namespace kivo::hostkit
