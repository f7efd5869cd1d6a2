#pragma once
// What an installed tree says about itself in META/app.json: identifier, version and build.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

struct AppInfo {
    static constexpr std::string_view path = "META/app.json";

    std::optional<std::string> identifier;
    std::optional<std::string> version;
    std::optional<std::string> build;

    bool operator==(const AppInfo&) const = default;

    // Read without following a link anywhere below `root`; nothing when the file is missing,
    // unreadable, over 1 MiB or not a JSON object. Members of another type are absent.
    static std::optional<AppInfo> read(const std::filesystem::path& root);
};

JSON toJSON(const AppInfo& info);

}  // namespace vazadar
