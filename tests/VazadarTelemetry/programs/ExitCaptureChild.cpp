// Runs steps of exit recording in a folder, then ends the way the last step says, so a test can
// read what the run left: vazadar-exit-capture-child <folder> <step>...
//   traced      let the parent trace this process (it forwards every signal)
//   chain       a SIGSEGV handler of another crash reporter, installed before begin: it marks a
//               termination signal and a clean exit, then raises SIGBUS (exits with 9 when
//               the fault it sees was not the kernel's)
//   begin       arm recording, with a signing check that answers "signed"
//   settle      wait for the recorder's background completion
//   poweroff, term, clean   the marks
//   segv, abort, ill, trap  crash
//   thread-segv a second thread crashes while this one keeps marking a clean exit
//   kill        SIGKILL to itself
//   exit        quick_exit(0)
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "VazadarTelemetry/ExitCapture/ExitRecorder.hpp"
#include "tests/VazadarTelemetry/ExitRecorderTestAccess.hpp"
#include "tests/VazadarTelemetry/TelemetryFixtures.hpp"

using namespace vazadar;

namespace {

// Read through a volatile, so the compiler cannot see where it points.
volatile int* volatile badPointer = reinterpret_cast<int*>(uintptr_t{16});

// A call makes its caller keep a frame of its own, which the handler's walk starts from.
[[gnu::noinline]] void keepFrame() { asm volatile(""); }

[[gnu::noinline]] void writeThroughBadPointer() {
    keepFrame();
    *badPointer = 1;
}

[[gnu::noinline]] void executeIllegalInstruction() {
    keepFrame();
    __builtin_trap();
}

[[gnu::noinline]] void hitBreakpoint() {
    keepFrame();
#if defined(__x86_64__)
    asm volatile("int3");
#elif defined(__aarch64__)
    asm volatile("brk #0");
#endif
}

// Sees the genuine fault (raised by the kernel for the instruction), or ends with status 9.
void otherReporter(int, siginfo_t* info, void*) {
    if (!info || info->si_code <= 0) _exit(9);
    ExitRecorder::markTerminationSignal(SIGTERM);
    ExitRecorder::markCleanExit();
    raise(SIGBUS);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <folder> <step>...\n", argv[0]);
        return 2;
    }
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const std::filesystem::path folder = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string step = argv[i];
        if (step == "traced") {
            if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) return 3;
        } else if (step == "chain") {
            struct sigaction action {};
            action.sa_sigaction = otherReporter;
            action.sa_flags = SA_SIGINFO;
            sigemptyset(&action.sa_mask);
            sigaction(SIGSEGV, &action, nullptr);
        } else if (step == "begin") {
            ExitRecorder::begin(folder, testing::telemetryEnvironment(), "standard", [] { return std::optional<bool>(true); });
        } else if (step == "settle") {
            ExitRecorderTestAccess::settle();
        } else if (step == "poweroff") {
            ExitRecorder::markPowerOff();
        } else if (step == "term") {
            ExitRecorder::markTerminationSignal(SIGTERM);
        } else if (step == "clean") {
            ExitRecorder::markCleanExit();
        } else if (step == "segv") {
            writeThroughBadPointer();
        } else if (step == "abort") {
            std::abort();
        } else if (step == "ill") {
            executeIllegalInstruction();
        } else if (step == "trap") {
            hitBreakpoint();
        } else if (step == "thread-segv") {
            std::atomic<bool> marking{false};
            std::thread crasher([&] {
                while (!marking.load()) {
                }
                writeThroughBadPointer();
                keepFrame();  // no tail call: the walk finds this function as the caller
            });
            for (;;) {
                ExitRecorder::markCleanExit();
                marking.store(true);
            }
        } else if (step == "kill") {
            raise(SIGKILL);
        } else if (step == "exit") {
            std::quick_exit(0);
        } else {
            std::fprintf(stderr, "unknown step %s\n", step.c_str());
            return 2;
        }
    }
    return 0;
}
