// The fatal-signal handler, the two marks that may run in a signal handler, and what they
// call. Only async-signal-safe calls belong here: no allocation, stdio, locks, loader or
// language runtime. A test checks this file's undefined symbols against a short list.
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

#include "VazadarPlatform/Crash/ExitCaptureState.hpp"

namespace vazadar {

ExitCaptureState exitCaptureState;

namespace {

#if defined(__x86_64__)
// User addresses of x86_64 Linux lie below 2^47.
constexpr uint64_t addressMask = 0x7FFFFFFFFFFFull;
#elif defined(__aarch64__)
// arm64 Linux user addresses reach 2^48; the top byte may carry tags.
constexpr uint64_t addressMask = 0xFFFFFFFFFFFFull;
#else
#error "exit capture: unsupported processor"
#endif

// How far above the stack pointer the walk may go on a thread whose bounds are unknown.
constexpr uintptr_t unknownStackSpan = 8u << 20;

// Reads two words at `address` of our own memory; a bad address answers EFAULT instead of
// faulting inside the handler.
bool readFrame(pid_t self, uintptr_t address, uint64_t words[2]) {
    iovec local{words, 2 * sizeof(uint64_t)};
    iovec remote{reinterpret_cast<void*>(address), 2 * sizeof(uint64_t)};
    return process_vm_readv(self, &local, 1, &remote, 1, 0) == static_cast<ssize_t>(2 * sizeof(uint64_t));
}

void append(exit_capture_record& record, uint64_t address) {
    if (record.frame_count < exit_capture_max_frames) record.frames[record.frame_count++] = address;
}

struct ThreadState {
    uint64_t pc = 0;
    uint64_t link = 0;  // none on x86_64
    uint64_t fp = 0;
    uint64_t sp = 0;
};

ThreadState threadState(const ucontext_t* context) {
    ThreadState state;
#if defined(__x86_64__)
    state.pc = static_cast<uint64_t>(context->uc_mcontext.gregs[REG_RIP]);
    state.fp = static_cast<uint64_t>(context->uc_mcontext.gregs[REG_RBP]);
    state.sp = static_cast<uint64_t>(context->uc_mcontext.gregs[REG_RSP]);
#else
    state.pc = context->uc_mcontext.pc;
    state.link = context->uc_mcontext.regs[30];
    state.fp = context->uc_mcontext.regs[29];
    state.sp = context->uc_mcontext.sp;
#endif
    return state;
}

void recordFrames(exit_capture_record& record, const ucontext_t* context) {
    const ThreadState thread = threadState(context);
    if (const uint64_t pc = thread.pc & addressMask) append(record, pc);
    const uint64_t link = thread.link & addressMask;
    const bool linkRecorded = thread.link != 0 && link != 0;
    if (linkRecorded) append(record, link);

    // The walk stays inside the thread's stack: the installing thread's known bounds, else a
    // span above the stack pointer.
    uintptr_t low = 0, high = 0;
    const ExitCaptureState& state = exitCaptureState;
    const uintptr_t sp = static_cast<uintptr_t>(thread.sp);
    if (state.stackTop > 16 && sp >= state.stackLow && sp < state.stackTop) {
        low = state.stackLow;
        high = state.stackTop - 16;
    } else {
        low = sp;
        high = sp > UINTPTR_MAX - unknownStackSpan ? UINTPTR_MAX - 16 : sp + unknownStackSpan - 16;
    }

    const pid_t self = getpid();
    uintptr_t fp = static_cast<uintptr_t>(thread.fp);
    for (uint32_t step = 0; step < exit_capture_max_frames && record.frame_count < exit_capture_max_frames; ++step) {
        if (fp < low || fp > high || fp % 8 != 0) break;
        uint64_t words[2];
        if (!readFrame(self, fp, words)) break;
        const uint64_t returnAddress = words[1] & addressMask;
        if (returnAddress == 0) break;
        if (!(step == 0 && linkRecorded && returnAddress == link)) append(record, returnAddress);
        const uintptr_t next = static_cast<uintptr_t>(words[0]);
        if (next <= fp) break;
        fp = next;
    }
}

using aliased_u16 = uint16_t __attribute__((may_alias));

// Kind and signal are stored together, so a mark never mixes with a crash.
aliased_u16* ending(exit_capture_record& record) { return reinterpret_cast<aliased_u16*>(&record.kind); }

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
static_assert(offsetof(exit_capture_record, signal) == offsetof(exit_capture_record, kind) + 1);

bool returnsToFault(int signal, const siginfo_t* info) {
    if (signal == SIGABRT || signal == SIGSYS) return false;
#if defined(__x86_64__)
    // A breakpoint trap leaves the instruction pointer past the instruction: returning would
    // run on as if nothing happened.
    if (signal == SIGTRAP) return false;
#endif
    // Raised by the kernel for the faulting instruction: returning executes it again under the
    // restored action. Anything sent (kill, tgkill, sigqueue, raise) is raised again instead.
    return info && info->si_code > 0;
}

}  // namespace

void exit_capture_rewrite() {
    const int fd = exitCaptureState.fd.load();
    if (fd < 0) return;
    (void)pwrite(fd, &exitCaptureState.record, sizeof(exit_capture_record), 0);
}

bool exit_capture_debugger_attached() {
    const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[4096];
    size_t length = 0;
    while (length < sizeof(text)) {
        const ssize_t n = read(fd, text + length, sizeof(text) - length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        length += static_cast<size_t>(n);
    }
    close(fd);
    static constexpr char key[] = "\nTracerPid:";
    constexpr size_t keyLength = sizeof(key) - 1;
    for (size_t i = 0; i + keyLength <= length; ++i) {
        size_t k = 0;
        while (k < keyLength && text[i + k] == key[k]) ++k;
        if (k < keyLength) continue;
        size_t j = i + keyLength;
        while (j < length && (text[j] == ' ' || text[j] == '\t')) ++j;
        for (; j < length && text[j] >= '0' && text[j] <= '9'; ++j)
            if (text[j] != '0') return true;
        return false;
    }
    return false;
}

void exit_capture_mark_signal(int signal) {
    ExitCaptureState& state = exitCaptureState;
    if (state.fd.load() < 0) return;
    aliased_u16* kindAndSignal = ending(state.record);
    uint16_t current = __atomic_load_n(kindAndSignal, __ATOMIC_SEQ_CST);
    const uint16_t wanted = static_cast<uint16_t>(exit_capture_kind_signal | ((signal & 0xFF) << 8));
    do {
        if ((current & 0xFF) == exit_capture_kind_crash) return;
    } while (!__atomic_compare_exchange_n(kindAndSignal, &current, wanted, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST));
    if (exit_capture_debugger_attached()) __atomic_store_n(&state.record.debugger, 1, __ATOMIC_SEQ_CST);
    exit_capture_rewrite();
}

void exit_capture_mark_clean() {
    ExitCaptureState& state = exitCaptureState;
    if (state.fd.load() < 0) return;
    aliased_u16* kindAndSignal = ending(state.record);
    uint16_t current = __atomic_load_n(kindAndSignal, __ATOMIC_SEQ_CST);
    uint16_t wanted = 0;
    do {
        if ((current & 0xFF) == exit_capture_kind_crash) return;
        wanted = static_cast<uint16_t>((current & 0xFF00) | exit_capture_kind_clean);
    } while (!__atomic_compare_exchange_n(kindAndSignal, &current, wanted, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST));
    exit_capture_rewrite();
}

void exit_capture_on_signal(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    ExitCaptureState& state = exitCaptureState;

    // From here on a repeat of the signal goes to the previous action.
    bool known = false;
    for (size_t i = 0; i < exit_capture_fatal_signal_count; ++i) {
        if (exit_capture_fatal_signals[i] != signal) continue;
        sigaction(signal, &state.previous[i], nullptr);
        known = true;
        break;
    }
    if (!known) {
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigaction(signal, &fallback, nullptr);
    }

    if (state.fired.exchange(1) == 0 && state.fd.load() >= 0) {
        exit_capture_record& record = state.record;
        __atomic_store_n(ending(record), static_cast<uint16_t>(exit_capture_kind_crash | ((signal & 0xFF) << 8)),
                         __ATOMIC_SEQ_CST);
        if (exit_capture_debugger_attached()) __atomic_store_n(&record.debugger, 1, __ATOMIC_SEQ_CST);
        record.frame_count = 0;
        for (uint64_t& frame : record.frames) frame = 0;
        if (context) recordFrames(record, static_cast<const ucontext_t*>(context));
        exit_capture_rewrite();
    }

    if (!context || !returnsToFault(signal, info)) raise(signal);
    errno = savedErrno;
}

}  // namespace vazadar
