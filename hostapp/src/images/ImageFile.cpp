/*
 * Reads and writes image files by handing them to the PNG, JPEG or TIFF functions. Input is
 * recognised by its first bytes, whatever its name, while output takes its format from the
 * extension. Both directions have a function for a path, which calls the one for an open file. In
 * reading, failures leave as ImageError with the file name in front. Before writing,
 * whyFormatCannotHold turns away documents the format has no room for, so the writers do not
 * receive them.
 */
#include "images/ImageFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>

#include "images/Formats.h"
#include "images/ReplaceFile.h"

namespace kivo::hostapp {

namespace {

std::string lowerCase(std::string text) {
    // The parameter is unsigned char because tolower is undefined for most negative values, which
    // a plain char can give for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The length is passed separately since some signatures contain a zero byte. A file shorter than
// the signature does not match.
bool startsWith(const unsigned char* bytes, size_t count, const char* signature, size_t length) {
    return count >= length && std::memcmp(bytes, signature, length) == 0;
}

// unique_ptr calls this for a non-null file alone, so a failed fopen leads to no fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

Document readByFormat(std::FILE* file, ImageFormat format, const ReadOptions& options) {
    switch (format) {
        case ImageFormat::Png:
            return readPng(file, options);
        case ImageFormat::Jpeg:
            return readJpeg(file, options);
        case ImageFormat::Tiff:
            break;
    }
    return readTiff(file, options);
}

}  // namespace

void formatWriteError(char* buffer, size_t size, int error) {
    // snprintf cuts a long reason to size and still ends it with a zero byte.
    std::snprintf(buffer, size, "cannot write: %s", std::strerror(error));
}

std::optional<ImageFormat> formatForPath(const std::string& path) {
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder, so "/shots.png/raw" has no extension, while
    // "/shots/raw.TIF" gives "tif".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
    std::string extension = lowerCase(path.substr(dot + 1));
    if (extension == "png") return ImageFormat::Png;
    if (extension == "jpg" || extension == "jpeg") return ImageFormat::Jpeg;
    if (extension == "tif" || extension == "tiff") return ImageFormat::Tiff;
    return std::nullopt;
}

std::string formatName(ImageFormat format) {
    switch (format) {
        case ImageFormat::Png:
            return "PNG";
        case ImageFormat::Jpeg:
            return "JPEG";
        case ImageFormat::Tiff:
            break;
    }
    return "TIFF";
}

std::optional<ImageFormat> formatForSignature(const unsigned char* bytes, size_t count) {
    if (startsWith(bytes, count, "\x89PNG\r\n\x1a\n", 8)) return ImageFormat::Png;
    if (startsWith(bytes, count, "\xff\xd8\xff", 3)) return ImageFormat::Jpeg;
    // Classic TIFF (42) and BigTIFF (43), little- and big-endian.
    if (startsWith(bytes, count, "II*\0", 4) || startsWith(bytes, count, "MM\0*", 4) ||
        startsWith(bytes, count, "II+\0", 4) || startsWith(bytes, count, "MM\0+", 4))
        return ImageFormat::Tiff;
    return std::nullopt;
}

Document readImage(std::FILE* file, const std::string& name, const ReadOptions& options) {
    unsigned char signature[8] = {};
    // Fewer than 8 bytes are no error yet: the signature test is told how many were read and
    // compares no further.
    size_t count = std::fread(signature, 1, sizeof signature, file);
    if (count == 0)
        throw ImageError(name +
                         (std::ferror(file) ? ": cannot read: " + std::string(std::strerror(errno)) : ": empty file"));
    std::optional<ImageFormat> format = formatForSignature(signature, count);
    if (!format) throw ImageError(name + ": not a PNG, JPEG or TIFF file");
    // The signature bytes are given back, so the reader chosen starts at the beginning of the
    // file. A pipe, which cannot seek, fails here.
    if (std::fseek(file, 0, SEEK_SET) != 0) throw ImageError(name + ": cannot read: " + std::strerror(errno));
    try {
        Document document = readByFormat(file, *format, options);
        // The conversion sits inside the try as well, so running out of memory in it is reported
        // the same way as in reading.
        if (document.colourSpace == ColourSpace::Grey && !options.keepGrey) return greyAsRgb(document);
        return document;
    } catch (const ImageError& error) {
        throw ImageError(name + ": " + error.what());
    } catch (const std::bad_alloc&) {
        // Turned into ImageError so that runFilters counts it as an unreadable input and not as an
        // internal error.
        throw ImageError(name + ": not enough memory to read the image");
    }
}

Document readImageFile(const std::string& path, const ReadOptions& options) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) throw ImageError(path + ": " + std::strerror(errno));
    // On Linux fopen can open a folder for reading and the failure comes with the first read, so
    // folders are turned away beforehand.
    if (S_ISDIR(info.st_mode)) throw ImageError(path + ": is a folder, not an image file");
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) throw ImageError(path + ": " + std::strerror(errno));
    return readImage(file.get(), path, options);
}

// Answers the reason as text, or nothing when the document fits. The first check that matches
// decides the message.
std::optional<std::string> whyFormatCannotHold(ImageFormat format, const Document& document) {
    std::string name = formatName(format);
    ColourSpace space = document.colourSpace;
    if (format == ImageFormat::Png && (space == ColourSpace::CMYK || space == ColourSpace::Lab))
        return name + " cannot hold a " + colourSpaceName(space) + " image; write .tif" +
               (space == ColourSpace::CMYK ? " or .jpg" : "");
    if (format == ImageFormat::Jpeg && space == ColourSpace::Lab) return name + " cannot hold a Lab image; write .tif";
    if (format == ImageFormat::Jpeg && document.hasTransparency)
        return name + " cannot hold transparency; write .png or .tif";
    // Grey needs 1 colour plane, CMYK 4 and the other spaces 3, so a CMYK document with 3 planes
    // is refused for each format.
    int32_t colour = space == ColourSpace::Grey ? 1 : space == ColourSpace::CMYK ? 4 : 3;
    if (document.colourPlanes() != colour)
        return "a " + colourSpaceName(space) + " image of " + std::to_string(document.colourPlanes()) +
               " colour planes cannot be written";
    return std::nullopt;
}

void writeImage(std::FILE* file, ImageFormat format, const Document& document, const WriteOptions& options) {
    // Repeated for callers that bring an open file and have not come through writeImageFile.
    if (auto why = whyFormatCannotHold(format, document)) throw ImageError(*why);
    switch (format) {
        case ImageFormat::Png:
            writePng(file, document, options.pngLevel);
            return;
        case ImageFormat::Jpeg:
            writeJpeg(file, document, options.jpegQuality);
            return;
        case ImageFormat::Tiff:
            writeTiff(file, document);
            return;
    }
}

void writeImageFile(const std::string& path, const Document& document, const WriteOptions& options) {
    std::optional<ImageFormat> format = formatForPath(path);
    if (!format) throw ImageError(path + ": unknown image format; name it .png, .jpg, .jpeg, .tif or .tiff");
    // Tested before replaceFile is called, so a refusal comes before an output file is begun.
    if (auto why = whyFormatCannotHold(*format, document)) throw ImageError(path + ": " + *why);
    // The callback refers to variables of this call, so it has to run before this function
    // returns.
    replaceFile(path, [&](std::FILE* file) { writeImage(file, *format, document, options); });
}

}  // namespace kivo::hostapp
