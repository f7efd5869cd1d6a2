#pragma once
// Lets the keypad answer ZCode's permission requests: one process hook for PermissionRequest
// in ~/.zcode/cli/config.json running a generated script that waits for the keypad's decision.
// The file's state before the first change is recorded so removal can give it back exactly.
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "VazadarContracts/Session/AgentIntegrating.hpp"
#include "VazadarIntegration/ZCode/ZCodeConfigFile.hpp"
#include "VazadarIntegration/ZCode/ZCodeEnvironment.hpp"

namespace vazadar {

class SerialQueue;

class ZCodeIntegration final : public AgentIntegrating {
public:
    static constexpr std::string_view version = "1.0.1";

    // config.json before the first change: whether it existed and its text.
    struct Original {
        bool existed = false;
        std::optional<std::string> text;
        bool operator==(const Original&) const = default;
    };

    explicit ZCodeIntegration(ZCodeEnvironment environment);
    ~ZCodeIntegration() override;

    // Names the matcher keeps away from the hook.
    static const std::vector<std::string>& matcherExcludedTools();
    // "^(?!(<excluded names joined by |>)$).*"
    static const std::string& permissionMatcher();

    AgentKind kind() const override { return AgentKind::zcode; }
    std::optional<std::filesystem::path> locate() const override;
    IntegrationStatus status() override;
    std::expected<IntegrationStatus, IntegrationFailure> install(const HookEndpoint& endpoint,
                                                                  const std::string& token) override;
    std::expected<void, IntegrationFailure> uninstall() override;

    std::string hookScriptText() const;
    ZCodeConfig::Node hookEntry(bool awayHold) const;
    // Marked, and at this build's script path or at least not at a sibling build's.
    bool isOwnHook(const ZCodeConfig::Node& entry) const;

private:
    IntegrationStatus currentStatus() const;
    std::expected<IntegrationStatus, std::string> installHook(const HookEndpoint& endpoint, const std::string& token);
    std::expected<void, std::string> removeHook();
    bool endpointFileIsCurrent(bool awayHold) const;
    std::expected<void, std::string> recordOriginal(const std::optional<std::string>& bytes) const;
    std::optional<Original> loadOriginal() const;
    ZCodeConfig::Node removingOwnHooks(const ZCodeConfig::Node& root, const std::optional<Original>& record) const;
    std::string renderedFor(const ZCodeConfig::Node& root, const std::optional<std::string>& reference) const;

    ZCodeEnvironment environment_;
    ZCodeConfigFile file_;
    std::unique_ptr<SerialQueue> queue_;
};

}  // namespace vazadar
