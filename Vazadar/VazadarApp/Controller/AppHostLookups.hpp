#pragma once
// Where an agent's files and desktop app are, whether the program runs installed, and the
// stored allowances of outside adapters.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarContracts/Services/PhonePadStatus.hpp"
#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Net/URL.hpp"

namespace vazadar {

class PreferencesStore;

namespace AppHostLookups {

// CLAUDE_CONFIG_DIR when set and not empty, else ~/.claude.
std::filesystem::path claudeConfigDirectory(const std::map<std::string, std::string>& environment,
                                            const std::filesystem::path& home);
// From the process environment and AppPaths.
std::filesystem::path claudeConfigDirectory();

}  // namespace AppHostLookups

// "claude://code/continue?session=<id>" for an id "local_" followed by 1 to 64 ASCII letters,
// digits or "-"; nothing for any other id.
std::optional<URL> claudeResumeURL(std::string_view sessionID);
// The desktop app identifier of an agent; nothing for Claude Code and outside agents.
std::optional<std::string> hostAppBundleIdentifier(const AgentKind& agent);
// True when the executable is "<prefix>/bin/vazadar" and "<prefix>/share/vazadar" is a folder.
bool runningFromAppBundle(const std::filesystem::path& executable);
// The same for this process (/proc/self/exe).
bool runningFromAppBundle();
// Which keys of which layout the connected phones want as images: none while they want the pad
// state, all nine of the standard layout from a phone that said nothing, else what they asked
// for without the layouts that want no key.
std::unordered_map<PadTileLayout, std::set<int64_t>> phoneImageKeys(const PhonePadStatus& status);
// Stores the map under "allowedExternalFingerprints" as a dictionary of strings.
void saveAllowedExternalFingerprints(const std::map<std::string, std::string>& fingerprints, PreferencesStore& defaults);

}  // namespace vazadar
