// The Stack text restore: any text gives a Stack without a crash, the parser
// state is reset, and the Stack saved from it restores to the same Stack.
#include <cstddef>
#include <cstdint>
#include <string>

#include "support/CodecEffects.h"
#include "support/Check.h"
#include "stack/EffectStack.h"

using kivo::fuzz::CodecStack;

namespace {

void restore(CodecStack& stack, const std::string& text) {
    *stack.globals.stackText = text;
    kivo::filter::restoreStack(stack.globals, stack.record);
    KIVO_FUZZ_CHECK(stack.globals.stackCount == stack.effects().size());
    KIVO_FUZZ_CHECK(stack.globals.parsePos == 0);
    KIVO_FUZZ_CHECK(stack.globals.stackText->empty());
    KIVO_FUZZ_CHECK(stack.effects().size() <= text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CodecStack first;
    restore(first, std::string(reinterpret_cast<const char*>(data), size));
    const std::string saved = kivo::filter::stackTextOf(first.effects());

    CodecStack second;
    restore(second, saved);
    KIVO_FUZZ_CHECK(second.effects().size() == first.effects().size());
    KIVO_FUZZ_CHECK(kivo::filter::stackTextOf(second.effects()) == saved);
    return 0;
}
