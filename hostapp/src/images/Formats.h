// The per-format readers and writers behind ImageFile.h. Each reads from or
// writes to an open stdio file and throws ImageError with the library's
// message (without the file name, which ImageFile adds).
#pragma once

#include <cstddef>
#include <cstdio>

#include "document/Document.h"

namespace kivo::hostapp {

// What the writers say when the output cannot take their bytes: the
// system's reason for errno error (a full disk), not the library's guess at
// one. Written into a buffer, since libraries that longjmp call it.
void formatWriteError(char* buffer, size_t size, int error);

Document readPng(std::FILE* file);
void writePng(std::FILE* file, const Document& document, int level);

Document readJpeg(std::FILE* file);
void writeJpeg(std::FILE* file, const Document& document, int quality);

Document readTiff(std::FILE* file);
void writeTiff(std::FILE* file, const Document& document);

}  // namespace kivo::hostapp
