// One-shot timers on the current clock.
#include "kivo/ui/Timer.h"

#include <algorithm>

#include "Core.h"
#include "kivo/ui/Messages.h"

namespace kivo::ui {

namespace {

// Keeps one-shot timers in a single core list, identified by window and id, and sends
// kMessageTimer when they fall due. Time comes from an installed clock or from a manual counter;
// fireDueTimers serves the current time, while advanceClock moves the counter. Both deliver
// through fire, and a view is told when the list changes.
void timersChanged() {
    if (WindowView* view = core().view) view->timersChanged();
}

// The earliest timer due by time, in due order then in the order set.
std::vector<Timer>::iterator earliestDueBy(int64_t time) {
    auto& timers = core().timers;
    auto earliest = std::min_element(timers.begin(), timers.end(), [](const Timer& a, const Timer& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    return earliest != timers.end() && earliest->due <= time ? earliest : timers.end();
}

// Takes the timer out and sends its message.
void fire(std::vector<Timer>::iterator timer) {
    // Copied and erased before sending, because the handler may set or kill timers, which would
    // invalidate the iterator.
    Timer fired = *timer;
    core().timers.erase(timer);
    timersChanged();
    sendMessage(fired.window, kMessageTimer, fired.id, 0);
    flushPaints();
}

}  // namespace

void setTimer(WindowHandle handle, uintptr_t id, uint32_t milliseconds) {
    Window* window = live(handle);
    if (!window) return;
    CoreState& state = core();
    // Setting a pending timer again restarts it instead of adding a second one.
    std::erase_if(state.timers, [&](const Timer& timer) { return timer.window == window && timer.id == id; });
    state.timers.push_back({window, id, clockNow() + milliseconds, state.timerOrder++});
    timersChanged();
}

void killTimer(WindowHandle handle, uintptr_t id) {
    auto& timers = core().timers;
    size_t before = timers.size();
    std::erase_if(timers, [&](const Timer& timer) { return timer.window == handle && timer.id == id; });
    if (timers.size() != before) timersChanged();
}

int64_t clockNow() {
    CoreState& state = core();
    return state.clock ? state.clock() : state.manualNow;
}

void setClock(Clock clock) { core().clock = std::move(clock); }

int64_t nextTimerDue() {
    auto& timers = core().timers;
    auto earliest = std::min_element(timers.begin(), timers.end(),
                                     [](const Timer& a, const Timer& b) { return a.due < b.due; });
    return earliest == timers.end() ? -1 : earliest->due;
}

void fireDueTimers() {
    int64_t now = clockNow();
    // Searches afresh after each message, since handlers can change the list.
    for (auto timer = earliestDueBy(now); timer != core().timers.end(); timer = earliestDueBy(now)) fire(timer);
}

void automation::advanceClock(int64_t milliseconds) {
    CoreState& state = core();
    int64_t target = state.manualNow + std::max<int64_t>(0, milliseconds);
    for (auto timer = earliestDueBy(target); timer != state.timers.end(); timer = earliestDueBy(target)) {
        // Steps the counter to each due time, so a timer set by a handler counts from there: one
        // fired at 300 and set again for 50 is due at 350.
        state.manualNow = std::max(state.manualNow, timer->due);
        fire(timer);
    }
    state.manualNow = target;
}

std::vector<automation::TimerInfo> automation::pendingTimers() {
    std::vector<TimerInfo> timers;
    for (const Timer& timer : core().timers) timers.push_back({timer.window, timer.id, timer.due});
    std::sort(timers.begin(), timers.end(), [](const TimerInfo& a, const TimerInfo& b) { return a.due < b.due; });
    return timers;
}

}  // namespace kivo::ui
