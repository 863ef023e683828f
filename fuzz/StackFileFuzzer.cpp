// The Stack file reader: any content gives a Stack without a crash, and the
// file written from that Stack reads back to the same Stack.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "persistence/StackFile.h"
#include "support/CodecEffects.h"
#include "support/Check.h"

using kivo::fuzz::CodecStack;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CodecStack first;
    kivo::filter::readStackFile(first.globals, first.record, std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string written = kivo::filter::stackFileText(first.effects());

    CodecStack second;
    kivo::filter::readStackFile(second.globals, second.record, written);
    KIVO_FUZZ_CHECK(second.effects().size() == first.effects().size());
    KIVO_FUZZ_CHECK(kivo::filter::stackFileText(second.effects()) == written);
    return 0;
}
