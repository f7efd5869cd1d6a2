#include "VazadarIntegration/Codex/CodexIntegration.hpp"

#include <system_error>

#include <nlohmann/json.hpp>

#include "VazadarContracts/Session/HookEventName.hpp"
#include "VazadarIntegration/Codex/CodexHookScript.hpp"
#include "VazadarIntegration/Core/HookCurlConfig.hpp"
#include "VazadarIntegration/Core/HookDeliveryLog.hpp"
#include "VazadarIntegration/Core/HookEndpointRules.hpp"
#include "VazadarIntegration/Core/IntegrationFiles.hpp"
#include "VazadarIntegration/Core/IntegrationOutdated.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;

std::unexpected<IntegrationFailure> failure(std::string text) { return std::unexpected(IntegrationFailure{std::move(text)}); }

bool isBlank(std::string_view bytes) {
    return bytes.find_first_not_of(" \t\n\r") == std::string_view::npos;
}

bool isJSONObject(std::string_view bytes) {
    const auto value = nlohmann::json::parse(bytes, nullptr, false);
    return !value.is_discarded() && value.is_object();
}

std::string curlPath(const std::string& token, const std::string& event) { return "/h/" + token + "/codex/" + event; }

std::expected<void, IntegrationFailure> writeOwnFile(const fs::path& path, std::string_view bytes, unsigned mode) {
    auto failed = [&](const std::string& why) { return failure("Could not write " + path.string() + ": " + why); };
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) return failed(ec.message());
    if (auto set = IntegrationFiles::setMode(path.parent_path(), 0700); !set) return failed(set.error());
    const auto old = IntegrationFiles::read(path);
    if (!old || *old != bytes) {
        if (auto written = IntegrationFiles::writeAtomically(path, bytes, mode); !written) return failed(written.error());
    }
    if (auto set = IntegrationFiles::setMode(path, mode); !set) return failed(set.error());
    return {};
}

std::expected<void, IntegrationFailure> removeIfPresent(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return {};
    fs::remove(path, ec);
    if (ec) return failure("Could not remove " + path.string() + ": " + ec.message());
    return {};
}

void removeFolderIfEmpty(const fs::path& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec) && fs::is_empty(path, ec) && !ec) fs::remove(path, ec);
}

}  // namespace

CodexIntegration::CodexIntegration(CodexEnvironment environment)
    : environment_(std::move(environment)), queue_(std::make_unique<SerialQueue>("vazadar.integration.codex")) {}

CodexIntegration::~CodexIntegration() = default;

std::optional<fs::path> CodexIntegration::locate() const {
    return environment_.locateApp ? environment_.locateApp() : std::nullopt;
}

IntegrationStatus CodexIntegration::status() {
    return queue_->sync([&] { return currentStatus(); });
}

std::expected<IntegrationStatus, IntegrationFailure> CodexIntegration::install(const HookEndpoint& endpoint,
                                                                                const std::string& token) {
    return queue_->sync([&] { return performInstall(endpoint, token); });
}

std::expected<void, IntegrationFailure> CodexIntegration::uninstall() {
    return queue_->sync([&] { return performUninstall(); });
}

std::string CodexIntegration::hookCommand(const std::string& event) const {
    return "\"" + environment_.scriptPath().string() + "\" " + event;
}

std::string CodexIntegration::scriptText() const {
    return CodexHookScript::text(HookDeliveryLog::fileURL(environment_.supportDirectory).string());
}

CodexHooksFile::Commands CodexIntegration::commands() const {
    CodexHooksFile::Commands out;
    for (const auto& event : HookEventName::codexEvents()) out[event.rawValue] = hookCommand(event.rawValue);
    return out;
}

std::expected<bool, CodexHooksFile::FormatError> CodexIntegration::hasAllHooks(std::string_view bytes, bool exact) const {
    auto table = CodexHooksFile::installedCommands(bytes, environment_);
    if (!table) return std::unexpected(table.error());
    const auto shapes = CodexHooksFile::installedShapes(bytes, environment_);
    if (exact && table->size() != HookEventName::codexEvents().size()) return false;
    for (const auto& event : HookEventName::codexEvents()) {
        const auto listed = table->find(event.rawValue);
        const auto shaped = shapes.find(event.rawValue);
        if (listed == table->end() || listed->second != std::vector<std::string>{hookCommand(event.rawValue)}) return false;
        if (shaped == shapes.end() ||
            shaped->second != std::vector<CodexHooksFile::HandlerShape>{CodexHooksFile::currentShape(event.rawValue, false)}) {
            return false;
        }
    }
    return true;
}

std::optional<HookEndpoint> CodexIntegration::curlConfigEndpoint(const std::string& event) const {
    const auto bytes = IntegrationFiles::read(environment_.curlConfig(event));
    if (!bytes) return std::nullopt;
    auto config = HookCurlConfig::read(*bytes);
    if (!config || !config->endpoint.asUnixSocket()) return std::nullopt;
    const auto& s = config->segments;
    if (s.size() != 4 || s[0] != "h" || s[2] != AgentKind::codex.rawValue || s[3] != event) return std::nullopt;
    if (*bytes != HookCurlConfig::text(config->endpoint, curlPath(s[1], event))) return std::nullopt;
    return config->endpoint;
}

std::expected<std::string, CodexHooksFile::FormatError> CodexIntegration::mergedHooks(
    const std::optional<std::string>& prior, const std::set<std::string>& waiting) const {
    if (prior && !isBlank(*prior)) {
        if (waiting.empty()) {
            auto exact = hasAllHooks(*prior, true);
            if (exact && *exact) return *prior;
        }
        auto removed = CodexHooksFile::removingOwnGroups(*prior, environment_);
        if (!removed) return removed;
        return CodexHooksFile::merging(*removed, commands(), waiting);
    }
    return CodexHooksFile::freshFile(commands(), waiting);
}

IntegrationStatus CodexIntegration::currentStatus() const {
    VAZADAR_DCHECK_ON(*queue_);
    if (!locate()) return IntegrationStatus::cliNotFound();
    std::error_code ec;
    if (!fs::exists(environment_.hooksFile(), ec)) return IntegrationStatus::notInstalled();
    auto bytes = IntegrationFiles::readReporting(environment_.hooksFile());
    if (!bytes) return IntegrationStatus::error("Could not read Codex hooks.json: " + bytes.error());
    if (isBlank(*bytes)) return IntegrationStatus::notInstalled();
    auto table = CodexHooksFile::installedCommands(*bytes, environment_);
    if (!table) return IntegrationStatus::error("Codex hooks.json " + table.error().message);
    if (table->empty()) return IntegrationStatus::notInstalled();
    const auto outdated = IntegrationOutdated::status(AgentKind::codex);
    auto all = hasAllHooks(*bytes, false);
    if (!all || !*all) return outdated;
    // Every configuration names the same socket and token, so a token change reads as outdated.
    std::optional<std::pair<HookEndpoint, std::string>> shared;
    for (const auto& event : HookEventName::codexEvents()) {
        auto endpoint = curlConfigEndpoint(event.rawValue);
        if (!endpoint) return outdated;
        auto config = HookCurlConfig::read(*IntegrationFiles::read(environment_.curlConfig(event.rawValue)));
        std::pair<HookEndpoint, std::string> current{*endpoint, config->segments[1]};
        if (shared && *shared != current) return outdated;
        shared = current;
    }
    if (environment_.expectedHook && shared) {
        if (auto expected = environment_.expectedHook(); expected && *expected != *shared) return outdated;
    }
    const auto script = IntegrationFiles::read(environment_.scriptPath());
    if (!script || *script != scriptText()) return outdated;
    return IntegrationStatus::installed(std::string(version));
}

std::expected<IntegrationStatus, IntegrationFailure> CodexIntegration::performInstall(const HookEndpoint& endpoint,
                                                                                       const std::string& token) {
    VAZADAR_DCHECK_ON(*queue_);
    if (auto ok = HookEndpointRules::validate(endpoint, token); !ok) return failure(ok.error().description());
    const std::string scriptPath = environment_.scriptPath().string();
    if (!HookEndpointRules::validateSupportFolder(scriptPath)) {
        return failure("The Vazadar support folder path " + scriptPath + " cannot be used in a Codex hook command");
    }
    if (!locate()) return IntegrationStatus::cliNotFound();
    std::optional<std::string> prior;
    std::error_code ec;
    if (fs::exists(environment_.hooksFile(), ec)) {
        auto bytes = IntegrationFiles::readReporting(environment_.hooksFile());
        if (!bytes) return failure("Could not read Codex hooks.json: " + bytes.error());
        prior = std::move(*bytes);
    }
    auto merged = mergedHooks(prior, {});
    if (!merged) return IntegrationStatus::error("Codex hooks.json " + merged.error().message + "; Vazadar left it unchanged");
    if (!isJSONObject(*merged)) {
        return IntegrationStatus::error("Vazadar could not merge its hooks into Codex hooks.json; the file was left unchanged");
    }
    if (auto written = writeOwnFile(environment_.scriptPath(), scriptText(), 0700); !written) return std::unexpected(written.error());
    for (const auto& event : HookEventName::codexEvents()) {
        auto written = writeOwnFile(environment_.curlConfig(event.rawValue),
                                    HookCurlConfig::text(endpoint, curlPath(token, event.rawValue)), 0600);
        if (!written) return std::unexpected(written.error());
    }
    if (prior) {
        auto table = CodexHooksFile::installedCommands(*prior, environment_);
        if (table && table->empty()) {
            const auto backup = IntegrationFiles::read(environment_.backupFile());
            if (!backup || *backup != *prior) {
                auto written = IntegrationFiles::writeKeepingPermissions(environment_.backupFile(), *prior, environment_.hooksFile());
                if (!written) return failure(written.error());
            }
        }
        if (*merged == *prior) return IntegrationStatus::installed(std::string(version));
    }
    auto written = IntegrationFiles::writeKeepingPermissions(environment_.hooksFile(), *merged, environment_.hooksFile());
    if (!written) return failure(written.error());
    return IntegrationStatus::installed(std::string(version));
}

std::expected<void, IntegrationFailure> CodexIntegration::performUninstall() {
    VAZADAR_DCHECK_ON(*queue_);
    std::error_code ec;
    const fs::path hooksFile = environment_.hooksFile();
    bool handled = false;
    if (fs::exists(hooksFile, ec)) {
        auto read = IntegrationFiles::readReporting(hooksFile);
        if (!read) return failure("Could not read Codex hooks.json: " + read.error());
        const std::string current = std::move(*read);
        if (!isBlank(current)) {
            if (auto checked = CodexHooksFile::layout(current); !checked) {
                return failure("Codex hooks.json " + checked.error().message + "; Vazadar left it unchanged");
            }
        }
        const auto backup = IntegrationFiles::read(environment_.backupFile());
        std::optional<std::string> replacement;
        for (const auto& waiting : {std::set<std::string>{}, std::set<std::string>{HookEventName::permissionRequest.rawValue}}) {
            if (backup) {
                auto merged = mergedHooks(*backup, waiting);
                if (merged && *merged == current) {
                    replacement = *backup;
                    break;
                }
            } else {
                auto merged = mergedHooks(std::nullopt, waiting);
                if (merged && *merged == current) {
                    if (auto removed = removeIfPresent(hooksFile); !removed) return removed;
                    handled = true;
                    break;
                }
            }
        }
        if (!handled) {
            if (!replacement) {
                if (!isBlank(current)) {
                    auto removed = CodexHooksFile::removingOwnGroups(current, environment_);
                    if (!removed) return failure("Codex hooks.json " + removed.error().message + "; Vazadar left it unchanged");
                    replacement = std::move(*removed);
                } else {
                    replacement = current;
                }
                if (!isBlank(*replacement) && !isJSONObject(*replacement)) {
                    return failure("Vazadar could not remove its hooks from Codex hooks.json; the file was left unchanged");
                }
            }
            if (*replacement != current) {
                auto written = IntegrationFiles::writeKeepingPermissions(hooksFile, *replacement, hooksFile);
                if (!written) return failure(written.error());
            }
        }
    }
    for (const auto& event : HookEventName::codexEvents()) {
        if (auto removed = removeIfPresent(environment_.curlConfig(event.rawValue)); !removed) return removed;
    }
    if (auto removed = removeIfPresent(environment_.scriptPath()); !removed) return removed;
    removeFolderIfEmpty(environment_.supportDirectory / "codex-hooks");
    removeFolderIfEmpty(environment_.supportDirectory / "bin");
    return {};
}

}  // namespace vazadar
