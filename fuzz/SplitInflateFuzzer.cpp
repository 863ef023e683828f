// The split inflate against zlib: on any stream, cut into any number of parts,
// what it takes zlib inflates to the same bytes, with nothing after the end.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "images/SplitInflate.h"
#include "support/Check.h"

namespace {

constexpr size_t kMostOutput = size_t{1} << 20;

// zlib's bytes of the whole stream; false unless it ends the stream with the
// input, within kMostOutput.
bool inflateByZlib(const uint8_t* stream, size_t length, std::vector<uint8_t>& out) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    out.resize(kMostOutput);
    z.next_in = const_cast<uint8_t*>(stream);
    z.avail_in = static_cast<uInt>(length);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    const bool ended = result == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return ended;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int32_t parts = 2 + data[0] % 15;
    const uint8_t* stream = data + 1;
    const size_t length = size - 1;
    std::vector<uint8_t> expected;
    const bool sound = inflateByZlib(stream, length, expected);
    // The size zlib found, or for a stream it refuses, one from the stream.
    const size_t outSize = sound ? expected.size() : length * 3;
    std::vector<uint8_t> out(outSize);
    if (kivo::filterhost::inflateSplit(stream, length, out.data(), out.size(), parts, 4)) {
        KIVO_FUZZ_CHECK(sound);
        KIVO_FUZZ_CHECK(out == expected);
    }
    return 0;
}
