#pragma once
// One built-in agent as the onboarding pages show it, with the facts its row derives.
#include <cstdint>
#include <optional>
#include <string>

#include "Vazadar/VazadarApp/Controller/ClaudeOnboardingNotice.hpp"
#include "VazadarContracts/Session/AgentDescriptor.hpp"
#include "VazadarContracts/Session/IntegrationStatus.hpp"

namespace vazadar {

class AppController;
class BuiltinAdapter;

struct OnboardingAgent {
    AgentDescriptor descriptor;
    bool found = false;
    std::string detail;
    std::optional<IntegrationStatus> status;
    bool busy = false;
    int64_t sessions = 0;
    bool enabled = false;
    std::optional<ClaudeOnboardingNotice> notice;

    // Reads the adapter, the registry and the controller as they are now.
    static OnboardingAgent make(const BuiltinAdapter& adapter, const AppController& controller);
    // The detail of a located or missing agent; `path` already shortened with "~".
    static std::string detailFor(const AgentDescriptor& descriptor, const std::optional<std::string>& path,
                                 const std::optional<std::string>& version);

    // Codex, Antigravity and Kimi Code need nothing installed.
    static bool isZeroInstall(const AgentKind& kind);
    // installed, needsReview and needsRestartOfSessions.
    static bool isInstalledLike(const std::optional<IntegrationStatus>& status);

    const AgentKind& kind() const { return descriptor.id; }
    bool needsInstall() const;
    // "Ready", "Installed" or "Install".
    std::string statusLabel() const;
    // Only Claude Code after an install the application made by itself.
    bool showsRemove() const;
    std::string detailLine() const;

    bool operator==(const OnboardingAgent&) const = default;
};

}  // namespace vazadar
