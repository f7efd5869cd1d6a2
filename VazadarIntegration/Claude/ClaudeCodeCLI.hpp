#pragma once
// What the Claude Code integration reads from the `claude` command line: the plugin list,
// the next plugin version and the command line's own version.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vazadar {

struct PluginState {
    enum class Kind { listed, notListed, listingFailed };
    Kind kind = Kind::listingFailed;
    std::string version;   // listed
    bool enabled = false;  // listed
    bool operator==(const PluginState&) const = default;

    static PluginState listed(std::string version, bool enabled) { return {Kind::listed, std::move(version), enabled}; }
    static PluginState notListed() { return {Kind::notListed, {}, false}; }
    static PluginState listingFailed() { return {Kind::listingFailed, {}, false}; }
};

namespace ClaudeCodeCLI {

// The state of `pluginID` in the output of `claude plugin list --json`.
PluginState parsePluginList(std::string_view output, std::string_view pluginID);
// The command line's version as dotted text; blocks for up to five seconds.
std::optional<std::string> version(const std::filesystem::path& cli);

}  // namespace ClaudeCodeCLI

// The last numeric part plus one; "1.0.1" when the text is not a version.
std::string bumpedPluginVersion(std::string_view text);

}  // namespace vazadar
