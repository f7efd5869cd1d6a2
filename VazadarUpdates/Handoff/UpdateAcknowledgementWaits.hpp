#pragma once
// The two waits of the hand-off: the helper waiting for the application to quit with a valid
// quit acknowledgement, and for the relaunched application's launch acknowledgement; and the
// quit acknowledgement's bytes.
#include <expected>
#include <filesystem>
#include <functional>
#include <string>

namespace vazadar {

struct UpdateQuitAcknowledgement {
    static constexpr int attempts = 300;

    // True once the application has stopped running and its acknowledgement is valid.
    static bool wait(int attempts, const std::function<bool()>& isRunning, const std::function<bool()>& isReleased,
                     const std::function<void()>& pause);
    // "released:" followed by the pid, no line end.
    static std::string contents(int32_t pid);
    // Written atomically in the cache folder; errno on failure.
    static std::expected<void, int> write(const std::filesystem::path& path, int32_t pid);
    // The file holds exactly contents(pid).
    static bool isValid(const std::filesystem::path& path, int32_t pid);
};

struct UpdateLaunchAcknowledgement {
    static constexpr int attempts = 300;

    static bool wait(int attempts, const std::function<bool()>& isAcknowledged, const std::function<void()>& pause);
};

}  // namespace vazadar
