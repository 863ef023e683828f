// A zlib stream inflated on several cores. The stream is cut into parts of
// about equal compressed size; each part after the first is inflated from the
// first block boundary found after its cut (a dynamic block whose header and
// whole body decode, followed by another sound header), with the 32 KiB of
// output before it unknown: a reference into those bytes is kept as a mark and
// filled in once the parts before it are in place. The result counts only when
// each part ended exactly where the next began, the last ended the stream, and
// the whole stream's checksum holds; anything else (a guess that was wrong, a
// code this inflater does not take, damage) is left to a one-piece inflate.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kivo::filterhost {

// True when the zlib stream of `length` bytes inflated into exactly `size`
// bytes of `out`, cut into at most `parts` parts inflated at once by at most
// `threads` threads; false otherwise (out may then hold anything).
bool inflateSplit(const uint8_t* stream, size_t length, uint8_t* out, size_t size, int32_t parts, int32_t threads);

}  // namespace kivo::filterhost
