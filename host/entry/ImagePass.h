// The image pass: the whole filter area with all planes is requested in one
// piece, the Stack is applied in place in the host's input buffer, and the
// result is copied into the host's output buffer.
#pragma once

#include "state/FilterGlobals.h"

namespace kivo::filter {

// Asks for the whole filter area, all planes, at full rate.
void requestFinalPass(FilterRecord& record);

// The pixel map of the delivered input (or output) buffer, with its mask.
PixelMap inputPixelMap(const FilterRecord& record, PixelMask& mask);
PixelMap outputPixelMap(const FilterRecord& record, PixelMask& mask);

// After advanceState: applies the Stack and copies the result; sets the result.
void runImagePass(CallContext& context);

}  // namespace kivo::filter
