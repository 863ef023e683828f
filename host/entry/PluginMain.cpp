// The filter's entry point: one call per stage of a run. The run's state
// lives in two host handles: the CallContext, whose reference the host keeps
// in its data word, and the FilterGlobals in the record's parameters handle.
#include "state/FilterLibrary.h"
#include "entry/StageHandlers.h"
#include "entry/HostCheck.h"
#include "entry/HostHandles.h"
#include "ui/Dialogs.h"

namespace kivo::filter {

namespace {

// An exception stopped here: lack of memory, or a failure inside the filter.
int16_t failureResult() {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return kResultOutOfMemory;
    } catch (...) {
        return kResultInternalFailure;
    }
}

void dispatch(int16_t selector, CallContext& context) {
    switch (selector) {
    case kSelectorParameters: DoParameters(context); break;
    case kSelectorPrepare: DoPrepare(context); break;
    case kSelectorStart: DoStart(context); break;
    case kSelectorContinue: DoContinue(context); break;
    case kSelectorFinish: DoFinish(context); break;
    default: *context.result = kResultSelectorNotHandled; break;
    }
}

// The first call of a run: creates both handles, or answers why not.
int16_t createRunState(FilterRecord& record, intptr_t* data) {
    Handle contextHandle = newHandle(record, sizeof(CallContext));
    if (!contextHandle) return kResultOutOfMemory;
    Handle globalsHandle = newHandle(record, sizeof(FilterGlobals));
    if (!globalsHandle) {
        disposeHandle(record, contextHandle);
        return kResultOutOfMemory;
    }
    record.parameters = globalsHandle;
    auto* globals = static_cast<FilterGlobals*>(lockHandle(record, globalsHandle));
    initialiseGlobals(*globals);
    unlockHandle(record, globalsHandle);
    *data = reinterpret_cast<intptr_t>(contextHandle);
    return 0;
}

void runSelector(int16_t selector, FilterRecord& record, intptr_t* data, int16_t* result) {
    *result = 0;
    if (isUnsuitableHost(record)) {
        *result = kResultUnsuitableHost;
        return;
    }
    if (*data == 0) {
        *result = createRunState(record, data);
        if (*result != 0) return;
    }
    Handle contextHandle = reinterpret_cast<Handle>(*data);
    auto* context = static_cast<CallContext*>(lockHandle(record, contextHandle));
    auto* globals = static_cast<FilterGlobals*>(lockHandle(record, record.parameters));
    if (!context || !globals) {
        if (globals) unlockHandle(record, record.parameters);
        if (context) unlockHandle(record, contextHandle);
        *result = kResultOutOfMemory;
        return;
    }
    *context = CallContext{result, &record, globals};
    try {
        dispatch(selector, *context);
    } catch (...) {
        // Whatever went wrong, nothing of the run stays loaded and the host
        // gets an answer; the data file keeps the last applied run.
        *result = failureResult();
        discardRun(*globals);
    }

    unlockHandle(record, record.parameters);
    if (selector == kSelectorFinish) {
        disposeHandle(record, record.parameters);
        record.parameters = nullptr;
        disposeHandle(record, contextHandle);
        *data = 0;
    } else {
        unlockHandle(record, contextHandle);
    }
}

}  // namespace

}  // namespace kivo::filter

extern "C" __attribute__((visibility("default"))) void PluginMain(int16_t selector, void* record, intptr_t* data,
                                                                  int16_t* result) {
    using namespace kivo::filter;
    if (selector == kSelectorAbout) {
        auto* about = static_cast<AboutRecord*>(record);
        if (about && about->platformData) hostWindow() = about->platformData->hostWindow;
        try {
            runAboutBox();
        } catch (...) {
            // the about request has no result to tell it by
        }
        return;
    }
    auto* filterRecord = static_cast<FilterRecord*>(record);
    if (!filterRecord || !data || !result) return;
    if (filterRecord->platformData) hostWindow() = filterRecord->platformData->hostWindow;
    try {
        runSelector(selector, *filterRecord, data, result);
    } catch (...) {
        *result = failureResult();  // before any state of the run was reached
    }
}
