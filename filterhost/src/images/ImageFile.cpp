/*
 * Reads and writes image files through one table of formats, kFormats. Reading picks the format by
 * the file's first bytes and ignores its extension; the document from the format's reader is then
 * turned upright and grey is made RGB, unless the options keep them. Writing picks the format by
 * the path's extension, checks that it can hold the document, and hands a StagedFile the function
 * that writes it; the output is finished by commit. Failures are thrown as ImageError, and the
 * functions that know the file's name put it in front of the message.
 */
#include "images/ImageFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "images/Formats.h"
#include "images/ReplaceFile.h"
#include "images/Upright.h"

namespace kivo::filterhost {

using hostkit::ColourSpace;
using hostkit::Document;
using hostkit::colourSpaceName;
using hostkit::greyAsRgb;


namespace {

std::string lowerCase(std::string text) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char above 127 can have.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// One file format: what it is called, its extensions, the signatures that
// begin its files, what it can hold, and its reader and writer.
struct FormatDescriptor {
    ImageFormat format;
    const char* name;
    std::vector<std::string> extensions;  // lower case, the first one suggested
    std::vector<std::string> signatures;
    bool holdsCmyk, holdsLab, holdsTransparency;
    Document (*read)(std::FILE* file, const ReadOptions& options);
    void (*write)(std::FILE* file, const Document& document, const WriteOptions& options);
};

using namespace std::string_literals;

// The s suffix keeps the zero byte inside the TIFF signatures; as plain C strings "MM\0*" would
// end after "MM" and match too much. The order of the rows is also the order in which messages
// name the formats and extensions.
const FormatDescriptor kFormats[] = {
    {ImageFormat::Png, "PNG", {"png"}, {"\x89PNG\r\n\x1a\n"s}, false, false, true, readPng, writePng},
    {ImageFormat::Jpeg, "JPEG", {"jpg", "jpeg"}, {"\xff\xd8\xff"s}, true, false, false, readJpeg, writeJpeg},
    // Classic TIFF (42) and BigTIFF (43), little- and big-endian.
    {ImageFormat::Tiff, "TIFF", {"tif", "tiff"}, {"II*\0"s, "MM\0*"s, "II+\0"s, "MM\0+"s}, true, true, true,
     readTiff, writeTiff},
};

// The options with their warnings prefixed by the file's name.
template <typename Options>
Options naming(const Options& options, const std::string& name) {
    Options named = options;
    // An empty warn stays empty, so that a test for it still works. The lambda holds copies of the
    // callback and the name, and so does not depend on the arguments staying alive.
    if (options.warn) named.warn = [warn = options.warn, name](const std::string& message) { warn(name + ": " + message); };
    return named;
}

const FormatDescriptor& descriptor(ImageFormat format) {
    for (const FormatDescriptor& each : kFormats)
        if (each.format == format) return each;
    // Reached only for a format without a row in the table; a reference has to be answered, so it
    // is the first row.
    return kFormats[0];
}

// "write .tif" or "write .jpg or .tif": the formats that can hold what this one cannot.
std::string writeInstead(bool FormatDescriptor::*holds) {
    // The pointer to member chooses which ability is asked for: holdsCmyk gives "write .jpg or
    // .tif", holdsLab gives "write .tif". Each format is named by its first extension.
    std::string text;
    for (const FormatDescriptor& each : kFormats)
        if (each.*holds) text += (text.empty() ? "write ." : " or .") + each.extensions.front();
    return text;
}

// "a, b or c".
std::string listed(const std::vector<std::string>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) text += (i == 0 ? "" : i + 1 == items.size() ? " or " : ", ") + items[i];
    return text;
}

std::string formatNames() {
    std::vector<std::string> names;
    for (const FormatDescriptor& each : kFormats) names.emplace_back(each.name);
    return listed(names);
}

}  // namespace

void formatWriteError(char* buffer, size_t size, int error) {
    // A message longer than the buffer is cut to size and still ends with a zero byte.
    std::snprintf(buffer, size, "cannot write: %s", std::strerror(error));
}

std::vector<uint8_t> readWholeFile(std::FILE* file, const char* format) {
    std::vector<uint8_t> bytes;
    struct stat info {};
    const int descriptor = fileno(file);
    // Pipes and other streams have no usable size, and a regular file may report 0 and still have
    // content, as those in /proc do; both are read in chunks.
    const bool sized = descriptor >= 0 && fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
    // A file of 1000 bytes asks for 1001, gets 1000, and the short read ends the loop without a
    // second pass. Streams start at 1 MiB and double up to 256 MiB a chunk. A file that has grown
    // since fstat fills its first chunk, and the loop goes on.
    for (size_t chunk = sized ? static_cast<size_t>(info.st_size) + 1 : size_t{1} << 20;;
         chunk = std::min(chunk * 2, size_t{1} << 28)) {
        const size_t before = bytes.size();
        bytes.resize(before + chunk);
        const size_t got = std::fread(bytes.data() + before, 1, chunk, file);
        bytes.resize(before + got);
        if (got < chunk) break;
    }
    // A short read means either the end or a failure, and only ferror tells them apart; without
    // this a failed read would pass as a shorter file.
    if (std::ferror(file)) throw ImageError(std::string(format) + ": cannot read: " + std::strerror(errno));
    return bytes;
}

std::optional<ImageFormat> formatForPath(const std::string& path) {
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder, so "out.d/picture" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
    std::string extension = lowerCase(path.substr(dot + 1));
    for (const FormatDescriptor& each : kFormats)
        if (std::find(each.extensions.begin(), each.extensions.end(), extension) != each.extensions.end())
            return each.format;
    return std::nullopt;
}

std::string formatName(ImageFormat format) { return descriptor(format).name; }

std::string formatExtensions() {
    std::vector<std::string> extensions;
    for (const FormatDescriptor& each : kFormats)
        for (const std::string& extension : each.extensions) extensions.push_back("." + extension);
    return listed(extensions);
}

std::optional<ImageFormat> formatForSignature(const unsigned char* bytes, size_t count) {
    // The size is compared first, so a file shorter than a signature cannot match it and memcmp
    // stays within the count bytes given.
    for (const FormatDescriptor& each : kFormats)
        for (const std::string& signature : each.signatures)
            if (count >= signature.size() && std::memcmp(bytes, signature.data(), signature.size()) == 0)
                return each.format;
    return std::nullopt;
}

Document readImage(std::FILE* file, const std::string& name, const ReadOptions& options) {
    // Eight bytes are enough for the longest signature in the table, PNG's. A shorter file is
    // still compared, by the bytes it has.
    unsigned char signature[8] = {};
    size_t count = std::fread(signature, 1, sizeof signature, file);
    if (count == 0)
        throw ImageError(name +
                         (std::ferror(file) ? ": cannot read: " + std::string(std::strerror(errno)) : ": empty file"));
    std::optional<ImageFormat> format = formatForSignature(signature, count);
    if (!format) throw ImageError(name + ": not a " + formatNames() + " file");
    // The reader must meet the signature again, so the file goes back to its start. This needs a
    // seekable file: a pipe fails here.
    if (std::fseek(file, 0, SEEK_SET) != 0) throw ImageError(name + ": cannot read: " + std::strerror(errno));
    try {
        Document document = descriptor(*format).read(file, naming(options, name));
        // The reader gives the stored layout. Orientation 1 is already upright and is spared the
        // turn.
        if (!options.keepOrientation && document.metadata.orientation != 1) document = turnedUpright(document);
        if (document.colourSpace == ColourSpace::Grey && !options.keepGrey) return greyAsRgb(document);
        return document;
    } catch (const ImageError& error) {
        // Readers throw without the file's name, so it is added here. The throws above the try
        // block name the file themselves and are not caught here, which keeps the name from
        // appearing twice.
        throw ImageError(name + ": " + error.what());
    } catch (const std::bad_alloc&) {
        // Covers the turn and the grey conversion as well as the reader, since each may need
        // memory for another image.
        throw ImageError(name + ": not enough memory to read the image");
    }
}

Document readImageFile(const std::string& path, const ReadOptions& options) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) throw ImageError(path + ": " + std::strerror(errno));
    // On Linux fopen opens a folder for reading without complaint and only the read fails, so
    // folders are refused beforehand with a clearer message.
    if (S_ISDIR(info.st_mode)) throw ImageError(path + ": is a folder, not an image file");
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) throw ImageError(path + ": " + std::strerror(errno));
    return readImage(file.get(), path, options);
}

// Answers the first reason found, or nullopt when the document can be written. The colour space
// and transparency are checked against the format's row.
std::optional<std::string> whyFormatCannotHold(ImageFormat format, const Document& document) {
    const FormatDescriptor& target = descriptor(format);
    const std::string name = target.name;
    ColourSpace space = document.colourSpace;
    if (space == ColourSpace::CMYK && !target.holdsCmyk)
        return name + " cannot hold a CMYK image; " + writeInstead(&FormatDescriptor::holdsCmyk);
    if (space == ColourSpace::Lab && !target.holdsLab)
        return name + " cannot hold a Lab image; " + writeInstead(&FormatDescriptor::holdsLab);
    if (document.hasTransparency && !target.holdsTransparency)
        return name + " cannot hold transparency; " + writeInstead(&FormatDescriptor::holdsTransparency);
    // The plane count must fit the colour space whatever the format: 1 for grey, 4 for CMYK, 3 for
    // the others. An RGB document with 4 colour planes is refused even for TIFF.
    int32_t colour = space == ColourSpace::Grey ? 1 : space == ColourSpace::CMYK ? 4 : 3;
    if (document.colourPlanes() != colour)
        return "a " + colourSpaceName(space) + " image of " + std::to_string(document.colourPlanes()) +
               " colour planes cannot be written";
    return std::nullopt;
}

// Checks the document itself, as it can be called with an open file without going through
// stageImageFile. The message has no file name, since none is known here.
void writeImage(std::FILE* file, ImageFormat format, const Document& document, const WriteOptions& options) {
    if (auto why = whyFormatCannotHold(format, document)) throw ImageError(*why);
    descriptor(format).write(file, document, options);
}

StagedFile stageImageFile(const std::string& path, const Document& document, const WriteOptions& options) {
    std::optional<ImageFormat> format = formatForPath(path);
    if (!format) throw ImageError(path + ": unknown image format; name it " + formatExtensions());
    // Checked before a StagedFile is made, so a document that does not fit is refused with the
    // path in the message and no writing is begun.
    if (auto why = whyFormatCannotHold(*format, document)) throw ImageError(path + ": " + *why);
    // The lambda refers to the local format and to the parameters, so it must not be called after
    // this function has returned.
    return StagedFile(path, [&](std::FILE* file) { writeImage(file, *format, document, naming(options, path)); });
}

void writeImageFile(const std::string& path, const Document& document, const WriteOptions& options) {
    // If staging throws, commit is not reached. The staged file is a temporary that lives until
    // the end of this statement, long enough for commit.
    stageImageFile(path, document, options).commit();
}

}  // namespace kivo::filterhost
