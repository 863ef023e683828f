// In-process effects for the fuzz targets of the Stack text and the Stack
// files: each reads its parameters through the settings codec and writes them
// back, so that a restored Stack can be saved and compared.
//
// Catalogue:
//   "Ints"        three values read with readInt
//   "Ints Twice"  a name that begins with another name; one readInt
//   "Letters"     a mode letter and a kind letter read with readByte, then one readInt
//   "Many"        reads until the text is used up (at most 64 values)
//   "Plain"       no parameters: keeps the base loadSettings and saveSettings
//   "Null"        its factory creates nothing
#pragma once

#include <string>
#include <vector>

#include "state/FilterGlobals.h"
#include "kivo/framework/Effect.h"

namespace kivo::fuzz {

// Filter globals holding an empty Stack and the catalogue above, as restoreStack
// finds them at start.
struct CodecStack {
    CodecStack();
    ~CodecStack();
    CodecStack(const CodecStack&) = delete;
    CodecStack& operator=(const CodecStack&) = delete;

    const std::vector<Effect*>& effects() const;

    filter::FilterGlobals globals{};
    FilterRecord record{};
};

}  // namespace kivo::fuzz
