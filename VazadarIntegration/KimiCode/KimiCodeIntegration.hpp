#pragma once
// Kimi Code's report-only status hooks: a managed block of [[hooks]] tables in
// ~/.kimi-code/config.toml running a generated script that posts each event to the hook
// server and answers "{}".
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "VazadarContracts/Session/AgentIntegrating.hpp"
#include "VazadarIntegration/Core/StatusHookEnvironment.hpp"
#include "VazadarIntegration/Core/StatusHookFrame.hpp"
#include "VazadarIntegration/KimiCode/KimiCodeBlocks.hpp"

namespace vazadar {

class SerialQueue;

class KimiCodeIntegration final : public AgentIntegrating {
public:
    using Environment = StatusHookEnvironment;

    explicit KimiCodeIntegration(Environment environment);
    ~KimiCodeIntegration() override;

    // Home and support folder from AppPaths, located by its command line.
    static Environment defaultEnvironment();
    // The desktop app from `locateDesktopApp`, else an executable <home>/.kimi-code/bin/kimi.
    static std::function<std::optional<std::filesystem::path>()> locator(
        std::filesystem::path home, std::function<std::optional<std::filesystem::path>()> locateDesktopApp);

    AgentKind kind() const override { return AgentKind::kimiCode; }
    std::optional<std::filesystem::path> locate() const override;
    IntegrationStatus status() override;
    std::expected<IntegrationStatus, IntegrationFailure> install(const HookEndpoint& endpoint,
                                                                  const std::string& token) override;
    std::expected<void, IntegrationFailure> uninstall() override;

    const StatusHookFrame& frame() const { return frame_; }
    const KimiCodeBlocks& blocks() const { return blocks_; }

private:
    IntegrationStatus currentStatus() const;
    std::expected<IntegrationStatus, std::string> installHooks(const HookEndpoint& endpoint, const std::string& token);
    std::expected<void, std::string> removeHooks();
    std::string editedMessage(std::string_view tail) const;

    StatusHookFrame frame_;
    KimiCodeBlocks blocks_;
    std::unique_ptr<SerialQueue> queue_;
};

}  // namespace vazadar
