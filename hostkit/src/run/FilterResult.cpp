/*
 * Turns a result code into a short phrase for messages; the named codes are matched first, so the
 * sign decides only for the rest: positive means the filter has told the user, negative a plain
 * error.
 */
#include "run/FilterResult.h"

#include "kivo/pluginapi/PluginApi.h"

namespace kivo::hostkit {

std::string resultMeaning(int16_t result) {
    switch (result) {
        case kResultDone:
            return "done";
        case kResultUnsuitableHost:
            return "unsuitable host";
        case kResultOutOfMemory:
            return "out of memory";
        case kResultCancelled:
            return "cancelled";
        case kResultSelectorNotHandled:
            return "selector not handled";
        case kResultUnsupportedMode:
            return "unsupported image mode";
        default:
            break;
    }
    return result > 0 ? "error already reported by the filter" : "error";
}

}  // namespace kivo::hostkit
