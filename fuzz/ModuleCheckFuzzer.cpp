// The module check on any bytes: an answer without a crash, an overflow or a
// read outside the file, and the same answer for the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kivo/system/SharedObject.h"
#include "support/Check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string problem = kivo::system::sharedObjectProblem(data, size);
    KIVO_FUZZ_CHECK(problem == kivo::system::sharedObjectProblem(data, size));
    return 0;
}
