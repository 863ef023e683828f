// PNG files of the kind the host's writer makes decoded without libpng: 8-bit
// grey, grey and alpha, RGB or RGBA, not interlaced, without a transparency
// chunk, every chunk's checksum sound, with the same pixels as libpng's.
// The image data of the host's own files, strips that stand alone, is
// inflated and unfiltered on several cores; any other stream of a mebibyte
// or more is cut into parts inflated on several cores (SplitInflate.h), and
// in one piece by libdeflate when it is smaller or that fails; its rows are
// unfiltered in place on several cores from each row that needs no row above. Any other file, and any damage, is
// left to libpng, which says what is wrong.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/Document.h"

namespace kivo::filterhost {

using hostkit::Document;

struct PngChunk {
    std::string type;  // four letters
    const uint8_t* data;
    uint32_t length;
    bool sound;  // its checksum matches
};

// The chunks of a whole file in memory after its signature, up to IEND or to
// the first that does not fit in the file; nothing when the signature is not PNG's.
std::vector<PngChunk> pngChunks(const std::vector<uint8_t>& file);

// The document of a file of that kind, or nullopt for libpng to read.
std::optional<Document> decodeSimplePng(const std::vector<PngChunk>& chunks);

}  // namespace kivo::filterhost
