#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/Files/OwnerOnlyFile.hpp"

namespace vazadar {

class SerialQueue;

// Optional record of every report crossing the keypad's HID interface, written as text
// lines to a ring of four files by a background queue. Exists only when
// VAZADAR_HID_TRACE is "1".
class HIDTrace {
public:
    struct Record {
        uint64_t time = 0;  // microseconds of the monotonic clock
        std::string direction;
        std::optional<int> key;
        uint64_t image = 0;
        int chunk = 0;
        int chunks = 0;
        std::vector<uint8_t> bytes;
        std::optional<int32_t> result;
    };

    static constexpr size_t maxPending = 2048;
    static constexpr int ringSize = 4;
    // Rings of earlier runs kept next to the current one; older ones are deleted.
    static constexpr size_t keptOldRings = 4;

    // The trace under ${XDG_STATE_HOME:-~/.local/state}/Vazadar/logs with a 16 MiB cap,
    // when VAZADAR_HID_TRACE is exactly "1"; otherwise, or when the folder or first file
    // cannot be made, null.
    static std::shared_ptr<HIDTrace> fromEnvironment();
    static std::filesystem::path defaultDirectory();

    // Creates the folder (0700) and the first file (0600); null on failure.
    // A size cap below 16384 counts as 16384.
    static std::shared_ptr<HIDTrace> make(const std::filesystem::path& directory, size_t sizeCap);

    ~HIDTrace();

    void record(const std::string& direction, const std::vector<uint8_t>& bytes, std::optional<int32_t> result);
    // Waits until everything recorded so far has been written (tests and shutdown).
    void waitUntilFlushed();

    const std::vector<std::filesystem::path>& paths() const { return paths_; }

    // One formatted line (without newline).
    static std::string formatLine(const Record& record);

private:
    HIDTrace() = default;
    void flush();
    bool rotate();

    std::mutex lock_;
    std::unique_ptr<SerialQueue> queue_;
    std::vector<Record> pending_;
    bool scheduled_ = false;
    size_t dropped_ = 0;
    uint64_t image_ = 0;
    std::optional<int> key_;
    int chunks_ = 0;
    int chunk_ = 0;
    std::vector<std::filesystem::path> paths_;
    std::optional<OwnerOnlyFile> file_;
    size_t written_ = 0;
    int slot_ = 0;
    size_t sizeCap_ = 16777216;
    std::weak_ptr<HIDTrace> self_;
};

}  // namespace vazadar
