#pragma once
// The application's login item: an XDG autostart entry "<autostart>/<app id>.desktop".
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace vazadar {

class LoginItem {
public:
    // The raw values the status line prints.
    enum class Status : int32_t { notRegistered = 0, enabled = 1, requiresApproval = 2, notFound = 3 };

    // `autostartFolder` is usually $XDG_CONFIG_HOME/autostart; `executable` is the program the
    // entry starts (empty: it cannot be resolved).
    LoginItem(std::filesystem::path autostartFolder, std::filesystem::path executable);
    // Over the user's autostart folder and this process's executable.
    static LoginItem forCurrentUser();

    const std::filesystem::path& file() const { return file_; }
    // Absent or Hidden=true: notRegistered; X-GNOME-Autostart-enabled=false: requiresApproval;
    // an entry starting our executable: enabled; no executable, or an entry starting another
    // program: notFound.
    Status status() const;
    // Writes our entry (atomically); the error is a whole sentence.
    std::expected<void, std::string> registerItem() const;
    // Removes the entry; nothing to remove is fine.
    std::expected<void, std::string> unregisterItem() const;

private:
    std::filesystem::path folder_;
    std::filesystem::path file_;
    std::filesystem::path executable_;
};

}  // namespace vazadar
