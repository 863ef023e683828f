// The handlers of the host's selectors, one per stage of a filter run.
#pragma once

#include "state/FilterGlobals.h"

namespace kivo::filter {

void DoParameters(CallContext& context);
void DoPrepare(CallContext& context);
void DoStart(CallContext& context);
void DoContinue(CallContext& context);
void DoFinish(CallContext& context);

// A cancelled or failed run: the Stack, the catalogue and the modules go at
// once; the data file keeps the last applied run.
void discardRun(FilterGlobals& globals);

inline constexpr int32_t kNarrowestImage = 160;  // images this wide or narrower are refused
// The answer to a failure inside the filter other than lack of memory.
inline constexpr int16_t kResultInternalFailure = -1;

}  // namespace kivo::filter
