// The handlers of the host's selectors, one per stage of a filter run.
#pragma once

#include "entry/FilterGlobals.h"

namespace kivo::filter {

void DoParameters(CallContext& context);
void DoPrepare(CallContext& context);
void DoStart(CallContext& context);
void DoContinue(CallContext& context);
void DoFinish(CallContext& context);

inline constexpr int32_t kNarrowestImage = 160;  // images this wide or narrower are refused

}  // namespace kivo::filter
