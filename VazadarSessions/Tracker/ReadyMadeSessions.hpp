#pragma once
// Shown rules for the sessions sources deliver as finished snapshots (Antigravity, Kimi Code)
// and for the sessions outside adapters push, with what each adds to the ordering times.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Session/PendingApprovalInfo.hpp"
#include "VazadarContracts/Session/PendingQuestionInfo.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/Layout/GridSessionOrder.hpp"
#include "VazadarSessions/Records/SessionKey.hpp"

namespace vazadar {

// One session an outside adapter pushed, as its source hands it over.
struct AdapterSessionRow {
    AgentKind adapter{};
    std::string host{};
    std::string id{};
    std::string title{};
    std::optional<std::string> cwd{};
    std::optional<std::string> project{};
    std::optional<std::string> model{};
    SessionActivity activity = SessionActivity::idle;
    Date activitySince{};
    std::optional<std::string> toolLabel{};
    std::optional<ToolKind> toolKind{};
    std::optional<std::string> statusDetail{};
    std::optional<std::string> messageText{};
    std::optional<std::string> messageID{};
    int64_t subagentCount = 0;
    std::optional<int32_t> pid{};
    std::optional<URL> openURL{};
    bool isBackground = false;
    bool liveText = false;
    Date lastEventAt{};
    bool visible = true;
    std::optional<PendingApprovalInfo> pendingApproval{};
    std::optional<PendingQuestionInfo> pendingQuestion{};

    SessionKey key() const { return SessionKey{adapter, host, id}; }
    bool operator==(const AdapterSessionRow&) const = default;
};

struct ShownRules {
    std::function<bool(const SessionKey&)> isPinned;
    Date now;
    double recencyWindow = 0;
    bool showBackground = true;
};

// Pinned, active, or last heard of within the recency window.
bool readyMadeSessionIsShown(const SessionSnapshot& session, const ShownRules& rules);

// Appends the shown sessions of an enabled source; each adds its last event to the signal times
// and, when done, its activity start to the completion times.
void addReadyMadeSessions(std::vector<SessionSnapshot>& out, const std::vector<SessionSnapshot>& delivered,
                          const ShownRules& rules, GridSessionOrder::KeyMap<Date>& done,
                          GridSessionOrder::KeyMap<Date>& signal);

// Visible, not a hidden background session, and pinned, active or recent.
bool adapterSessionIsShown(const AdapterSessionRow& session, const ShownRules& rules);

SessionSnapshot adapterSessionSnapshot(const AdapterSessionRow& session);

// Appends the shown adapter sessions; they add nothing to the ordering times.
void addAdapterSessions(std::vector<SessionSnapshot>& out, const std::vector<AdapterSessionRow>& sessions,
                        const ShownRules& rules);

}  // namespace vazadar
