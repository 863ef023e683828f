/*
 * Turns a run's done and total into a percentage and sends it to one place: the receiver if one is
 * set, else the window, else a text bar on standard error. The calls share one static state.
 * beginProgress decides whether reports count at all, so a window or receiver chosen after it may
 * get nothing, and endProgress has reports ignored until the next begin.
 */
#include "progress/Progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "progress/ProgressWindow.h"

namespace kivo::hostkit {

namespace {

constexpr int kBarWidth = 30;

struct ProgressState {
    bool inWindow = false;
    bool enabled = false;
    bool shown = false;
    int lastPercent = -1;
    std::string label;
    std::function<void(int)> receiver;
};

ProgressState& state() {
    static ProgressState progress;
    return progress;
}

}  // namespace

void beginProgress(const std::string& label) {
    ProgressState& progress = state();
    progress.enabled = progress.receiver || progress.inWindow || isatty(STDERR_FILENO) == 1;
    if (progress.inWindow) openProgressWindow(label);
    progress.shown = false;
    progress.lastPercent = -1;
    progress.label = label;
}

void reportProgress(int32_t done, int32_t total) {
    ProgressState& progress = state();
    if (!progress.enabled || total <= 0) return;
    // Multiplied in 64 bits, since done * 100 leaves 32 bits once done passes 21,474,836.
    int percent = static_cast<int>(std::clamp<int64_t>(int64_t{done} * 100 / total, 0, 100));
    if (percent == progress.lastPercent && progress.shown) return;
    progress.lastPercent = percent;
    if (progress.receiver) return progress.receiver(percent);
    if (progress.inWindow) return showProgressWindow(percent);
    progress.shown = true;
    // Rounded down: 50 % fills 15 of the 30 cells, 99 % fills 29.
    int filled = percent * kBarWidth / 100;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(kBarWidth - filled), '.');
    std::fprintf(stderr, "\r%s [%s] %3d%%", progress.label.c_str(), bar.c_str(), percent);
    std::fflush(stderr);
}

void clearProgress() {
    ProgressState& progress = state();
    if (!progress.shown) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    // With shown false, reportProgress draws again even when the percentage has not moved.
    progress.shown = false;
}

void useProgressWindow(bool inWindow) { state().inWindow = inWindow; }

void reportProgressTo(std::function<void(int percent)> receiver) { state().receiver = std::move(receiver); }

void endProgress() {
    if (state().inWindow) closeProgressWindow();
    clearProgress();
    state().enabled = false;
}

}  // namespace kivo::hostkit
