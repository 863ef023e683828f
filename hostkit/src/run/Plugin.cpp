/*
 * Loads filter libraries in two ways. One keeps a library loaded for running: the object holds the
 * library and its entry point together, and a failure at any step throws with the path in front.
 * The other goes through a folder, loads each candidate just long enough to copy its property list
 * into a listing, and releases it again without calling its entry point. There a file that fails
 * costs only a line in the problems, and the rest are still listed.
 */
#include "run/Plugin.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <tuple>

#include "kivo/resources/Resources.h"
#include "kivo/system/FileSearch.h"
#include "kivo/system/Library.h"

namespace kivo::hostkit {

namespace {

constexpr uint32_t kVendor = KIVO_HOST_SIGNATURE_8BIM;
constexpr uint32_t kKeyKind = KIVO_FOURCC('k', 'i', 'n', 'd');
constexpr uint32_t kKeyName = KIVO_FOURCC('n', 'a', 'm', 'e');
constexpr uint32_t kKeyCategory = KIVO_FOURCC('c', 'a', 't', 'g');
constexpr uint32_t kKeyModes = KIVO_FOURCC('m', 'o', 'd', 'e');
constexpr uint32_t kKindFilter = KIVO_FOURCC('8', 'B', 'F', 'M');

// dlopen searches the library path for a name without "/": give it a path.
std::string loadablePath(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

// A four-character code stored as a native 32-bit value or as its characters.
bool isCode(const Property& property, uint32_t code) {
    // The length is tested before four bytes are copied. A code of 0x3842464D matches the bytes 38
    // 42 46 4D on any machine, and on a little-endian one also 4D 46 42 38, its native form.
    if (property.length < 4 || !property.data) return false;
    uint32_t value = 0;
    std::memcpy(&value, property.data, 4);
    const char characters[4] = {static_cast<char>(code >> 24), static_cast<char>(code >> 16),
                                static_cast<char>(code >> 8), static_cast<char>(code)};
    return value == code || std::memcmp(property.data, characters, 4) == 0;
}

// Reads the listing of one library; an empty string or the reason it is not a filter.
std::string readListing(void* library, FilterListing& listing) {
    // Must run while the library is loaded. What is kept goes into the listing's own strings and
    // vector, so the listing outlives the release.
    auto* list = static_cast<const PropertyList*>(
        resources::findResource(library, resources::kTypePropertyList, kPropertyListId));
    if (!list) return "it has no property list";
    const Property* kind = resources::findProperty(*list, kVendor, kKeyKind);
    if (!kind || !isCode(*kind, kKindFilter)) return "its property list does not say it is a filter (kind '8BFM')";
    if (const Property* name = resources::findProperty(*list, kVendor, kKeyName))
        listing.name = resources::propertyText(*name);
    if (const Property* category = resources::findProperty(*list, kVendor, kKeyCategory))
        listing.category = resources::propertyText(*category);
    if (listing.name.empty()) return "its property list has no name";
    // Modes are optional: without two bytes of flags hasModes stays false, which differs from
    // flags of 0, where hasModes is true and the list empty.
    if (const Property* modes = resources::findProperty(*list, kVendor, kKeyModes);
        modes && modes->data && modes->length >= 2) {
        uint16_t flags = 0;
        std::memcpy(&flags, modes->data, 2);
        listing.hasModes = true;
        listing.modes = modesOfFlags(flags);
    }
    return {};
}

}  // namespace

FilterLibrary::FilterLibrary(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) throw PluginError(path + ": no such plug-in (" + std::strerror(errno) + ")");
    if (S_ISDIR(info.st_mode)) throw PluginError(path + ": is a folder, not a plug-in");
    if (!S_ISREG(info.st_mode)) throw PluginError(path + ": is not a regular file, not a plug-in");
    std::string why;
    library_ = system::loadLibrary(loadablePath(path), &why);
    if (!library_) throw PluginError(path + ": cannot load the plug-in: " + why);
    entry_ = reinterpret_cast<PluginMainProc>(system::findExport(library_, KIVO_PLUGIN_MAIN_EXPORT));
    if (!entry_) {
        // The destructor does not run when a constructor throws, so the library has to be released
        // here.
        system::releaseLibrary(library_);
        library_ = nullptr;
        throw PluginError(path + ": not a filter plug-in: it exports no " KIVO_PLUGIN_MAIN_EXPORT);
    }
}

FilterLibrary::~FilterLibrary() { system::releaseLibrary(library_); }

std::vector<FilterListing> listFilters(const std::string& folder, std::vector<std::string>& problems) {
    auto files = system::findFiles(folder, "*.8bf");
    if (!files) throw PluginError(folder + ": no such folder, or it cannot be read");
    std::vector<FilterListing> filters;
    for (const std::string& file : *files) {
        std::string path = folder + "/" + file;
        std::string why;
        void* library = system::loadLibrary(loadablePath(path), &why);
        // One file that does not load is noted and passed over; problems is added to, not cleared,
        // so the caller's earlier entries stay.
        if (!library) {
            problems.push_back(path + ": cannot load: " + why);
            continue;
        }
        FilterListing listing;
        listing.file = file;
        std::string problem = readListing(library, listing);
        system::releaseLibrary(library);
        if (!problem.empty()) {
            problems.push_back(path + ": " + problem);
            continue;
        }
        filters.push_back(std::move(listing));
    }
    std::sort(filters.begin(), filters.end(), [](const FilterListing& a, const FilterListing& b) {
        // The file name comes last to settle equal categories and names, so the order does not
        // depend on how the folder was searched.
        return std::tie(a.category, a.name, a.file) < std::tie(b.category, b.name, b.file);
    });
    return filters;
}

std::vector<int16_t> modesOfFlags(uint16_t flags) {
    std::vector<int16_t> modes;
    // Ascending by mode: flags of 0x000A have bits 1 and 3 set and give {1, 3}.
    for (int16_t mode = 0; mode < 16; ++mode)
        if (flags & (1u << mode)) modes.push_back(mode);
    return modes;
}

}  // namespace kivo::hostkit
