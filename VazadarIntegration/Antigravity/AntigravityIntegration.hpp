#pragma once
// Antigravity's report-only status hooks: one hook set under the status key of
// ~/.gemini/config/hooks.json running a generated script that posts each event to the hook
// server and answers "{}". Other members of the file keep their order and exact text.
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Session/AgentIntegrating.hpp"
#include "VazadarIntegration/Core/StatusHookEnvironment.hpp"
#include "VazadarIntegration/Core/StatusHookFrame.hpp"
#include "VazadarIntegration/ZCode/ZCodeConfigNode.hpp"

namespace vazadar {

class SerialQueue;

class AntigravityIntegration final : public AgentIntegrating {
public:
    using Environment = StatusHookEnvironment;

    explicit AntigravityIntegration(Environment environment);
    ~AntigravityIntegration() override;

    static const std::vector<std::string>& hookEvents();

    AgentKind kind() const override { return AgentKind::antigravity; }
    std::optional<std::filesystem::path> locate() const override;
    IntegrationStatus status() override;
    std::expected<IntegrationStatus, IntegrationFailure> install(const HookEndpoint& endpoint,
                                                                  const std::string& token) override;
    std::expected<void, IntegrationFailure> uninstall() override;

    const StatusHookFrame& frame() const { return frame_; }
    // "<variant id>-status".
    std::string statusKey() const;
    // The hook set an install writes now.
    ZCodeConfig::Node statusEntry() const;
    // A hook set equal to statusEntry() as JSON once "enabled" (true or false) is set aside.
    bool isOwnEntry(const ZCodeConfig::Node& entry) const;
    // The sibling builds' status keys holding a recognised hook set, in sibling order.
    std::vector<std::string> siblingStatusKeys(const ZCodeConfig::Node& root) const;

private:
    IntegrationStatus currentStatus() const;
    std::expected<IntegrationStatus, std::string> installHooks(const HookEndpoint& endpoint, const std::string& token);
    std::expected<void, std::string> removeHooks();
    std::expected<ZCodeConfig::Node, std::string> parseHooksDocument(const std::optional<std::string>& bytes) const;
    ZCodeConfig::Node handler(const std::string& event) const;

    StatusHookFrame frame_;
    std::unique_ptr<SerialQueue> queue_;
};

}  // namespace vazadar
