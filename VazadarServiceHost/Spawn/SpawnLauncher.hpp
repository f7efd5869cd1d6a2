#pragma once
// What the spawn supervisor knows of the providers and the run directory: where runs live,
// which provider command lines are installed, their argument lists, preparing a run, cloning
// its workspace and classifying how it ended.
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "VazadarServiceHost/Spawn/PreparedSpawn.hpp"
#include "VazadarServiceHost/Spawn/ProviderInstall.hpp"
#include "VazadarServiceHost/Spawn/SpawnLaunch.hpp"
#include "VazadarServiceHost/Spawn/SpawnLaunchFailure.hpp"
#include "VazadarServiceHost/Spawn/SpawnRunOutcome.hpp"

namespace vazadar::SpawnLauncher {

// Inside `userCacheDirectory` ("<application prefix>runs") when the services folder lies
// inside the home folder (both resolved) and a cache folder is given; otherwise "runs" beside
// the services folder. Creates nothing.
std::filesystem::path runsRoot(const std::filesystem::path& servicesDirectory, const std::filesystem::path& realHome,
                               const std::optional<std::filesystem::path>& userCacheDirectory);
// $XDG_CACHE_HOME, else ~/.cache; nothing when neither is known.
std::optional<std::filesystem::path> userCacheDirectory();

// Where the Codex npm package keeps its native binary: the platform package below the main
// package's node_modules and the target triple of its vendor folder.
struct CodexBinaryLayout {
    std::string package;
    std::string targetTriple;

    bool operator==(const CodexBinaryLayout&) const = default;
    // <package folder>/node_modules/<package>/vendor/<triple>/bin/codex
    std::string binaryPath(const std::string& packageFolder) const;
};
// The layout of this machine's architecture (x86_64 or aarch64); nothing elsewhere.
std::optional<CodexBinaryLayout> codexBinaryLayout();

// Three non-empty parts of numeric characters separated by ".".
bool isReleaseVersion(const std::string& text);

// Claude Code (~/.local/bin/claude linked to versions/<x.y.z>), then Codex (~/.local/bin/codex
// into its npm package); each at most once.
std::vector<ProviderInstall> discoverProviders(const std::string& home,
                                               const std::optional<CodexBinaryLayout>& codexLayout = codexBinaryLayout());

// The provider's arguments, without the executable.
std::vector<std::string> arguments(const SpawnLaunch& launch);

// What a finished run came to, from its exit status (negative: the signal) and its output.
SpawnRunOutcome classify(const std::string& provider, int32_t status, const std::string& output);

// The filter driver names of the repository's top-level .gitattributes, sorted, distinct.
std::vector<std::string> gitattributesFilterNames(const std::string& repository);

struct CloneSettings {
    std::string git = "/usr/bin/git";
    double timeoutSeconds = 300;
};
// A hardened `git clone` of `source` (absolute, holding .git) into `destination`.
std::optional<SpawnLaunchFailure> cloneWorkspace(const std::string& source, const std::string& destination, const std::string& gitHome,
                                                 const std::string& logDirectory, const CloneSettings& settings = {});

// What a run's sandbox is built from besides the launch.
struct SandboxContext {
    std::string servicesDirectory;  // never mounted
    std::string realHome;           // never mounted, apart from a provider credential
    bool sandboxUsable = false;     // bubblewrap can make its namespaces here
    CloneSettings clone;
};
// Whether bubblewrap runs here with a user namespace.
bool probeSandbox();

// The run directory <run root>/<attempt> with its home, tmp, cloned workspace, base manifest
// and credential file, and the request that runs the provider inside bubblewrap.
std::expected<PreparedSpawn, SpawnLaunchFailure> prepare(const SpawnLaunch& launch, const std::optional<ProviderInstall>& install,
                                                          const std::filesystem::path& runRoot,
                                                          const std::map<std::string, std::string>& inheritedEnvironment,
                                                          const SandboxContext& sandbox);

}  // namespace vazadar::SpawnLauncher
