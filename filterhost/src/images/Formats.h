// The per-format readers and writers behind ImageFile.h. Each reads from or
// writes to an open stdio file and throws ImageError with the library's
// message (without the file name, which ImageFile adds). Readers give grey
// files as they are and in their stored layout (ImageFile makes them RGB and
// turns them upright) and take only reduceToEightBits and warn of the
// options; warnings come without the file name too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "document/Document.h"
#include "images/ImageFile.h"

namespace kivo::filterhost {

using hostkit::Document;


// What the writers say when the output cannot take their bytes: the
// system's reason for errno error (a full disk), not the library's guess at
// one. Written into a buffer, since libraries that longjmp call it.
void formatWriteError(char* buffer, size_t size, int error);

// The whole file from where it stands, for readers that parse from memory: a
// file of known size in one read (a byte more, to meet its end), a stream in
// growing chunks. A failed read throws, its message led by format's name.
std::vector<uint8_t> readWholeFile(std::FILE* file, const char* format);

Document readPng(std::FILE* file, const ReadOptions& options);
void writePng(std::FILE* file, const Document& document, const WriteOptions& options);

Document readJpeg(std::FILE* file, const ReadOptions& options);
void writeJpeg(std::FILE* file, const Document& document, const WriteOptions& options);

Document readTiff(std::FILE* file, const ReadOptions& options);
void writeTiff(std::FILE* file, const Document& document, const WriteOptions& options);

// The refusal of 16-bit samples, with its way out.
inline constexpr const char* kSixteenBitRefusal =
    "16-bit samples are not supported: the filter interface carries 8 bits a sample; "
    "give --depth 8 to round them to 8 bits";

}  // namespace kivo::filterhost
