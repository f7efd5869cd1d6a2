#include "VazadarServiceHost/Spawn/SpawnLauncher.hpp"

#include <algorithm>
#include <string>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Files/EntryStatus.hpp"
#include "VazadarPlatform/Files/SafeFile.hpp"
#include "VazadarServiceHost/Spawn/BwrapPolicy.hpp"
#include "VazadarServiceHost/Spawn/ProcessHost.hpp"
#include "VazadarServiceHost/Spawn/ProviderProbe.hpp"
#include "VazadarServiceHost/Spawn/SandboxProfile.hpp"
#include "VazadarServiceHost/Spawn/WorkspaceReport.hpp"

namespace vazadar::SpawnLauncher {

namespace fs = std::filesystem;

namespace {

std::string resolvedOr(const fs::path& path, const fs::path& fallback) {
    auto real = resolvedRealPath(path.c_str());
    return real ? *real : fallback.string();
}

}  // namespace

fs::path runsRoot(const fs::path& servicesDirectory, const fs::path& realHome, const std::optional<fs::path>& userCacheDirectory) {
    const std::string services = resolvedOr(servicesDirectory, servicesDirectory.lexically_normal()) + "/";
    const std::string home = resolvedOr(realHome, realHome) + "/";
    if (services.starts_with(home) && userCacheDirectory && !userCacheDirectory->empty())
        return *userCacheDirectory / (std::string(kApplicationIdentifierPrefix) + ".runs");
    fs::path standard = servicesDirectory.lexically_normal();
    if (!standard.has_filename()) standard = standard.parent_path();
    return standard.parent_path() / "runs";
}

std::optional<fs::path> userCacheDirectory() {
    // The application's cache folder is "Vazadar" inside the per-user one.
    fs::path cache = AppPaths::caches().parent_path();
    if (cache.empty() || !cache.is_absolute()) return std::nullopt;
    return cache;
}

std::string CodexBinaryLayout::binaryPath(const std::string& packageFolder) const {
    return packageFolder + "/node_modules/" + package + "/vendor/" + targetTriple + "/bin/codex";
}

std::optional<CodexBinaryLayout> codexBinaryLayout() {
#if defined(__x86_64__)
    return CodexBinaryLayout{"@openai/codex-linux-x64", "x86_64-unknown-linux-musl"};
#elif defined(__aarch64__)
    return CodexBinaryLayout{"@openai/codex-linux-arm64", "aarch64-unknown-linux-musl"};
#else
    return std::nullopt;
#endif
}

bool isReleaseVersion(const std::string& text) {
    if (!unicode::isValidUTF8(text)) return false;
    int parts = 0;
    size_t start = 0;
    while (true) {
        const size_t end = std::min(text.find('.', start), text.size());
        const std::u32string part = unicode::decodeUTF8(std::string_view(text).substr(start, end - start));
        if (part.empty() || !std::all_of(part.begin(), part.end(), unicode::isNumber)) return false;
        ++parts;
        if (end == text.size()) break;
        start = end + 1;
    }
    return parts == 3;
}

namespace {

std::optional<ProviderInstall> usableInstall(const std::string& provider, const std::string& path, const std::string& version) {
    const auto status = ProviderProbe::ExecutableStatus::probe(path);
    if (!status.isUsable()) return std::nullopt;
    return ProviderInstall{provider, version, *status.canonicalPath, SandboxProfile::installTreePath(*status.canonicalPath)};
}

std::optional<ProviderInstall> claudeInstall(const std::string& home) {
    const auto status = ProviderProbe::ExecutableStatus::probe(home + "/.local/bin/claude");
    if (!status.isUsable()) return std::nullopt;
    const std::string version = fs::path(*status.canonicalPath).filename().string();
    if (!isReleaseVersion(version)) return std::nullopt;
    return usableInstall("claude-code", *status.canonicalPath, version);
}

std::optional<ProviderInstall> codexInstall(const std::string& home, const std::optional<CodexBinaryLayout>& layout) {
    if (!layout) return std::nullopt;
    auto launcher = ProviderProbe::canonicalPath(home + "/.local/bin/codex");
    if (!launcher) return std::nullopt;
    const std::string packageFolder = fs::path(*launcher).parent_path().parent_path().string();
    auto bytes = readRegularFileHead(packageFolder + "/package.json", 1024 * 1024);
    if (!bytes) return std::nullopt;
    auto package = JSONValue::decode(*bytes);
    if (!package || !package->objectValue()) return std::nullopt;
    const JSONValue* version = package->member("version");
    if (!version || !version->stringValue() || !isReleaseVersion(std::string(*version->stringValue()))) return std::nullopt;
    return usableInstall("codex", layout->binaryPath(packageFolder), std::string(*version->stringValue()));
}

}  // namespace

std::vector<ProviderInstall> discoverProviders(const std::string& home, const std::optional<CodexBinaryLayout>& codexLayout) {
    std::vector<ProviderInstall> installs;
    if (auto claude = claudeInstall(home)) installs.push_back(std::move(*claude));
    if (auto codex = codexInstall(home, codexLayout)) installs.push_back(std::move(*codex));
    return installs;
}

std::vector<std::string> arguments(const SpawnLaunch& launch) {
    std::string prompt = launch.objective;
    if (!launch.deliverables.empty()) {
        prompt += "\n\nDeliverables: ";
        for (size_t i = 0; i < launch.deliverables.size(); ++i) prompt += (i ? ", " : "") + launch.deliverables[i];
    }
    const bool model = launch.model != "default";
    if (launch.provider == "claude-code") {
        std::vector<std::string> out{"-p",           prompt, "--setting-sources", "user", "--strict-mcp-config", "--mcp-config",
                                     "{\"mcpServers\":{}}", "--dangerously-skip-permissions"};
        if (model) out.insert(out.end(), {"--model", launch.model});
        return out;
    }
    if (launch.provider == "codex") {
        std::vector<std::string> out{"exec", "--skip-git-repo-check", "--dangerously-bypass-approvals-and-sandbox"};
        if (model) out.insert(out.end(), {"-m", launch.model});
        out.push_back(prompt);
        return out;
    }
    return {};
}

SpawnRunOutcome classify(const std::string& provider, int32_t status, const std::string& output) {
    const bool codex = provider == "codex";
    const std::string name = codex ? "Codex" : "Claude Code";
    const std::string code = std::to_string(status);
    if (status == 0) return {"succeeded", std::nullopt, name + " finished (exit 0)."};
    const std::string text = unicode::lowercased(output);
    auto holds = [&](std::initializer_list<const char*> patterns) {
        return std::any_of(patterns.begin(), patterns.end(), [&](const char* pattern) { return text.find(pattern) != std::string::npos; });
    };
    if (holds({"oauth", "failed to authenticate", "/login", "not logged in", "401 unauthorized"}))
        return {"failed", "provider_login_expired",
                name + " exited with code " + code + ": its login is expired or invalid. Sign in again in a terminal (" +
                    (codex ? "codex login" : "claude, then /login") + ")."};
    if (holds({"usage limit", "rate limit"}))
        return {"failed", "provider_usage_limit", name + " exited with code " + code + ": the provider account reached its usage limit."};
    if (status < 0) {
        const std::string signal = std::to_string(-static_cast<int64_t>(status));
        return {"failed", "process_signalled:" + signal, name + " was stopped by signal " + signal + "."};
    }
    return {"failed", "process_exited:" + code, name + " exited with code " + code + "."};
}

std::vector<std::string> gitattributesFilterNames(const std::string& repository) {
    auto bytes = readRegularFileHead(repository + "/.gitattributes", 16 * 1024 * 1024);
    if (!bytes) return {};
    std::vector<std::string> names;
    size_t start = 0;
    const std::string& text = *bytes;
    while (start < text.size()) {
        size_t end = start;
        // A CR LF pair is one character that separates nothing.
        while (end < text.size() && text[end] != ' ' && text[end] != '\t' && !(text[end] == '\n' && (end == 0 || text[end - 1] != '\r')))
            ++end;
        const std::string piece = text.substr(start, end - start);
        start = end + 1;
        if (!piece.starts_with("filter=")) continue;
        std::string name = piece.substr(7);
        // A piece that ends in CR LF keeps the pair: the name then holds a character refused below.
        auto allowed = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_'; };
        if (name.empty() || name.size() > 64 || !std::isalnum(static_cast<unsigned char>(name[0])) ||
            !std::all_of(name.begin(), name.end(), allowed))
            continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::optional<SpawnLaunchFailure> cloneWorkspace(const std::string& source, const std::string& destination, const std::string& gitHome,
                                                 const std::string& logDirectory, const CloneSettings& settings) {
    // The source may come from an agent's manifest: an absolute path only, never an option.
    if (!source.starts_with("/") || !destination.starts_with("/")) return SpawnLaunchFailure{"workspace_not_git"};
    std::error_code error;
    if (!fs::exists(fs::symlink_status(source + "/.git", error))) return SpawnLaunchFailure{"workspace_not_git"};
    if (!ProviderProbe::ExecutableStatus::probe(settings.git).isUsable()) return SpawnLaunchFailure{"git_unavailable"};
    fs::create_directories(gitHome, error);
    fs::permissions(gitHome, fs::perms::owner_all, error);

    std::vector<std::string> arguments{"-c", "core.hooksPath=/dev/null", "-c", "core.fsmonitor=false", "-c", "protocol.allow=never",
                                       "-c", "protocol.file.allow=always"};
    for (const auto& name : gitattributesFilterNames(source))
        arguments.insert(arguments.end(), {"-c", "filter." + name + ".process=", "-c", "filter." + name + ".clean=", "-c",
                                           "filter." + name + ".smudge=", "-c", "filter." + name + ".required=false"});
    arguments.insert(arguments.end(), {"clone", "-q", "--no-hardlinks", "--no-local", "--", source, destination});

    SpawnRequest request;
    request.executablePath = settings.git;
    request.arguments = std::move(arguments);
    // The whole environment: the empty git home, no system configuration, no prompts. The
    // policy would drop the GIT_ names, so it is built here in full.
    request.inheritedEnvironment = std::map<std::string, std::string>{{"HOME", gitHome},
                                                                      {"TMPDIR", logDirectory},
                                                                      {"PATH", "/usr/bin:/bin"},
                                                                      {"GIT_CONFIG_NOSYSTEM", "1"},
                                                                      {"GIT_TERMINAL_PROMPT", "0"}};
    request.outputPath = fs::path(logDirectory) / "git-clone.log";
    request.outputLimitBytes = 1024 * 1024;
    auto record = ProcessHost::spawn(request);
    if (!record) return SpawnLaunchFailure{"workspace_clone_failed"};
    const auto status = ProcessHost::waitForExit(*record, settings.timeoutSeconds);
    if (!status) {
        ProcessHost::terminate(*record, TerminationPolicy::standard);
        return SpawnLaunchFailure{"workspace_clone_timed_out"};
    }
    if (*status != 0) return SpawnLaunchFailure{"workspace_clone_failed"};
    return std::nullopt;
}

bool probeSandbox() {
    if (!ProviderProbe::ExecutableStatus::probe(ProcessHost::bwrapPath).isUsable()) return false;
    SpawnRequest probe;
    probe.executablePath = "/bin/true";
    probe.sandboxArguments = std::vector<std::string>{"--die-with-parent", "--unshare-user", "--unshare-pid", "--unshare-net",
                                                      "--ro-bind",         "/",              "/"};
    auto record = ProcessHost::spawn(probe);
    return record && ProcessHost::waitForExit(*record, 30) == 0;
}

namespace {

std::string resolvedOrSelf(const fs::path& path) {
    auto real = resolvedRealPath(path.c_str());
    return real ? *real : path.string();
}

bool makePrivateFolder(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return false;
    fs::permissions(folder, fs::perms::owner_all, error);
    return !error;
}

// The names of the helper's own environment a provider may see besides the launch's pairs.
const std::vector<std::string> passedThrough{"LANG", "LC_ALL", "LC_CTYPE", "LC_MESSAGES", "TZ", "TERM"};

}  // namespace

std::expected<PreparedSpawn, SpawnLaunchFailure> prepare(const SpawnLaunch& launch, const std::optional<ProviderInstall>& install,
                                                          const fs::path& runRoot,
                                                          const std::map<std::string, std::string>& inheritedEnvironment,
                                                          const SandboxContext& sandbox) {
    using Failure = SpawnLaunchFailure;
    if (!install || install->provider != launch.provider) return std::unexpected(Failure{"provider_not_installed"});
    if (launch.tier != "untested" && launch.tier != "certified") return std::unexpected(Failure{"capability_" + launch.tier});
    const std::string resolvedRoot = resolvedOrSelf(runRoot);
    std::string directory = resolvedRoot + "/" + launch.attemptId;
    if (launch.runHome != directory + "/home") {
        directory = runRoot.string() + "/" + launch.attemptId;
        if (launch.runHome != directory + "/home") return std::unexpected(Failure{"run_home_mismatch"});
        directory = resolvedRoot + "/" + launch.attemptId;
    }
    // The attempt id becomes one folder name, nothing more.
    if (launch.attemptId.empty() || launch.attemptId == "." || launch.attemptId == ".." || launch.attemptId.find('/') != std::string::npos)
        return std::unexpected(Failure{"run_home_mismatch"});
    if (!launch.configDir.starts_with(launch.runHome + "/")) return std::unexpected(Failure{"run_home_mismatch"});
    const fs::path D = directory;
    const fs::path configFolder = D / "home" / launch.configDir.substr(launch.runHome.size() + 1);
    if (fs::path(launch.configDir).lexically_normal().string().find("/../") != std::string::npos ||
        !fs::path(launch.configDir).lexically_normal().string().starts_with(launch.runHome + "/"))
        return std::unexpected(Failure{"run_home_mismatch"});
    std::error_code error;
    if (fs::exists(fs::symlink_status(D, error))) return std::unexpected(Failure{"run_directory_exists"});
    if (!sandbox.sandboxUsable) return std::unexpected(Failure{"sandbox_unavailable"});

    for (const fs::path& folder : {D, D / "home", configFolder, D / "tmp", D / "home" / "tmp"})
        if (!makePrivateFolder(folder)) return std::unexpected(Failure{"run_directory_unwritable"});

    if (auto failure = cloneWorkspace(launch.workspaceBase, (D / "workspace").string(), (D / "git-home").string(), (D / "tmp").string(),
                                      sandbox.clone))
        return std::unexpected(*failure);

    JSONValue::Object manifest;
    for (const auto& [path, digest] : WorkspaceReport::snapshot((D / "workspace").string()).files) manifest.emplace(path, digest);
    auto manifestText = JSONValue(std::move(manifest)).sortedJSONData({.escapeSlashes = true});
    if (!manifestText || !writeFileAtomically(D / "base-manifest.json", *manifestText, {.mode = 0600, .replaceExisting = false}))
        return std::unexpected(Failure{"workspace_manifest_failed"});
    if (!writeFileAtomically(D / "home" / "attempt-credential", launch.credential, {.mode = 0600, .replaceExisting = false}))
        return std::unexpected(Failure{"credential_file_unwritable"});

    // The provider runs inside bubblewrap: its own home and temp folder, the workspace
    // read-only unless the template implements, the services folder never mounted.
    const auto variant = SandboxProfile::variantFromString(launch.templateName).value_or(SandboxProfile::Variant::investigate);
    std::vector<std::string> executables{install->installTree};
    executables.insert(executables.end(), SandboxProfile::systemExecutableDirectories.begin(),
                       SandboxProfile::systemExecutableDirectories.end());
    std::optional<SandboxProfile::OwnerTestAllowances> credential;
    const bool network = !launch.networkDestinations.empty();
    auto provisioned = SandboxProfile::provisionOwnerTest(launch.provider, install->executable, sandbox.realHome, (D / "home").string(),
                                                          configFolder.string(), (D / "workspace").string(), (D / "tmp").string(), network);
    if (provisioned) credential = *provisioned;
    else if (network) credential = SandboxProfile::OwnerTestAllowances{{}, {}, {}, true};
    auto roots = SandboxProfile::Roots::make((D / "workspace").string(), (D / "home").string(), (D / "tmp").string(),
                                             {sandbox.realHome, sandbox.servicesDirectory}, executables, std::nullopt, credential);
    if (!roots) return std::unexpected(Failure{"sandbox_unavailable"});
    auto options = BwrapPolicy::arguments(variant, *roots, sandbox.servicesDirectory);
    if (!options) return std::unexpected(Failure{"sandbox_unavailable"});

    PreparedSpawn prepared;
    prepared.workspace = (D / "workspace").string();
    prepared.outputPath = D / "tmp" / "provider-output.log";
    SpawnRequest& request = prepared.request;
    request.executablePath = install->executable;
    request.arguments = arguments(launch);
    for (const auto& name : passedThrough)
        if (auto found = inheritedEnvironment.find(name); found != inheritedEnvironment.end()) request.environmentAllowlist[name] = found->second;
    for (const auto& [name, value] : launch.env) request.environmentAllowlist[name] = value;
    request.environmentAllowlist[ProcessHost::attemptTagName] = launch.attemptId;
    request.homePath = (D / "home").string();
    request.tempPath = (D / "tmp").string();
    request.workingDirectoryPath = prepared.workspace;
    request.sandboxArguments = std::move(*options);
    request.outputPath = prepared.outputPath;
    request.outputLimitBytes = 262144;
    return prepared;
}

}  // namespace vazadar::SpawnLauncher
