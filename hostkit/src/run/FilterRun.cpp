#include "run/FilterRun.h"

#include <ctime>
#include <new>
#include <utility>

#include "progress/Progress.h"
#include "run/Delivery.h"
#include "services/Display.h"
#include "services/Interrupt.h"

namespace kivo::hostkit {

namespace {

// The run in progress: the services of the filter record have no context
// argument, so they reach it here. One run at a time, on one thread.
struct ActiveRun {
    explicit ActiveRun(Document& target) : document(&target) {}

    Document* document;
    FilterRecord record{};
    Delivery input;
    Delivery output;
    // A call has returned with the output, which is owed to the image: it is
    // written back before the image is read again, or when the calls end.
    bool outputOwed = false;

    int16_t deliverRequests();
    void settleOutput() {
        if (std::exchange(outputOwed, false)) commit(output, *document);
    }
    // Whether the output, as written back, is already what the request asks for.
    bool outputAsRequested() const;
};

ActiveRun* activeRun = nullptr;

class ActiveRunScope {
public:
    explicit ActiveRunScope(ActiveRun& run) { activeRun = &run; }
    ~ActiveRunScope() { activeRun = nullptr; }
    ActiveRunScope(const ActiveRunScope&) = delete;
    ActiveRunScope& operator=(const ActiveRunScope&) = delete;
};

int16_t ActiveRun::deliverRequests() {
    FilterRecord& r = record;
    int16_t result = 0;
    // Only full resolution is delivered.
    if ((!isEmptyRect(r.inRect) && r.inputRate != KIVO_FIXED_ONE) ||
        (!isEmptyRect(r.maskRect) && r.maskRate != KIVO_FIXED_ONE))
        result = kHostParameterError;
    const DeliveryRequest in{r.inRect, r.inLoPlane, r.inHiPlane, r.inputPadding};
    const DeliveryRequest out{r.outRect, r.outLoPlane, r.outHiPlane, r.outputPadding};
    try {
        if (result != 0) {
            settleOutput();
        } else if (std::exchange(outputOwed, false)) {
            // The input of the area just written back is delivered in the same pass.
            result = commitAndDeliver(output, *document, in, input);
            if (result == 0 && !outputAsRequested())
                result = deliver(*document, out.rect, out.loPlane, out.hiPlane, out.padding, output);
        } else {
            result = deliverBoth(*document, in, input, out, output);
        }
    } catch (const std::bad_alloc&) {
        result = kResultOutOfMemory;
    }
    if (result != 0) {
        input = Delivery{};
        output = Delivery{};
    }
    r.inData = input.data();
    r.inRowBytes = input.rowBytes;
    r.outData = output.data();
    r.outRowBytes = output.rowBytes;
    // The document has no selection: a mask request gets no mask.
    r.maskData = nullptr;
    r.maskRowBytes = 0;
    return result;
}

bool ActiveRun::outputAsRequested() const {
    const Rect16& rect = record.outRect;
    const bool inside = insideImage(rect, *document);
    return inside && !output.empty() && rect.top == output.rect.top &&
           rect.left == output.rect.left && rect.bottom == output.rect.bottom && rect.right == output.rect.right &&
           record.outLoPlane == output.loPlane && record.outHiPlane == output.hiPlane;
}

bool requestsPending(const FilterRecord& record) {
    return !isEmptyRect(record.inRect) || !isEmptyRect(record.outRect) || !isEmptyRect(record.maskRect);
}

int16_t hostAdvanceState() { return activeRun ? activeRun->deliverRequests() : kHostParameterError; }

void hostProgress(int32_t done, int32_t total) { reportProgress(done, total); }

void fillRecord(FilterRecord& r, const Document& document, const RunRequest& request, Handle parameters,
                PlatformData* platform) {
    r.hostSig = KIVO_HOST_SIGNATURE_8BIM;
    r.abortProc = hostAbortProc;
    r.progressProc = hostProgress;
    r.parameters = parameters;
    r.imageSize = {static_cast<int16_t>(document.height), static_cast<int16_t>(document.width)};
    r.planes = static_cast<int16_t>(document.planes);
    r.filterRect = request.filterRect;
    r.imageMode = document.imageMode;
    r.maxSpace64 = availableSpace64();  // one reading for both figures
    r.maxSpace = clampedSpace(r.maxSpace64);
    r.bufferSpace = 0;
    r.inputRate = KIVO_FIXED_ONE;
    r.maskRate = KIVO_FIXED_ONE;
    if (document.hasTransparency) {
        r.inLayerPlanes = r.outLayerPlanes = static_cast<int16_t>(document.colourPlanes());
        r.inTransparencyMask = r.outTransparencyMask = 1;
    }
    r.advanceState = hostAdvanceState;
    r.displayPixels = hostDisplayPixels;
    r.platformData = platform;
    r.bufferProcs = hostBufferProcs();
    r.handleProcs = hostHandleProcs();
}

}  // namespace

Rect16 wholeImage(const Document& document) {
    return {0, 0, static_cast<int16_t>(document.height), static_cast<int16_t>(document.width)};
}

intptr_t newHostWindowId(intptr_t process) {
    auto seconds = static_cast<intptr_t>(std::time(nullptr));
    return (seconds << 22) | (process & 0x3FFFFF);
}

FilterSession::FilterSession(PluginMainProc entry, intptr_t hostWindow) : entry_(entry) {
    platform_.hostWindow = hostWindow;
}

FilterSession::~FilterSession() { disposeAllHandles(); }

RunOutcome FilterSession::run(Document& document, const RunRequest& request) {
    ActiveRun active(document);
    ActiveRunScope scope(active);
    FilterRecord& record = active.record;
    // A handle the filter disposed of is never handed back.
    if (!isLiveHandle(parameters_)) parameters_ = nullptr;
    fillRecord(record, document, request, parameters_, &platform_);

    RunOutcome outcome;
    auto call = [&](int16_t selector, const char* stage) {
        int16_t result = 0;
        entry_(selector, &record, &data_, &result);
        parameters_ = record.parameters;
        if (result != 0 && outcome.result == 0) {
            outcome.result = result;
            outcome.stage = stage;
        }
        return result == 0;
    };
    auto failHost = [&](int16_t result, const char* stage) {
        outcome.result = result;
        outcome.stage = stage;
    };

    beginBufferCount();
    beginProgress(request.label);
    bool started = (!request.showDialog || call(kSelectorParameters, "parameters")) &&
                   call(kSelectorPrepare, "prepare") && call(kSelectorStart, "start");
    if (started) {
        active.outputOwed = true;
        while (outcome.succeeded() && requestsPending(record)) {
            if (interrupted()) {
                failHost(kResultCancelled, "interrupted before continue");
                break;
            }
            if (int16_t delivered = active.deliverRequests(); delivered != 0) {
                failHost(delivered, "delivery of the requested area");
                break;
            }
            // The output of a failed continue is not written back.
            if (!call(kSelectorContinue, "continue")) break;
            active.outputOwed = true;
        }
        active.settleOutput();
        call(kSelectorFinish, "finish");
    }
    endProgress();
    outcome.buffers = bufferCount();
    freeLeakedBuffers();
    return outcome;
}

}  // namespace kivo::hostkit
