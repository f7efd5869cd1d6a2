#pragma once
// Claude Code's settings.json as the Claude Code integration edits it when the command line
// fails: the plugin's local marketplace and its switch, with a timestamped backup before
// every change.
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

class SettingsFileEditor {
public:
    struct EditError {
        enum class Kind { unreadable, writeFailed, notAnObject };
        Kind kind = Kind::unreadable;
        std::string detail;
        std::string description() const;
        bool operator==(const EditError&) const = default;
    };
    using Transform = std::function<void(nlohmann::json&)>;

    explicit SettingsFileEditor(std::filesystem::path settingsURL, std::function<Date()> now = Date::now)
        : settingsURL_(std::move(settingsURL)), now_(std::move(now)) {}

    // The settings object; nothing when there is no file.
    std::expected<std::optional<nlohmann::json>, EditError> readSettings() const;
    // The backup's path, or nothing when there was no file to back up.
    std::expected<std::optional<std::filesystem::path>, EditError> edit(const Transform& transform) const;
    static Transform addMarketplace(const std::string& name, const std::filesystem::path& path, const std::string& plugin);
    std::expected<std::optional<std::filesystem::path>, EditError> removeMarketplace(const std::string& name,
                                                                                   const std::string& plugin) const;
    std::expected<std::optional<std::filesystem::path>, EditError> repointMarketplace(
        const std::string& name, const std::filesystem::path& directory) const;
    std::optional<std::string> marketplacePath(const std::string& name) const;
    bool isPluginEnabled(const std::string& plugin) const;

private:
    std::filesystem::path settingsURL_;
    std::function<Date()> now_;
};

}  // namespace vazadar
