// The per-format readers and writers behind ImageFile.h. Each reads from or
// writes to an open stdio file and throws ImageError with the library's
// message (without the file name, which ImageFile adds).
#pragma once

#include <cstdio>

#include "document/Document.h"

namespace kivo::hostapp {

Document readPng(std::FILE* file);
void writePng(std::FILE* file, const Document& document, int level);

Document readJpeg(std::FILE* file);
void writeJpeg(std::FILE* file, const Document& document, int quality);

Document readTiff(std::FILE* file);
void writeTiff(std::FILE* file, const Document& document);

}  // namespace kivo::hostapp
