#include "VazadarIntegration/ZCode/ZCodeIntegration.hpp"

#include <nlohmann/json.hpp>

#include "VazadarContracts/Session/IntegrationStatus.hpp"
#include "VazadarIntegration/Core/HookDeliveryLog.hpp"
#include "VazadarIntegration/Core/HookEndpointRules.hpp"
#include "VazadarIntegration/Core/IntegrationFiles.hpp"
#include "VazadarIntegration/Core/IntegrationOutdated.hpp"
#include "VazadarIntegration/ZCode/ZCodeConfigText.hpp"
#include "VazadarIntegration/ZCode/ZCodeConfigValidation.hpp"
#include "VazadarIntegration/ZCode/ZCodeHookEntries.hpp"
#include "VazadarIntegration/ZCode/ZCodeHookScript.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using ZCodeConfig::Node;

bool isBlank(std::string_view bytes) { return bytes.find_first_not_of(" \t\n\r") == std::string_view::npos; }

}  // namespace

ZCodeIntegration::ZCodeIntegration(ZCodeEnvironment environment)
    : environment_(std::move(environment)),
      file_(environment_.home, environment_.supportDirectory),
      queue_(std::make_unique<SerialQueue>("vazadar.integration.zcode")) {}

ZCodeIntegration::~ZCodeIntegration() = default;

const std::vector<std::string>& ZCodeIntegration::matcherExcludedTools() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (auto name : InteractiveTools::names()) out.emplace_back(name);
        out.emplace_back("CreateWorkflow");
        out.emplace_back("AmendWorkflow");
        return out;
    }();
    return names;
}

const std::string& ZCodeIntegration::permissionMatcher() {
    static const std::string matcher = [] {
        std::string names;
        for (const auto& name : matcherExcludedTools()) names += (names.empty() ? "" : "|") + name;
        return "^(?!(" + names + ")$).*";
    }();
    return matcher;
}

std::optional<fs::path> ZCodeIntegration::locate() const {
    return environment_.locateApp ? environment_.locateApp() : std::nullopt;
}

IntegrationStatus ZCodeIntegration::status() {
    return queue_->sync([&] { return currentStatus(); });
}

std::expected<IntegrationStatus, IntegrationFailure> ZCodeIntegration::install(const HookEndpoint& endpoint,
                                                                                const std::string& token) {
    auto result = queue_->sync([&] { return installHook(endpoint, token); });
    if (!result) return std::unexpected(IntegrationFailure{result.error()});
    return *result;
}

std::expected<void, IntegrationFailure> ZCodeIntegration::uninstall() {
    auto result = queue_->sync([&] { return removeHook(); });
    if (!result) return std::unexpected(IntegrationFailure{result.error()});
    return {};
}

std::string ZCodeIntegration::hookScriptText() const {
    return ZCodeHookScript::text(HookDeliveryLog::fileURL(environment_.supportDirectory).string());
}

Node ZCodeIntegration::hookEntry(bool awayHold) const {
    Node entry = Node::object();
    entry.setMember("type", Node::quoted("process"));
    entry.setMember("command", Node::quoted(environment_.scriptPath().string()));
    entry.setMember("args", Node::array({Node::quoted("PermissionRequest")}));
    entry.setMember("timeoutMs", Node::scalar(awayHold ? "620000" : "30000"));
    entry.setMember("statusMessage", Node::quoted("Waiting for Vazadar keypad"));
    entry.setMember("vazadar", Node::quoted("1"));
    return entry;
}

bool ZCodeIntegration::isOwnHook(const Node& entry) const {
    if (!ZCodeConfig::isMarked(entry)) return false;
    const auto* command = entry.member("command");
    const std::string path = command && command->isString() ? *command->string : std::string();
    return path == environment_.scriptPath().string() || !environment_.variant.isSiblingCommand(path);
}

std::string ZCodeIntegration::renderedFor(const Node& root, const std::optional<std::string>& reference) const {
    std::string text = ZCodeConfig::rendered(root);
    if (!reference || (!reference->empty() && reference->back() == '\n')) text += "\n";
    return text;
}

bool ZCodeIntegration::endpointFileIsCurrent(bool awayHold) const {
    auto bytes = IntegrationFiles::read(environment_.endpointFile());
    if (!bytes) return false;
    auto named = ZCodeHookScript::currentEndpoint(*bytes, awayHold);
    if (!named) return false;
    if (environment_.expectedHook) {
        if (auto expected = environment_.expectedHook(); expected && *expected != *named) return false;
    }
    return true;
}

std::expected<void, std::string> ZCodeIntegration::recordOriginal(const std::optional<std::string>& bytes) const {
    nlohmann::json record = {{"existed", bytes.has_value()}};
    if (bytes) record["text"] = unicode::sanitizeUTF8(*bytes);
    std::string encoded;
    try {
        encoded = record.dump();
    } catch (const nlohmann::json::exception& e) {
        return std::unexpected(std::string("Could not record ZCode's config: ") + e.what());
    }
    return file_.writeOwnFile(environment_.originalRecord(), encoded, 0600);
}

std::optional<ZCodeIntegration::Original> ZCodeIntegration::loadOriginal() const {
    auto bytes = IntegrationFiles::read(environment_.originalRecord());
    if (!bytes) return std::nullopt;
    const auto record = nlohmann::json::parse(*bytes, nullptr, false);
    if (record.is_discarded() || !record.is_object()) return std::nullopt;
    const auto existed = record.find("existed");
    if (existed == record.end() || !existed->is_boolean()) return std::nullopt;
    Original out{existed->get<bool>(), std::nullopt};
    if (const auto text = record.find("text"); text != record.end() && !text->is_null()) {
        if (!text->is_string()) return std::nullopt;
        out.text = text->get<std::string>();
    }
    return out;
}

IntegrationStatus ZCodeIntegration::currentStatus() const {
    VAZADAR_DCHECK_ON(*queue_);
    if (!locate()) return IntegrationStatus::cliNotFound();
    const bool approves = environment_.approvesFromKeypad();
    if (!approves && !ZCodeConfigFile::itemExists(environment_.scriptPath()) &&
        !ZCodeConfigFile::itemExists(environment_.originalRecord()) && !ZCodeConfigFile::itemExists(environment_.endpointFile())) {
        return IntegrationStatus::notInstalled();
    }
    auto read = file_.read();
    if (!read) {
        if (read.error().format) return IntegrationStatus::error("ZCode config.json " + read.error().message);
        return IntegrationStatus::error("Could not read ZCode config.json: " + read.error().message);
    }
    auto own = [this](const Node& entry) { return isOwnHook(entry); };
    const size_t count = read->root ? ZCodeConfig::ownHookCount(*read->root, own) : 0;
    if (!approves) {
        if (count > 0) {
            return IntegrationStatus::error(
                "Vazadar's hook is still in ~/.zcode/cli/config.json; turn Approve from the keypad on and off to remove it");
        }
        return IntegrationStatus::notInstalled();
    }
    const bool away = environment_.awayHoldEnabled();
    const auto script = IntegrationFiles::read(environment_.scriptPath());
    const bool current = read->root && count == 1 &&
                         ZCodeConfig::isCurrent(*read->root, hookEntry(away), permissionMatcher(), own) && script &&
                         *script == hookScriptText() && endpointFileIsCurrent(away);
    if (!current) return IntegrationOutdated::status(AgentKind::zcode);
    return IntegrationStatus::installed(std::string(version));
}

std::expected<IntegrationStatus, std::string> ZCodeIntegration::installHook(const HookEndpoint& endpoint,
                                                                            const std::string& token) {
    VAZADAR_DCHECK_ON(*queue_);
    if (auto ok = HookEndpointRules::validate(endpoint, token); !ok) return std::unexpected(ok.error().description());
    if (!locate()) return IntegrationStatus::cliNotFound();
    if (!environment_.approvesFromKeypad()) return currentStatus();
    if (endpoint.asTCP()) {
        return IntegrationStatus::error("Keypad approvals for ZCode need Vazadar's private socket; ZCode's config was left unchanged");
    }
    auto read = file_.read();
    if (!read) {
        if (read.error().format) return IntegrationStatus::error("ZCode config.json " + read.error().message + "; Vazadar left it unchanged");
        return std::unexpected(read.error().message);
    }
    auto own = [this](const Node& entry) { return isOwnHook(entry); };
    if (read->root) {
        const auto* hooks = read->root->member("hooks");
        const auto* enabled = hooks ? hooks->member("enabled") : nullptr;
        if ((!enabled || !enabled->isLiteral("true")) && ZCodeConfig::hasForeignHooks(*read->root)) {
            return IntegrationStatus::error(
                "ZCode's own hooks in config.json are turned off; keypad approvals would turn them on. Vazadar left the file unchanged");
        }
    }
    const bool away = environment_.awayHoldEnabled();
    const Node merged = ZCodeConfig::installing(hookEntry(away), read->root ? *read->root : Node::object(), permissionMatcher(), own);
    const std::string bytes = renderedFor(merged, read->bytes);
    auto reparsed = ZCodeConfig::parse(bytes);
    if (!reparsed || !ZCodeConfig::validate(*reparsed)) {
        return IntegrationStatus::error("Vazadar could not merge its hook into ZCode config.json; the file was left unchanged");
    }
    if (read->bytes && bytes != *read->bytes && file_.isReadOnly()) {
        return IntegrationStatus::error(std::string(ZCodeConfigFile::readOnlyMessage));
    }
    if (auto written = file_.writeOwnFile(environment_.scriptPath(), hookScriptText(), 0700); !written) {
        return std::unexpected(written.error());
    }
    if (auto written = file_.writeOwnFile(environment_.endpointFile(), ZCodeHookScript::endpointFileText(endpoint, token, away), 0600);
        !written) {
        return std::unexpected(written.error());
    }
    if (!read->root || ZCodeConfig::ownHookCount(*read->root, own) == 0) {
        if (auto recorded = recordOriginal(read->bytes); !recorded) return std::unexpected(recorded.error());
    }
    if (!read->bytes || bytes != *read->bytes) {
        if (auto written = file_.write(bytes, *read); !written) {
            if (written.error() == ZCodeConfigFile::changedMessage || written.error() == ZCodeConfigFile::readOnlyMessage) {
                return IntegrationStatus::error(written.error());
            }
            return std::unexpected(written.error());
        }
    }
    return IntegrationStatus::installed(std::string(version));
}

Node ZCodeIntegration::removingOwnHooks(const Node& root, const std::optional<Original>& record) const {
    auto own = [this](const Node& entry) { return isOwnHook(entry); };
    Node out = ZCodeConfig::removingOwnHooks(root, own);
    if (!record) return out;
    std::optional<Node> recordedRoot;
    if (record->text) {
        if (auto parsed = ZCodeConfig::parse(*record->text)) recordedRoot = std::move(*parsed);
    }
    const Node* recordedHooks = recordedRoot ? recordedRoot->member("hooks") : nullptr;
    const Node* recordedEvents = recordedHooks ? recordedHooks->member("events") : nullptr;
    const auto* current = out.member("hooks");
    if (!current) return out;
    Node hooks = *current;
    if (const auto* currentEvents = hooks.member("events")) {
        Node events = *currentEvents;
        const auto* list = events.member("PermissionRequest");
        const bool recordedList = recordedEvents && recordedEvents->member("PermissionRequest");
        if (!recordedList && list && list->isArray() && list->elements.empty()) events = events.removingMembers("PermissionRequest");
        if (!recordedEvents && events.isObject() && events.members.empty()) {
            hooks = hooks.removingMembers("events");
        } else {
            hooks.setMember("events", std::move(events));
        }
    }
    const auto* enabled = hooks.member("enabled");
    if (enabled && enabled->isLiteral("true") && ZCodeConfig::equivalent(hooks.member("events"), recordedEvents)) {
        if (const auto* recordedEnabled = recordedHooks ? recordedHooks->member("enabled") : nullptr) {
            hooks.setMember("enabled", *recordedEnabled);
        } else {
            hooks = hooks.removingMembers("enabled");
        }
    }
    if (!recordedHooks && hooks.isObject() && hooks.members.empty()) return out.removingMembers("hooks");
    out.setMember("hooks", std::move(hooks));
    return out;
}

std::expected<void, std::string> ZCodeIntegration::removeHook() {
    VAZADAR_DCHECK_ON(*queue_);
    auto read = file_.read();
    if (!read) {
        if (read.error().format) return std::unexpected("ZCode config.json " + read.error().message + "; Vazadar left it unchanged");
        return std::unexpected(read.error().message);
    }
    auto own = [this](const Node& entry) { return isOwnHook(entry); };
    if (read->bytes && read->root && ZCodeConfig::ownHookCount(*read->root, own) >= 1) {
        if (file_.isReadOnly()) return std::unexpected(std::string(ZCodeConfigFile::readOnlyMessage));
        const auto record = loadOriginal();
        std::optional<std::optional<std::string>> replacement;
        if (record && !(record->existed && !record->text)) {
            for (bool away : {false, true}) {
                std::optional<Node> base;
                if (record->existed && !isBlank(*record->text)) {
                    auto parsed = ZCodeConfig::parse(*record->text);
                    if (!parsed) continue;
                    base = std::move(*parsed);
                } else {
                    base = Node::object();
                }
                const Node candidate = ZCodeConfig::installing(hookEntry(away), *base, permissionMatcher(), own);
                if (renderedFor(candidate, record->text) == *read->bytes) {
                    replacement = record->text;
                    break;
                }
            }
        }
        if (!replacement) {
            const std::string stripped = renderedFor(removingOwnHooks(*read->root, record), read->bytes);
            auto reparsed = ZCodeConfig::parse(stripped);
            if (!reparsed || !ZCodeConfig::validate(*reparsed)) {
                return std::unexpected(
                    std::string("Vazadar could not remove its hook from ZCode config.json; the file was left unchanged"));
            }
            if (record && !record->existed && reparsed->isObject() && reparsed->members.empty()) {
                replacement = std::optional<std::string>{};
            } else {
                replacement = stripped;
            }
        }
        if (auto written = file_.write(*replacement, *read); !written) return written;
    }
    for (const auto& path : {environment_.endpointFile(), environment_.scriptPath(), environment_.originalRecord()}) {
        if (auto removed = file_.removeIfPresent(path); !removed) return removed;
    }
    ZCodeConfigFile::removeDirectoryIfEmpty(environment_.supportDirectory / "zcode-hooks");
    ZCodeConfigFile::removeDirectoryIfEmpty(environment_.supportDirectory / "bin");
    return {};
}

}  // namespace vazadar
