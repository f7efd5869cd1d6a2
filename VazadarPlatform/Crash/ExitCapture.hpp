#pragma once
// How the process ended, kept in one fixed-size record in static memory and mirrored at the
// start of a record file: a clean exit, a termination signal the application handles, the
// system's power-off notice, or a fatal signal. The fatal-signal handler records the signal
// and up to 32 code addresses of the faulting thread with async-signal-safe calls only.
// None of these functions allocates; the image queries are never used from the handler.
#include <cstddef>
#include <cstdint>

namespace vazadar {

// The record, 280 bytes in the machine's byte order, as stored at offset 0 of the file.
struct exit_capture_record {
    uint32_t magic;
    uint32_t reserved0;
    uint32_t version;
    // 0 running (no end recorded), 1 clean exit, 2 handled termination signal, 3 crash.
    uint8_t kind;
    uint8_t signal;
    uint8_t power_off;
    uint8_t debugger;
    // 0 not checked, 1 the running code carries the maker's signature, 2 it does not.
    uint8_t signing;
    uint8_t reserved1[3];
    uint32_t frame_count;
    uint64_t frames[32];
};
static_assert(sizeof(exit_capture_record) == 280);

inline constexpr uint32_t exit_capture_magic = 0x3152584F;  // "OXR1"
inline constexpr uint32_t exit_capture_version = 1;
inline constexpr uint32_t exit_capture_max_frames = 32;
inline constexpr uint8_t exit_capture_kind_running = 0;
inline constexpr uint8_t exit_capture_kind_clean = 1;
inline constexpr uint8_t exit_capture_kind_signal = 2;
inline constexpr uint8_t exit_capture_kind_crash = 3;
// The record file: the record, then this tag and a zero byte.
inline constexpr char exit_capture_tag[] = "VazadarCrashHandlerV1";
inline constexpr size_t exit_capture_file_size = sizeof(exit_capture_record) + sizeof(exit_capture_tag);

// Removes whatever is at `path` (a link is removed, never followed), creates the file anew
// (0600), resets the record and writes it with the tag. The first success also sets up a
// 64 KiB alternate signal stack for the calling thread and the fatal-signal handlers, which
// stay installed for the life of the process. 0, or -1 when the file could not be made (the
// previous file and record are then left as they were).
int exit_capture_install(const char* path);
// Kind 1, unless a crash was recorded. Nothing while no file is open.
void exit_capture_mark_clean();
// Kind 2 with the signal (low 8 bits), and the debugger flag when one is attached now,
// unless a crash was recorded. Nothing while no file is open. Safe in a signal handler.
void exit_capture_mark_signal(int signal);
// Sets the power-off flag and keeps the kind. Nothing while no file is open.
void exit_capture_mark_power_off();
// 0, 1 or 2 (low 8 bits). Nothing while no file is open.
void exit_capture_set_signing(int status);
// Stops writing: later marks and the handler write nothing.
void exit_capture_close();
// 0 when `path` holds a valid record (copied into `record`, frame_count at most 32), else -1.
int exit_capture_read(const char* path, exit_capture_record* record);

// Images loaded in the process, the executable first.
size_t exit_capture_image_count();
// Image `index`: the lowest address of its loaded segments, the span of its executable
// segments from there, the first 16 bytes of its build id (zeros without one) and its path
// (the executable's real path for index 0; empty when the loader names none), truncated to
// `path_capacity` - 1 bytes. 0, or -1 when there is no such image.
int exit_capture_image_info(size_t index, uint64_t* header_address, uint64_t* text_size, uint8_t uuid[16],
                            char* path, size_t path_capacity);

// Whether a tracer is attached to the process now.
bool exit_capture_debugger_attached();

}  // namespace vazadar
