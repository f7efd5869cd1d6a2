#include "VazadarPlatform/Crash/ExitCapture.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "VazadarPlatform/Crash/ExitCaptureState.hpp"

namespace vazadar {

namespace {

constexpr size_t alternateStackSize = 65536;

void rememberStackBounds(ExitCaptureState& state) {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return;
    void* base = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attributes, &base, &size) == 0 && base && size > 0) {
        state.stackLow = reinterpret_cast<uintptr_t>(base);
        state.stackTop = state.stackLow + size;
    }
    pthread_attr_destroy(&attributes);
}

void installHandlers(ExitCaptureState& state) {
    rememberStackBounds(state);
    bool onAlternateStack = false;
    void* memory = mmap(nullptr, alternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory != MAP_FAILED) {
        stack_t stack{};
        stack.ss_sp = memory;
        stack.ss_size = alternateStackSize;
        stack.ss_flags = 0;
        onAlternateStack = sigaltstack(&stack, nullptr) == 0;
    }
    struct sigaction action {};
    action.sa_sigaction = exit_capture_on_signal;
    action.sa_flags = SA_SIGINFO | SA_NODEFER | (onAlternateStack ? SA_ONSTACK : 0);
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < exit_capture_fatal_signal_count; ++i) {
        if (sigaction(exit_capture_fatal_signals[i], &action, &state.previous[i]) != 0)
            std::memset(&state.previous[i], 0, sizeof(state.previous[i]));
    }
    state.installed = true;
}

void writeAll(int fd, const void* bytes, size_t count, off_t offset) {
    (void)pwrite(fd, bytes, count, offset);
}

}  // namespace

int exit_capture_install(const char* path) {
    if (!path) return -1;
    if (unlink(path) != 0 && errno != ENOENT) return -1;
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    (void)fchmod(fd, 0600);

    ExitCaptureState& state = exitCaptureState;
    std::memset(&state.record, 0, sizeof(state.record));
    state.record.magic = exit_capture_magic;
    state.record.version = exit_capture_version;
    state.record.debugger = exit_capture_debugger_attached() ? 1 : 0;
    const int previous = state.fd.exchange(fd);
    if (previous >= 0) close(previous);
    writeAll(fd, &state.record, sizeof(state.record), 0);
    writeAll(fd, exit_capture_tag, sizeof(exit_capture_tag), sizeof(state.record));

    if (!state.installed) installHandlers(state);
    return 0;
}

void exit_capture_mark_power_off() {
    ExitCaptureState& state = exitCaptureState;
    if (state.fd.load() < 0) return;
    __atomic_store_n(&state.record.power_off, 1, __ATOMIC_SEQ_CST);
    exit_capture_rewrite();
}

void exit_capture_set_signing(int status) {
    ExitCaptureState& state = exitCaptureState;
    if (state.fd.load() < 0) return;
    __atomic_store_n(&state.record.signing, static_cast<uint8_t>(status & 0xFF), __ATOMIC_SEQ_CST);
    exit_capture_rewrite();
}

void exit_capture_close() {
    const int previous = exitCaptureState.fd.exchange(-1);
    if (previous >= 0) close(previous);
}

int exit_capture_read(const char* path, exit_capture_record* record) {
    if (!path || !record) return -1;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    exit_capture_record read{};
    ssize_t n = 0;
    do {
        n = pread(fd, &read, sizeof(read), 0);
    } while (n < 0 && errno == EINTR);
    close(fd);
    if (n != static_cast<ssize_t>(sizeof(read)) || read.magic != exit_capture_magic ||
        read.version != exit_capture_version)
        return -1;
    read.frame_count = std::min(read.frame_count, exit_capture_max_frames);
    *record = read;
    return 0;
}

namespace {

struct ImageQuery {
    size_t wanted = 0;
    size_t seen = 0;
    bool found = false;
    uint64_t header = 0;
    uint64_t textSize = 0;
    uint8_t uuid[16] = {};
    // The loader's name is copied here while the loader still holds it.
    char* path = nullptr;
    size_t pathCapacity = 0;
};

void readBuildID(const dl_phdr_info* info, uint8_t uuid[16]) {
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_NOTE) continue;
        const size_t align = segment.p_align >= 8 ? 8 : 4;
        const auto* at = reinterpret_cast<const uint8_t*>(info->dlpi_addr + segment.p_vaddr);
        const auto* end = at + segment.p_memsz;
        auto aligned = [align](size_t n) { return (n + align - 1) & ~(align - 1); };
        while (at + sizeof(ElfW(Nhdr)) <= end) {
            ElfW(Nhdr) note;
            std::memcpy(&note, at, sizeof(note));
            const uint8_t* name = at + sizeof(note);
            const uint8_t* description = name + aligned(note.n_namesz);
            if (description > end || note.n_descsz > static_cast<size_t>(end - description)) break;
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
                std::memcpy(uuid, description, std::min<size_t>(16, note.n_descsz));
                return;
            }
            at = description + aligned(note.n_descsz);
        }
    }
}

int describeImage(dl_phdr_info* info, size_t, void* data) {
    auto& query = *static_cast<ImageQuery*>(data);
    if (query.seen++ != query.wanted) return 0;
    uint64_t low = UINT64_MAX, textEnd = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD) continue;
        low = std::min<uint64_t>(low, segment.p_vaddr);
        if (segment.p_flags & PF_X) textEnd = std::max<uint64_t>(textEnd, segment.p_vaddr + segment.p_memsz);
    }
    if (low == UINT64_MAX) return 1;
    query.found = true;
    query.header = info->dlpi_addr + low;
    query.textSize = textEnd > low ? textEnd - low : 0;
    readBuildID(info, query.uuid);
    if (query.path && query.pathCapacity > 0 && info->dlpi_name) {
        const size_t n = std::min(std::strlen(info->dlpi_name), query.pathCapacity - 1);
        std::memcpy(query.path, info->dlpi_name, n);
        query.path[n] = '\0';
    }
    return 1;
}

int countImage(dl_phdr_info*, size_t, void* data) {
    ++*static_cast<size_t*>(data);
    return 0;
}

}  // namespace

size_t exit_capture_image_count() {
    size_t count = 0;
    dl_iterate_phdr(countImage, &count);
    return count;
}

int exit_capture_image_info(size_t index, uint64_t* header_address, uint64_t* text_size, uint8_t uuid[16],
                            char* path, size_t path_capacity) {
    if (path && path_capacity > 0) path[0] = '\0';
    ImageQuery query;
    query.wanted = index;
    query.path = path;
    query.pathCapacity = path_capacity;
    dl_iterate_phdr(describeImage, &query);
    if (!query.found) return -1;
    if (header_address) *header_address = query.header;
    if (text_size) *text_size = query.textSize;
    if (uuid) std::memcpy(uuid, query.uuid, sizeof(query.uuid));
    if (index == 0 && path && path_capacity > 0) {
        const ssize_t n = readlink("/proc/self/exe", path, path_capacity - 1);
        path[n > 0 ? n : 0] = '\0';
    }
    return 0;
}

}  // namespace vazadar
