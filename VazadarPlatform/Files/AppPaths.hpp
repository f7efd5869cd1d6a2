#pragma once
// Where the application keeps its files. Every path is derived from HOME and XDG_* at
// call time, so tests point them at a temp folder.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace vazadar {

struct AppPaths {
    static std::filesystem::path home();
    // The login name of this process's user; $USER when the user database has none.
    static std::string userName();
    // ${XDG_DATA_HOME:-~/.local/share}/Vazadar
    static std::filesystem::path applicationSupport();
    // $HOME/.local/share/Vazadar/services, where the services helper keeps its databases,
    // registrations and socket; HOME alone, so every program of the product (vazadar-mcp too)
    // finds the same folder. Nothing when HOME is unset and the account has no home.
    static std::optional<std::filesystem::path> servicesDirectory();
    // ${XDG_STATE_HOME:-~/.local/state}/Vazadar/logs
    static std::filesystem::path logs();
    // ${XDG_CACHE_HOME:-~/.cache}/Vazadar
    static std::filesystem::path caches();
    // ${XDG_CONFIG_HOME:-~/.config}/Vazadar
    static std::filesystem::path configuration();
    static std::filesystem::path preferencesFile();  // configuration()/preferences.json
    static std::filesystem::path managedPreferencesFile();  // /etc/vazadar/managed-preferences.json
    // Per-user runtime folder for sockets: $XDG_RUNTIME_DIR/vazadar, else /tmp/vazadar-<uid>.
    // Not created; see ensurePrivateDirectory.
    static std::filesystem::path runtimeDirectory();
    // Where shipped resources live: $VAZADAR_RESOURCES_DIR, else <prefix>/share/vazadar of
    // the running program's prefix (<prefix>/bin/<exe> or <prefix>/libexec/vazadar/<exe>),
    // else the source tree's resources/ folder.
    static std::filesystem::path resources();
    // This program's executable with links resolved (/proc/self/exe); empty when unknown.
    static std::filesystem::path executable();
    // <prefix> when `executable` lies in <prefix>/libexec/vazadar/, where helpers live.
    static std::optional<std::filesystem::path> helperInstallPrefix(const std::filesystem::path& executable);
};

// Creates `dir` (and parents) with mode 0700 if missing, then refuses it unless it is a
// real folder (not a link) owned by this user and not group/world writable.
// The error is a whole sentence.
std::expected<void, std::string> ensurePrivateDirectory(const std::filesystem::path& dir);

// The same, then its mode is tightened to exactly 0700. The error is a short clause for a
// caller's own prefix: "cannot create <dir>: ...", "<dir> is not a directory owned by this
// user" or "chmod <dir>: ...".
std::expected<void, std::string> preparePrivateFolder(const std::filesystem::path& dir);

}  // namespace vazadar
