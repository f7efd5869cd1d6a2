#pragma once
// The contract every agent integration answers. Each call runs to completion on the
// integration's own queue while the caller waits, so callers keep them off the main thread.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Session/HookEndpoint.hpp"
#include "VazadarContracts/Session/IntegrationStatus.hpp"

namespace vazadar {

// Why an install or removal failed, as a sentence for the user.
struct IntegrationFailure {
    std::string description;
    bool operator==(const IntegrationFailure&) const = default;
};

class AgentIntegrating {
public:
    virtual ~AgentIntegrating() = default;

    virtual AgentKind kind() const = 0;
    // The agent's application or command line, when it is installed; no side effect.
    virtual std::optional<std::filesystem::path> locate() const = 0;
    // Never fails: a failed check is IntegrationStatus::error.
    virtual IntegrationStatus status() = 0;
    virtual std::expected<IntegrationStatus, IntegrationFailure> install(const HookEndpoint& endpoint,
                                                                          const std::string& token) = 0;
    virtual std::expected<void, IntegrationFailure> uninstall() = 0;
};

// The Claude Code integration: its kind is always claude-code.
class ClaudeCodeIntegrating : public AgentIntegrating {
public:
    AgentKind kind() const override { return AgentKind::claudeCode; }
    // The claude command line, when found.
    virtual std::optional<std::filesystem::path> locateCLI() const = 0;
};

}  // namespace vazadar
