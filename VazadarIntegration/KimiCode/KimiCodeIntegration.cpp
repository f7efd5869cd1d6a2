#include "VazadarIntegration/KimiCode/KimiCodeIntegration.hpp"

#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/Files/PathStatus.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;

StatusHookFrame::Names kimiNames() {
    return {AgentKind::kimiCode,
            "Kimi Code",
            ".kimi-code/config.toml",
            "config.toml",
            "vazadar-kimi-hook",
            "kimi-hooks",
            "original-config.toml",
            "last-config.toml",
            KimiCodeBlocks::hookEvents()};
}

bool hasControlCharacter(std::string_view text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) return true;
    }
    return false;
}

}  // namespace

KimiCodeIntegration::KimiCodeIntegration(Environment environment)
    : frame_(kimiNames(), std::move(environment)),
      blocks_(frame_.environment().variant.id, frame_.scriptPath().string()),
      queue_(std::make_unique<SerialQueue>("vazadar.integration.kimi-code")) {}

KimiCodeIntegration::~KimiCodeIntegration() = default;

KimiCodeIntegration::Environment KimiCodeIntegration::defaultEnvironment() {
    auto environment = StatusHookEnvironment::standard();
    environment.locateApp = locator(environment.home, {});
    return environment;
}

std::function<std::optional<fs::path>()> KimiCodeIntegration::locator(fs::path home,
                                                                      std::function<std::optional<fs::path>()> locateDesktopApp) {
    return [cli = home / ".kimi-code/bin/kimi", desktop = std::move(locateDesktopApp)]() -> std::optional<fs::path> {
        if (desktop) {
            if (auto app = desktop()) return app;
        }
        if (isExecutableFile(cli)) return cli;
        return std::nullopt;
    };
}

std::optional<fs::path> KimiCodeIntegration::locate() const {
    const auto& locateApp = frame_.environment().locateApp;
    return locateApp ? locateApp() : std::nullopt;
}

IntegrationStatus KimiCodeIntegration::status() {
    return queue_->sync([&] { return currentStatus(); });
}

std::expected<IntegrationStatus, IntegrationFailure> KimiCodeIntegration::install(const HookEndpoint& endpoint,
                                                                                   const std::string& token) {
    auto result = queue_->sync([&] { return installHooks(endpoint, token); });
    if (!result) return std::unexpected(IntegrationFailure{result.error()});
    return *result;
}

std::expected<void, IntegrationFailure> KimiCodeIntegration::uninstall() {
    auto result = queue_->sync([&] { return removeHooks(); });
    if (!result) return std::unexpected(IntegrationFailure{result.error()});
    return {};
}

std::string KimiCodeIntegration::editedMessage(std::string_view tail) const {
    return "Kimi Code\u2019s " + frame_.environment().variant.id + "-status hooks were edited; " + std::string(tail);
}

IntegrationStatus KimiCodeIntegration::currentStatus() const {
    VAZADAR_DCHECK_ON(*queue_);
    if (!locate()) return IntegrationStatus::cliNotFound();
    auto bytes = frame_.files().readBoundedBytes(frame_.configurationPath());
    if (!bytes) return IntegrationStatus::error(bytes.error());
    if (!*bytes || !unicode::isValidUTF8(**bytes)) return IntegrationStatus::notInstalled();
    const std::string& text = **bytes;
    if (text.find(blocks_.startMarker()) == std::string::npos || text.find(blocks_.endMarker()) == std::string::npos) {
        return IntegrationStatus::notInstalled();
    }
    if (!blocks_.isBlockCurrent(text)) return IntegrationStatus::error(editedMessage("reinstall was not attempted"));
    return frame_.supportFilesStatus();
}

std::expected<IntegrationStatus, std::string> KimiCodeIntegration::installHooks(const HookEndpoint& endpoint,
                                                                                const std::string& token) {
    VAZADAR_DCHECK_ON(*queue_);
    auto checked = frame_.checkInstall(endpoint, token);
    if (!checked) return std::unexpected(checked.error());
    if (*checked) return **checked;
    // A control character would end the TOML basic string early.
    if (hasControlCharacter(frame_.scriptPath().string())) return std::unexpected("Kimi Code hook path contains a control character");
    auto current = frame_.files().readBoundedBytes(frame_.configurationPath());
    if (!current) return std::unexpected(current.error());
    if (*current && !unicode::isValidUTF8(**current)) {
        return std::unexpected(std::string("Kimi Code config.toml is not UTF-8 text; it was left unchanged"));
    }
    const std::string text = current->value_or("");
    const bool marked = text.find(blocks_.startMarker()) != std::string::npos;
    if (marked && !blocks_.isBlockCurrent(text)) {
        return std::unexpected("Kimi Code already has a different " + frame_.environment().variant.id +
                               "-status block; the file was left unchanged");
    }
    if (!marked) {
        if (auto kept = frame_.keepOriginal(*current, ""); !kept) return std::unexpected(kept.error());
    }
    if (auto written = frame_.writeScriptAndCurlFiles(endpoint, token); !written) return std::unexpected(written.error());
    const std::string placed = blocks_.placing(text);
    if (!*current || placed != **current) {
        if (auto written = frame_.writeConfiguration(placed, *current); !written) return std::unexpected(written.error());
    }
    if (auto written = frame_.writeVersion(); !written) return std::unexpected(written.error());
    return IntegrationStatus::installed(std::string(StatusHookFrame::version));
}

std::expected<void, std::string> KimiCodeIntegration::removeHooks() {
    VAZADAR_DCHECK_ON(*queue_);
    auto current = frame_.files().readBoundedBytes(frame_.configurationPath());
    if (!current) return std::unexpected(current.error());
    const bool readable = *current && unicode::isValidUTF8(**current);
    const std::string text = readable ? **current : std::string();
    if (readable && text.find(blocks_.startMarker()) != std::string::npos && text.find(blocks_.endMarker()) != std::string::npos) {
        if (!blocks_.isBlockCurrent(text)) return std::unexpected(editedMessage("the file was left unchanged"));
        if (blocks_.removalRange(text)) {
            if (auto written = frame_.writeConfiguration(blocks_.removing(text), *current); !written) {
                return std::unexpected(written.error());
            }
            std::error_code ec;
            fs::remove(frame_.originalCopyPath(), ec);
            fs::remove(frame_.lastCopyPath(), ec);
        }
    }
    frame_.removeCurlFiles();
    return {};
}

}  // namespace vazadar
