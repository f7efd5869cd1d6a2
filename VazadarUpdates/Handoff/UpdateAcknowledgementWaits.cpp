#include "VazadarUpdates/Handoff/UpdateAcknowledgementWaits.hpp"

#include <cerrno>

#include "VazadarPlatform/Files/SafeFile.hpp"

namespace vazadar {

bool UpdateQuitAcknowledgement::wait(int attempts, const std::function<bool()>& isRunning, const std::function<bool()>& isReleased,
                                     const std::function<void()>& pause) {
    for (int i = 0; i < attempts; ++i) {
        if (!isRunning()) return isReleased();
        pause();
    }
    return !isRunning() && isReleased();
}

std::string UpdateQuitAcknowledgement::contents(int32_t pid) { return "released:" + std::to_string(pid); }

std::expected<void, int> UpdateQuitAcknowledgement::write(const std::filesystem::path& path, int32_t pid) {
    if (auto written = writeFileAtomically(path, contents(pid)); !written) return std::unexpected(written.error().errnoValue ? written.error().errnoValue : EIO);
    return {};
}

bool UpdateQuitAcknowledgement::isValid(const std::filesystem::path& path, int32_t pid) {
    ReadOptions options;
    options.maxBytes = 64;
    auto bytes = readRegularFile(path, options);
    return bytes && *bytes == contents(pid);
}

bool UpdateLaunchAcknowledgement::wait(int attempts, const std::function<bool()>& isAcknowledged, const std::function<void()>& pause) {
    for (int i = 0; i < attempts; ++i) {
        if (isAcknowledged()) return true;
        pause();
    }
    return isAcknowledged();
}

}  // namespace vazadar
