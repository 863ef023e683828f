#include "services/Interrupt.h"

#include <csignal>

namespace kivo::hostkit {

namespace {

volatile std::sig_atomic_t interruptFlag = 0;

void onInterrupt(int) { interruptFlag = 1; }

}  // namespace

void installInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
}

bool interrupted() { return interruptFlag != 0; }
void setInterrupted(bool value) { interruptFlag = value ? 1 : 0; }

uint8_t hostAbortProc() { return interrupted() ? 1 : 0; }

}  // namespace kivo::hostkit
