// Filter runs as an image editor makes them, and the state the editor keeps
// for the filter between runs in one process: the data word and the
// parameters handle.
//
// A run: parameters (only when the dialog is to be shown), prepare, start.
// When start answers 0 the output buffer is written back into the document
// over its rectangle; then, while the filter still requests an area, the host
// delivers it and calls continue, writing the output back after each; then
// finish. A failed parameters, prepare or start ends the run without finish;
// once start has succeeded finish always comes, so that the filter can
// release what it keeps for it.
//
// advanceState within a selector delivers the requested areas without writing
// anything back: a filter may ask for an output buffer as its preview canvas
// while its dialog is open. Only a selector's successful return commits.
#pragma once

#include <cstdint>
#include <string>

#include "document/Document.h"
#include "kivo/pluginapi/PluginApi.h"
#include "services/HostMemory.h"

namespace kivo::hostkit {

struct RunRequest {
    Rect16 filterRect{};
    bool showDialog = false;
    std::string label;  // names the run on the progress bar
};

struct RunOutcome {
    int16_t result = 0;   // the first non-zero answer, or 0
    std::string stage;    // the selector (or host step) that gave it
    BufferCount buffers;  // the run's use of the buffer services
    bool succeeded() const { return result == 0; }
};

class FilterSession {
public:
    FilterSession(PluginMainProc entry, intptr_t hostWindow);
    // Disposes of the handles the filter left with the host.
    ~FilterSession();
    FilterSession(const FilterSession&) = delete;
    FilterSession& operator=(const FilterSession&) = delete;

    // Runs the filter over document, which receives the result.
    RunOutcome run(Document& document, const RunRequest& request);

    intptr_t dataWord() const { return data_; }
    Handle parameters() const { return parameters_; }

private:
    PluginMainProc entry_;
    PlatformData platform_{};
    intptr_t data_ = 0;
    Handle parameters_ = nullptr;
};

// The whole image as a filter rectangle.
Rect16 wholeImage(const Document& document);

// A host window identifier for the editor whose process is process: from
// that id and the time now, so that it differs between two runs of the
// editor even when the system gives the second the first one's id.
intptr_t newHostWindowId(intptr_t process);

}  // namespace kivo::hostkit
