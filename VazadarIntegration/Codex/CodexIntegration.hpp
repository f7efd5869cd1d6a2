#pragma once
// Connects Codex to the hook server: its hook script and curl configurations in the support
// folder, registered for the Codex events in Codex's hooks.json, which is edited in place.
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "VazadarContracts/Session/AgentIntegrating.hpp"
#include "VazadarIntegration/Codex/CodexEnvironment.hpp"
#include "VazadarIntegration/Codex/CodexHooksFile.hpp"

namespace vazadar {

class SerialQueue;

class CodexIntegration final : public AgentIntegrating {
public:
    static constexpr std::string_view version = "1.3.2";

    explicit CodexIntegration(CodexEnvironment environment);
    ~CodexIntegration() override;

    AgentKind kind() const override { return AgentKind::codex; }
    std::optional<std::filesystem::path> locate() const override;
    IntegrationStatus status() override;
    std::expected<IntegrationStatus, IntegrationFailure> install(const HookEndpoint& endpoint,
                                                                  const std::string& token) override;
    std::expected<void, IntegrationFailure> uninstall() override;

    // The command registered for an event: the quoted script path, a space, the event.
    std::string hookCommand(const std::string& event) const;
    // The script text, with the hook error log in the support folder.
    std::string scriptText() const;

private:
    IntegrationStatus currentStatus() const;
    std::expected<IntegrationStatus, IntegrationFailure> performInstall(const HookEndpoint& endpoint,
                                                                         const std::string& token);
    std::expected<void, IntegrationFailure> performUninstall();
    CodexHooksFile::Commands commands() const;
    std::expected<bool, CodexHooksFile::FormatError> hasAllHooks(std::string_view bytes, bool exact) const;
    // The endpoint of an event's configuration when it is current (Unix socket, exact bytes).
    std::optional<HookEndpoint> curlConfigEndpoint(const std::string& event) const;
    std::expected<std::string, CodexHooksFile::FormatError> mergedHooks(const std::optional<std::string>& prior,
                                                                       const std::set<std::string>& waiting) const;

    CodexEnvironment environment_;
    std::unique_ptr<SerialQueue> queue_;
};

}  // namespace vazadar
