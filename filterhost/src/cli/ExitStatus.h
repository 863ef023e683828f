// The exit statuses of filterhost.
#pragma once

namespace kivo::filterhost {

enum ExitStatus : int {
    kExitSuccess = 0,
    kExitInternalError = 1,  // an unexpected failure of the host itself
    kExitBadArguments = 2,   // usage, options, a mode or rectangle that does not fit the image
    kExitInputError = 3,     // an input missing, unreadable, corrupt, unsupported or too large
    kExitPluginError = 4,    // the plug-in (or the folder to list) missing, not loadable, not a filter
    kExitOutputError = 5,    // an output that cannot be written (nothing is left at its path)
    kExitFilterError = 6,    // the filter answered a result other than 0 (or was interrupted)
    kExitBufferLeak = 7,     // every run succeeded, but one left buffers allocated
    kExitCancelled = 8,      // the user cancelled the filter's dialog (Cancel, Esc, the close box)
    kExitStepFailed = 9,     // a step of the script, or of loading the Stack into the dialog, failed
};

// The status of a batch: the worst of its pairs, where any failure is worse
// than a run that only left buffers allocated.
constexpr int worseStatus(int a, int b) {
    auto rank = [](int status) { return status == kExitSuccess ? 0 : status == kExitBufferLeak ? 1 : 2 + status; };
    return rank(a) >= rank(b) ? a : b;
}

}  // namespace kivo::filterhost
