#include "VazadarIntegration/Antigravity/AntigravityIntegration.hpp"

#include "VazadarIntegration/ZCode/ZCodeConfigText.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using ZCodeConfig::Node;

StatusHookFrame::Names antigravityNames() {
    return {AgentKind::antigravity,
            "Antigravity",
            ".gemini/config/hooks.json",
            "hooks.json",
            "vazadar-antigravity-hook",
            "antigravity-hooks",
            "original-hooks.json",
            "last-hooks.json",
            AntigravityIntegration::hookEvents()};
}

std::string shellQuoted(const std::string& path) {
    std::string out = "'";
    for (char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// One final line feed exactly when the reference ended with one; one for an absent file.
std::string withFinalLineFeed(std::string text, const std::optional<std::string>& reference) {
    if (!reference || (!reference->empty() && reference->back() == '\n')) text += "\n";
    return text;
}

}  // namespace

AntigravityIntegration::AntigravityIntegration(Environment environment)
    : frame_(antigravityNames(), std::move(environment)),
      queue_(std::make_unique<SerialQueue>("vazadar.integration.antigravity")) {}

AntigravityIntegration::~AntigravityIntegration() = default;

const std::vector<std::string>& AntigravityIntegration::hookEvents() {
    static const std::vector<std::string> events = {"PreInvocation", "PostInvocation", "PostToolUse", "Stop"};
    return events;
}

std::optional<fs::path> AntigravityIntegration::locate() const {
    const auto& locateApp = frame_.environment().locateApp;
    return locateApp ? locateApp() : std::nullopt;
}

IntegrationStatus AntigravityIntegration::status() {
    return queue_->sync([&] { return currentStatus(); });
}

std::expected<IntegrationStatus, IntegrationFailure> AntigravityIntegration::install(const HookEndpoint& endpoint,
                                                                                      const std::string& token) {
    auto result = queue_->sync([&] { return installHooks(endpoint, token); });
    if (!result) return std::unexpected(IntegrationFailure{result.error()});
    return *result;
}

std::expected<void, IntegrationFailure> AntigravityIntegration::uninstall() {
    auto result = queue_->sync([&] { return removeHooks(); });
    if (!result) return std::unexpected(IntegrationFailure{result.error()});
    return {};
}

std::string AntigravityIntegration::statusKey() const { return frame_.environment().variant.id + "-status"; }

Node AntigravityIntegration::handler(const std::string& event) const {
    Node out = Node::object();
    out.setMember("type", Node::quoted("command"));
    out.setMember("command", Node::quoted(shellQuoted(frame_.scriptPath().string()) + " " + event));
    out.setMember("timeout", Node::scalar("3"));
    return out;
}

Node AntigravityIntegration::statusEntry() const {
    Node entry = Node::object();
    for (const auto& event : hookEvents()) {
        if (event == "PostToolUse") {
            Node group = Node::object();
            group.setMember("matcher", Node::quoted("*"));
            group.setMember("hooks", Node::array({handler(event)}));
            entry.setMember(event, Node::array({group}));
        } else {
            entry.setMember(event, Node::array({handler(event)}));
        }
    }
    return entry;
}

bool AntigravityIntegration::isOwnEntry(const Node& entry) const {
    if (const auto* enabled = entry.member("enabled"); enabled && !enabled->isLiteral("true") && !enabled->isLiteral("false")) {
        return false;
    }
    const Node rest = entry.removingMembers("enabled");
    const Node wanted = statusEntry();
    return ZCodeConfig::equivalent(&rest, &wanted);
}

std::vector<std::string> AntigravityIntegration::siblingStatusKeys(const Node& root) const {
    std::vector<std::string> keys;
    for (const auto& sibling : frame_.environment().variant.siblings) {
        const std::string key = sibling.id + "-status";
        if (const auto* value = root.member(key); value && isOwnEntry(*value)) keys.push_back(key);
    }
    return keys;
}

std::expected<Node, std::string> AntigravityIntegration::parseHooksDocument(const std::optional<std::string>& bytes) const {
    auto root = ZCodeConfig::parse(bytes ? std::string_view(*bytes) : std::string_view("{}"));
    if (!root) return std::unexpected("Antigravity hooks.json " + root.error().message + "; it was left unchanged");
    if (!root->isObject()) return std::unexpected(std::string("Antigravity hooks.json is not an object; it was left unchanged"));
    return std::move(*root);
}

IntegrationStatus AntigravityIntegration::currentStatus() const {
    VAZADAR_DCHECK_ON(*queue_);
    if (!locate()) return IntegrationStatus::cliNotFound();
    auto bytes = frame_.files().readBoundedBytes(frame_.configurationPath());
    if (!bytes) return IntegrationStatus::error(bytes.error());
    if (!*bytes) return IntegrationStatus::notInstalled();
    auto root = ZCodeConfig::parse(**bytes);
    if (!root || !root->isObject()) return IntegrationStatus::notInstalled();
    for (const auto& key : siblingStatusKeys(*root)) {
        const auto* value = root->member(key);
        const auto* enabled = value->isObject() ? value->member("enabled") : nullptr;
        if (!enabled || !enabled->isLiteral("false")) return frame_.outdated();
    }
    const auto* own = root->member(statusKey());
    if (!own) return IntegrationStatus::notInstalled();
    if (!isOwnEntry(*own)) {
        return IntegrationStatus::error("Antigravity\u2019s " + statusKey() + " hook was edited; reinstall was not attempted");
    }
    if (const auto* enabled = own->member("enabled"); enabled && enabled->isLiteral("false")) return IntegrationStatus::notInstalled();
    return frame_.supportFilesStatus();
}

std::expected<IntegrationStatus, std::string> AntigravityIntegration::installHooks(const HookEndpoint& endpoint,
                                                                                   const std::string& token) {
    VAZADAR_DCHECK_ON(*queue_);
    auto checked = frame_.checkInstall(endpoint, token);
    if (!checked) return std::unexpected(checked.error());
    if (*checked) return **checked;
    auto current = frame_.files().readBoundedBytes(frame_.configurationPath());
    if (!current) return std::unexpected(current.error());
    auto root = parseHooksDocument(*current);
    if (!root) return std::unexpected(root.error());
    const auto* own = root->member(statusKey());
    if (own && !isOwnEntry(*own)) {
        return std::unexpected("Antigravity already has a different " + statusKey() + " hook; the file was left unchanged");
    }
    const auto siblings = siblingStatusKeys(*root);
    if (!own && siblings.empty()) {
        if (auto kept = frame_.keepOriginal(*current, "{}"); !kept) return std::unexpected(kept.error());
    }
    if (auto written = frame_.writeScriptAndCurlFiles(endpoint, token); !written) return std::unexpected(written.error());
    Node updated = *root;
    for (const auto& key : siblings) updated = updated.removingMembers(key);
    updated.setMember(statusKey(), statusEntry());
    const std::string bytes = withFinalLineFeed(ZCodeConfig::rendered(updated), *current);
    if (!*current || bytes != **current) {
        if (auto written = frame_.writeConfiguration(bytes, *current); !written) return std::unexpected(written.error());
    }
    if (auto written = frame_.writeVersion(); !written) return std::unexpected(written.error());
    return IntegrationStatus::installed(std::string(StatusHookFrame::version));
}

std::expected<void, std::string> AntigravityIntegration::removeHooks() {
    VAZADAR_DCHECK_ON(*queue_);
    auto current = frame_.files().readBoundedBytes(frame_.configurationPath());
    if (!current) return std::unexpected(current.error());
    auto root = parseHooksDocument(*current);
    if (!root) return std::unexpected(root.error());
    std::vector<std::string> keys;
    const auto* own = root->member(statusKey());
    if (own) keys.push_back(statusKey());
    for (const auto& key : siblingStatusKeys(*root)) keys.push_back(key);
    if (!keys.empty()) {
        if (own && !isOwnEntry(*own)) {
            return std::unexpected("Antigravity's " + statusKey() + " hook was edited; the file was left unchanged");
        }
        Node stripped = *root;
        for (const auto& key : keys) stripped = stripped.removingMembers(key);
        auto original = frame_.files().readBoundedBytes(frame_.originalCopyPath());
        if (!original) return std::unexpected(original.error());
        std::string bytes;
        std::optional<Node> originalRoot;
        if (*original) {
            auto parsed = parseHooksDocument(*original);
            if (!parsed) return std::unexpected(parsed.error());
            originalRoot = std::move(*parsed);
        }
        if (originalRoot && ZCodeConfig::equivalent(&stripped, &*originalRoot)) {
            bytes = **original;
        } else {
            bytes = ZCodeConfig::rendered(stripped);
            if (*current && !(*current)->empty() && (*current)->back() == '\n') bytes += "\n";
        }
        if (auto written = frame_.writeConfiguration(bytes, *current); !written) return std::unexpected(written.error());
    }
    frame_.removeCurlFiles();
    return {};
}

}  // namespace vazadar
