#pragma once
// The exit capture's process-wide state, shared by the fatal-signal handler and the functions
// that prepare it. Internal to the exit capture.
#include <atomic>
#include <csignal>
#include <cstdint>
#include <iterator>

#include "VazadarPlatform/Crash/ExitCapture.hpp"

namespace vazadar {

// SIGSEGV, SIGBUS, SIGILL, SIGTRAP, SIGABRT, SIGFPE, SIGSYS: one saved action each.
inline constexpr int exit_capture_fatal_signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGTRAP, SIGABRT, SIGFPE, SIGSYS};
inline constexpr size_t exit_capture_fatal_signal_count = std::size(exit_capture_fatal_signals);

struct ExitCaptureState {
    alignas(8) exit_capture_record record;
    std::atomic<int> fd{-1};
    // Set by the first entry into the handler; never reset.
    std::atomic<int> fired{0};
    bool installed = false;
    // All zero (the default action) where installing the handler failed.
    struct sigaction previous[exit_capture_fatal_signal_count];
    // The installing thread's stack, [low, top); zero when unknown.
    uintptr_t stackLow = 0;
    uintptr_t stackTop = 0;
};

extern ExitCaptureState exitCaptureState;

// The fatal-signal handler.
void exit_capture_on_signal(int signal, siginfo_t* info, void* context);
// One positioned write of the whole record at offset 0; the result is not checked.
void exit_capture_rewrite();

}  // namespace vazadar
