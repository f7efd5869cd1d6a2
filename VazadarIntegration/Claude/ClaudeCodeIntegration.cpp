#include "VazadarIntegration/Claude/ClaudeCodeIntegration.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>

#include <nlohmann/json.hpp>

#include "VazadarContracts/Session/HookEventName.hpp"
#include "VazadarIntegration/Claude/ClaudePlugin.hpp"
#include "VazadarIntegration/Claude/PluginFileWriter.hpp"
#include "VazadarIntegration/Core/HookCurlConfig.hpp"
#include "VazadarIntegration/Core/HookEndpointRules.hpp"
#include "VazadarIntegration/Core/IntegrationFiles.hpp"
#include "VazadarIntegration/Core/IntegrationOutdated.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Process/CurrentProcess.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"
#include "VazadarPlatform/Process/ProcessSignal.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarSessions/Integration/CLIVersion.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view configPath = "vazadar/hooks/curl/UserPromptSubmit.rc";
constexpr std::string_view hooksPath = "vazadar/hooks/hooks.json";
constexpr std::string_view pluginManifestPath = "vazadar/.claude-plugin/plugin.json";
constexpr std::string_view marketplaceManifestPath = ".claude-plugin/marketplace.json";

std::unexpected<IntegrationFailure> failure(std::string text) { return std::unexpected(IntegrationFailure{std::move(text)}); }

std::string joined(const std::vector<std::string>& lines, std::string_view separator) {
    std::string out;
    for (const auto& line : lines) {
        if (!out.empty()) out += separator;
        out += line;
    }
    return out;
}

std::optional<nlohmann::json> readJSON(const fs::path& path) {
    auto bytes = IntegrationFiles::read(path);
    if (!bytes) return std::nullopt;
    auto value = nlohmann::json::parse(*bytes, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

std::optional<std::string> stringMember(const std::optional<nlohmann::json>& value, const char* key) {
    if (!value || !value->is_object()) return std::nullopt;
    auto found = value->find(key);
    if (found == value->end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

fs::path standardized(const fs::path& path) {
    std::error_code ec;
    auto resolved = fs::weakly_canonical(path, ec);
    return (ec ? path : resolved).lexically_normal();
}

}  // namespace

ClaudeCodeIntegration::ClaudeCodeIntegration(ClaudeCodeEnvironment environment)
    : env_(std::move(environment)), queue_(std::make_unique<SerialQueue>("vazadar.integration")) {}

ClaudeCodeIntegration::~ClaudeCodeIntegration() = default;

std::optional<fs::path> ClaudeCodeIntegration::locateCLI() const { return env_.locateCLI ? env_.locateCLI() : std::nullopt; }

IntegrationStatus ClaudeCodeIntegration::status() {
    return queue_->sync([&] { return currentStatus(); });
}

std::expected<IntegrationStatus, IntegrationFailure> ClaudeCodeIntegration::install(const HookEndpoint& endpoint,
                                                                                     const std::string& token) {
    return queue_->sync([&] { return performInstall(endpoint, token); });
}

std::expected<void, IntegrationFailure> ClaudeCodeIntegration::uninstall() {
    return queue_->sync([&] { return performUninstall(); });
}

std::optional<std::set<int32_t>> ClaudeCodeIntegration::sessionsPredatingHooksPids() const {
    std::lock_guard lock(pidsMutex_);
    return pids_;
}

std::vector<std::string> ClaudeCodeIntegration::lastLog() {
    return queue_->sync([&] { return lastLog_; });
}

SettingsFileEditor ClaudeCodeIntegration::settings() const { return SettingsFileEditor(env_.configDirectory / "settings.json"); }

ProcessOutput ClaudeCodeIntegration::runClaude(const fs::path& cli, const std::vector<std::string>& arguments) {
    VAZADAR_DCHECK_ON(*queue_);
    ProcessRunRequest request;
    request.executable = cli;
    request.arguments = arguments;
    if (env_.processEnvironment) {
        request.environment = *env_.processEnvironment;
    } else {
        auto environment = CurrentProcess::environment();
        if (!environment.contains("CLAUDE_CONFIG_DIR") &&
            standardized(env_.configDirectory) != standardized(env_.home / ".claude")) {
            environment["CLAUDE_CONFIG_DIR"] = env_.configDirectory.string();
            request.environment = std::move(environment);
        }
    }
    request.timeout = env_.commandTimeout;
    const std::string line = "claude " + joined(arguments, " ") + " -> ";
    auto output = ProcessRunner::runBlocking(request);
    if (!output) {
        lastLog_.push_back(line + output.error().description());
        return ProcessOutput{-1, "", output.error().description(), false};
    }
    lastLog_.push_back(line + (output->timedOut ? std::string("timeout") : std::to_string(output->status)));
    return *output;
}

PluginState ClaudeCodeIntegration::pluginState(const fs::path& cli) {
    auto output = runClaude(cli, {"plugin", "list", "--json"});
    if (output.status != 0 || output.timedOut) return PluginState::listingFailed();
    return ClaudeCodeCLI::parsePluginList(output.stdout, env_.variant.pluginID());
}

bool ClaudeCodeIntegration::isOwnMarketplacePath(const fs::path& path) const {
    return standardized(path) == standardized(env_.marketplaceDirectory);
}

std::vector<IntegrationVariant::Sibling> ClaudeCodeIntegration::siblingsUsingOwnMarketplace() const {
    std::vector<IntegrationVariant::Sibling> out;
    for (const auto& sibling : env_.variant.siblings) {
        auto path = settings().marketplacePath(sibling.id);
        if (path && isOwnMarketplacePath(*path)) out.push_back(sibling);
    }
    return out;
}

std::vector<std::string> ClaudeCodeIntegration::repairSiblingMarketplaces(const std::optional<fs::path>& cli) {
    std::vector<std::string> errors;
    for (const auto& sibling : siblingsUsingOwnMarketplace()) {
        const fs::path folder =
            env_.marketplaceDirectory.parent_path().parent_path() / sibling.supportDirectoryName / env_.marketplaceDirectory.filename();
        std::error_code ec;
        const bool own = fs::exists(folder / marketplaceManifestPath, ec);
        lastLog_.push_back("Claude Code marketplace " + sibling.id + " used this build's plugin folder: " +
                           (own ? "pointing it back at " + folder.string() : std::string("removing it")));
        if (cli) {
            if (own) {
                runClaude(*cli, {"plugin", "marketplace", "add", folder.string()});
            } else {
                runClaude(*cli, {"plugin", "uninstall", sibling.id + "@" + sibling.id});
                runClaude(*cli, {"plugin", "marketplace", "remove", sibling.id});
            }
        }
        auto path = settings().marketplacePath(sibling.id);
        if (path && isOwnMarketplacePath(*path)) {
            auto repaired = own ? settings().repointMarketplace(sibling.id, folder)
                                : settings().removeMarketplace(sibling.id, sibling.id + "@" + sibling.id);
            if (!repaired) errors.push_back("settings.json (" + sibling.id + "): " + repaired.error().description());
        }
    }
    return errors;
}

std::vector<int32_t> ClaudeCodeIntegration::sessionsPredatingHooks() {
    std::optional<double> installedAt;
    for (auto relative : {hooksPath, configPath}) {
        std::error_code ec;
        const auto time = fs::last_write_time(env_.marketplaceDirectory / relative, ec);
        if (ec) continue;
        const double seconds =
            std::chrono::duration<double>(std::chrono::file_clock::to_sys(time).time_since_epoch()).count();
        installedAt = std::max(installedAt.value_or(seconds), seconds);
    }
    if (!installedAt) return {};
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::directory_iterator it(env_.configDirectory / "sessions", ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    if (ec) return {};
    std::sort(names.begin(), names.end());
    std::vector<int32_t> pids;
    for (const auto& name : names) {
        if (!name.ends_with(".json")) continue;
        auto session = readJSON(env_.configDirectory / "sessions" / name);
        if (!session || !session->is_object()) continue;
        const auto pid = session->find("pid");
        const auto started = session->find("startedAt");
        if (pid == session->end() || !pid->is_number() || started == session->end() || !started->is_number()) continue;
        const double pidValue = pid->get<double>();
        if (pidValue != std::floor(pidValue) || pidValue < 1 || pidValue > 2147483647) continue;
        const auto id = static_cast<int32_t>(pidValue);
        const double startedAt = started->get<double>() / 1000;
        if (!processExists(id)) continue;
        // A process started well after the session has taken over its pid.
        if (auto processStart = processStartTimeUnix(id); processStart && *processStart >= 1 && *processStart > startedAt + 5) {
            continue;
        }
        if (startedAt < *installedAt) pids.push_back(id);
    }
    std::lock_guard lock(pidsMutex_);
    pids_ = std::set<int32_t>(pids.begin(), pids.end());
    return pids;
}

IntegrationStatus ClaudeCodeIntegration::currentStatus() {
    VAZADAR_DCHECK_ON(*queue_);
    const auto outdated = IntegrationOutdated::status(AgentKind::claudeCode);
    const auto cli = locateCLI();
    if (!cli) return IntegrationStatus::cliNotFound();
    const auto configText = IntegrationFiles::read(env_.marketplaceDirectory / configPath);
    const auto installed = configText ? HookCurlConfig::parseClaude(*configText) : std::nullopt;
    if (!installed) {
        std::error_code ec;
        if (fs::exists(env_.marketplaceDirectory / hooksPath, ec)) {
            auto state = pluginState(*cli);
            if (state.kind == PluginState::Kind::listed && state.enabled) return outdated;
        }
        return IntegrationStatus::notInstalled();
    }
    const auto& [endpoint, token] = *installed;
    if (auto name = stringMember(readJSON(env_.marketplaceDirectory / marketplaceManifestPath), "name");
        name && *name != env_.variant.id) {
        return outdated;
    }
    if (!siblingsUsingOwnMarketplace().empty()) return outdated;
    std::string version;
    auto state = pluginState(*cli);
    if (state.kind == PluginState::Kind::listed) {
        if (!state.enabled) return IntegrationStatus::notInstalled();
        version = state.version;
    } else {
        if (!settings().isPluginEnabled(env_.variant.pluginID())) return IntegrationStatus::notInstalled();
        version = stringMember(readJSON(env_.marketplaceDirectory / pluginManifestPath), "version").value_or("unknown");
    }
    if (auto path = settings().marketplacePath(env_.variant.id); path && !isOwnMarketplacePath(*path)) return outdated;
    if (endpoint.asTCP() && !env_.acceptsTCPEndpoint) return outdated;
    const bool keypad = env_.approvesFromKeypad();
    const bool away = env_.awayHoldEnabled();
    auto files = ClaudePlugin::files(endpoint, token, "0", keypad, away, env_.variant.id, env_.supportFolder());
    if (!files || !PluginFileWriter::upToDate(*files, env_.marketplaceDirectory)) return outdated;
    if (!(keypad && endpoint.asUnixSocket())) {
        for (const auto& path : ClaudePlugin::approvalFiles()) {
            std::error_code ec;
            if (fs::exists(env_.marketplaceDirectory / path, ec)) return outdated;
        }
    }
    const auto result = endpoint.asTCP() ? ClaudeSelfTest::tcp(endpoint.asTCP()->port, token, env_.selfTestTimeout)
                                         : ClaudeSelfTest::unixSocket(endpoint.asUnixSocket()->path, token, env_.selfTestTimeout);
    switch (result.kind) {
        case SelfTestResult::Kind::reachable:
            if (!sessionsPredatingHooks().empty()) return IntegrationStatus::needsRestartOfSessions();
            return IntegrationStatus::installed(version);
        case SelfTestResult::Kind::unreachable:
            if (endpoint.asTCP()) {
                return IntegrationStatus::error("Vazadar's hook server is not reachable on 127.0.0.1:" +
                                                std::to_string(endpoint.asTCP()->port) + " (" + result.detail + ")");
            }
            return IntegrationStatus::error("Vazadar's hook server is not reachable at " + endpoint.asUnixSocket()->path +
                                            " (" + result.detail + ")");
        case SelfTestResult::Kind::tokenRejected: break;
    }
    return IntegrationStatus::error("Vazadar's hook server rejected the plugin's token (HTTP " + std::to_string(result.status) +
                                    "); reinstall the Claude Code plugin");
}

std::expected<IntegrationStatus, IntegrationFailure> ClaudeCodeIntegration::performInstall(const HookEndpoint& endpoint,
                                                                                            const std::string& token) {
    VAZADAR_DCHECK_ON(*queue_);
    lastLog_.clear();
    if (auto ok = HookEndpointRules::validate(endpoint, token); !ok) return failure(ok.error().description());
    const auto cli = locateCLI();
    if (!cli) return IntegrationStatus::cliNotFound();
    auto state = pluginState(*cli);
    if (state.kind == PluginState::Kind::listingFailed) state = pluginState(*cli);
    const bool keypad = env_.approvesFromKeypad();
    const bool away = env_.awayHoldEnabled();
    const std::string& id = env_.variant.id;
    const std::string pluginID = env_.variant.pluginID();
    auto probe = ClaudePlugin::files(endpoint, token, "0", keypad, away, id, env_.supportFolder());
    if (!probe) return failure(probe.error().description());
    const bool upToDate = PluginFileWriter::upToDate(*probe, env_.marketplaceDirectory);

    std::optional<std::string> previous = stringMember(readJSON(env_.marketplaceDirectory / pluginManifestPath), "version");
    if (!previous && state.kind == PluginState::Kind::listed && CLIVersion::parse(state.version)) previous = state.version;
    std::string version(versionFloor);
    if (previous) {
        if (upToDate) {
            version = *previous;
        } else {
            version = bumpedPluginVersion(*previous);
            if (*CLIVersion::parse(version) < *CLIVersion::parse(versionFloor)) version = std::string(versionFloor);
        }
    }
    auto files = ClaudePlugin::files(endpoint, token, version, keypad, away, id, env_.supportFolder());
    if (!files) return failure(files.error().description());
    if (auto written = PluginFileWriter::write(*files, env_.marketplaceDirectory); !written) return failure(written.error());
    for (const auto& path : ClaudePlugin::approvalFiles()) {
        if (std::ranges::any_of(*files, [&](const PluginFile& f) { return f.path == path; })) continue;
        std::error_code ec;
        const fs::path full = env_.marketplaceDirectory / path;
        if (!fs::exists(full, ec)) continue;
        fs::remove(full, ec);
        if (ec) return failure("Could not remove " + full.string() + ": " + ec.message());
    }

    std::optional<std::string> reason;
    auto commandLine = [&]() -> std::optional<std::string> {
        auto add = runClaude(*cli, {"plugin", "marketplace", "add", env_.marketplaceDirectory.string()});
        if (add.status != 0 || add.timedOut) return "marketplace add: " + add.combinedText();
        if (state.kind == PluginState::Kind::listed) {
            if (state.version != version) {
                auto update = runClaude(*cli, {"plugin", "update", pluginID});
                if (update.status != 0 || update.timedOut) lastLog_.push_back("update failed (non-fatal): " + update.combinedText());
            }
            if (!state.enabled) {
                auto enable = runClaude(*cli, {"plugin", "enable", pluginID});
                if ((enable.status != 0 || enable.timedOut) && enable.combinedText().find("already enabled") == std::string::npos) {
                    return "enable: " + enable.combinedText();
                }
            }
        } else {
            auto installed = runClaude(*cli, {"plugin", "install", pluginID});
            if (installed.status != 0 || installed.timedOut) return "install: " + installed.combinedText();
            if (state.kind == PluginState::Kind::listingFailed && previous != version) {
                auto update = runClaude(*cli, {"plugin", "update", pluginID});
                if (update.status != 0 || update.timedOut) lastLog_.push_back("update failed (non-fatal): " + update.combinedText());
            }
        }
        return std::nullopt;
    };
    reason = commandLine();
    if (!reason) {
        auto final = pluginState(*cli);
        if (final.kind == PluginState::Kind::listed && !final.enabled) {
            return failure("Claude Code reports the Vazadar plugin as disabled after install");
        }
    } else {
        lastLog_.push_back("CLI failed, editing settings.json instead: " + *reason);
        auto edited = settings().edit(SettingsFileEditor::addMarketplace(id, env_.marketplaceDirectory, pluginID));
        if (!edited) {
            return failure("Installing the Claude Code plugin failed. CLI: " + *reason +
                           ". settings.json: " + edited.error().description());
        }
    }
    if (auto errors = repairSiblingMarketplaces(cli); !errors.empty()) {
        return failure("Installing the Claude Code plugin failed: " + joined(errors, "; "));
    }
    if (!sessionsPredatingHooks().empty()) return IntegrationStatus::needsRestartOfSessions();
    return IntegrationStatus::installed(version);
}

std::expected<void, IntegrationFailure> ClaudeCodeIntegration::performUninstall() {
    VAZADAR_DCHECK_ON(*queue_);
    lastLog_.clear();
    std::vector<std::string> errors;
    const auto cli = locateCLI();
    const std::string& id = env_.variant.id;
    if (cli) {
        if (pluginState(*cli).kind == PluginState::Kind::listed) {
            auto removed = runClaude(*cli, {"plugin", "uninstall", env_.variant.pluginID()});
            if (removed.status != 0 && removed.combinedText().find("not found") == std::string::npos) {
                errors.push_back("uninstall: " + removed.combinedText());
            }
        }
        auto removed = runClaude(*cli, {"plugin", "marketplace", "remove", id});
        if (removed.status != 0 && removed.combinedText().find("not found") == std::string::npos) {
            errors.push_back("marketplace remove: " + removed.combinedText());
        }
    }
    auto repaired = repairSiblingMarketplaces(cli);
    errors.insert(errors.end(), repaired.begin(), repaired.end());
    if (auto cleaned = settings().removeMarketplace(id, env_.variant.pluginID()); !cleaned) {
        errors.push_back("settings.json: " + cleaned.error().description());
    }
    if (!errors.empty()) return failure("Removing the Claude Code plugin failed: " + joined(errors, "; "));
    return {};
}

}  // namespace vazadar
