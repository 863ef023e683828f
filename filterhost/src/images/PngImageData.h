// The image data of a PNG file, made on several cores.
//
// Every row is filtered as libpng filters it (each of the five filters tried,
// the one of smallest sum of absolute values kept, the first on a tie), and
// the filtered rows are deflated in strips of about a mebibyte, each strip by
// one worker with a flush to a byte boundary at its end, one IDAT chunk a
// strip. The strips laid end to end are one zlib stream, so any reader takes
// the file as it takes libpng's, and the bytes are the same whatever the
// number of workers.
//
// Each strip stands alone, so that the host's reader decodes the strips on
// several cores: its deflate starts without a dictionary, and its first row
// is filtered without the row above (None or Sub, whichever is smaller).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "document/Document.h"

namespace kivo::filterhost {

using hostkit::Document;


// Calls writeChunk with the content of each IDAT chunk, in order. level is
// zlib's 0..9; workers is the most threads to use (1: this thread alone).
void deflateImageData(const Document& document, int level, int workers,
                      const std::function<void(const std::vector<uint8_t>&)>& writeChunk);

// The workers a write may use: the cores this process may run on, at most
// KIVO_THREADS when that is set.
int imageDataWorkers();

}  // namespace kivo::filterhost
