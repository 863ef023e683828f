// Image files in and out of documents. Readers recognise the format by the
// file's signature, whatever its name; the writer is chosen by the output's
// extension. Every failure is an ImageError whose message begins with the
// file's name and carries the library's own words.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "document/Document.h"
#include "images/ReplaceFile.h"

namespace kivo::filterhost {

using hostkit::Document;


struct ImageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class ImageFormat { Png, Jpeg, Tiff };

// The format of a path's extension (.png, .jpg, .jpeg, .tif, .tiff, in any case).
std::optional<ImageFormat> formatForPath(const std::string& path);
std::string formatName(ImageFormat format);
// Every extension an output may have: ".png, .jpg, .jpeg, .tif or .tiff".
std::string formatExtensions();

// The format whose signature begins these bytes, or nullopt.
std::optional<ImageFormat> formatForSignature(const unsigned char* bytes, size_t count);

// Where readers and writers say what they leave out of a file that is
// otherwise sound (metadata that does not parse, or that the output cannot
// hold); the message begins with the file's name. Nothing is said without one.
using Warn = std::function<void(const std::string& message)>;

// How a file becomes a document. Grey files (with or without alpha) become
// RGB, as an editor's user converts them before running a filter that takes
// no grey-scale image; 16-bit samples are refused, since a silent reduction
// would lose half of every sample, unless asked for. A photo whose
// orientation is not 1 is turned upright, as editors show it, and given
// orientation 1, unless the stored layout is to be kept.
struct ReadOptions {
    bool keepGrey = false;           // a grey file stays one colour plane
    bool reduceToEightBits = false;  // 16-bit samples are rounded to 8 bits
    bool keepOrientation = false;    // the pixels as stored, the orientation as the file says
    Warn warn = nullptr;
};

// Reads a document from an open file (positioned at its start); name is used
// in messages. Fuzz targets hand a memory stream from fmemopen.
Document readImage(std::FILE* file, const std::string& name, const ReadOptions& options = {});
Document readImageFile(const std::string& path, const ReadOptions& options = {});

struct WriteOptions {
    int pngLevel = 1;      // zlib level 0..9; 1 is several times faster than the default 6
    int jpegQuality = 90;  // 1..100
    Warn warn = nullptr;
};

// Why format cannot hold the document (CMYK in PNG, transparency in JPEG, ...),
// or nullopt.
std::optional<std::string> whyFormatCannotHold(ImageFormat format, const Document& document);

// Writes the document in format into an open, empty file. Throws ImageError
// without the file's name.
void writeImage(std::FILE* file, ImageFormat format, const Document& document, const WriteOptions& options);

// Writes the document to path in the format of its extension: into a
// temporary file in the same folder, renamed over path only when complete.
// On failure path is not created, an existing file is left as it was, and the
// temporary file is removed.
void writeImageFile(const std::string& path, const Document& document, const WriteOptions& options);
// The same write, staged: path is replaced only when the file is committed.
StagedFile stageImageFile(const std::string& path, const Document& document, const WriteOptions& options);

}  // namespace kivo::filterhost
