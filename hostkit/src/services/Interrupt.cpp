#include "services/Interrupt.h"

#include <atomic>
#include <csignal>

#include "progress/ProgressWindow.h"

namespace kivo::hostkit {

namespace {

// Set by the signal handler, read by the readers of a batch on their threads too.
std::atomic<bool> interruptFlag{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler sets the flag");

void onInterrupt(int) { interruptFlag.store(true); }

}  // namespace

void installInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
}

bool interrupted() { return interruptFlag.load(); }
void setInterrupted(bool value) { interruptFlag.store(value); }

uint8_t hostAbortProc() { return interrupted() || progressWindowCancelled() ? 1 : 0; }

}  // namespace kivo::hostkit
