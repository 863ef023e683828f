// The Stack file reader: any content gives a Stack without a crash, and the
// file written from that Stack reads back to the same Stack.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "persistence/StackFile.h"
#include "support/CodecEffects.h"
#include "support/Check.h"

using kivo::fuzz::CodecStack;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CodecStack first;
    std::istringstream content(std::string(reinterpret_cast<const char*>(data), size));
    kivo::filter::readStackFile(first.globals, first.record, content);
    const std::string written = kivo::filter::stackFileText(first.effects());

    CodecStack second;
    std::istringstream again(written);
    kivo::filter::readStackFile(second.globals, second.record, again);
    KIVO_FUZZ_CHECK(second.effects().size() == first.effects().size());
    KIVO_FUZZ_CHECK(kivo::filter::stackFileText(second.effects()) == written);
    return 0;
}
