#pragma once
// Decides what the nine keys show on one page: sessions on the grid, a focused session's
// detail, approval and question keys, subagents, topics and the hub key. Pure functions.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Pad/ApprovalKeyState.hpp"
#include "VazadarContracts/Pad/FocusPart.hpp"
#include "VazadarContracts/Pad/HubSummary.hpp"
#include "VazadarSessions/Layout/PadPlan.hpp"
#include "VazadarSessions/Layout/QuestionViewState.hpp"
#include "VazadarContracts/Pad/PadLayout.hpp"
#include "VazadarContracts/Pad/PadMode.hpp"
#include "VazadarContracts/Session/PendingApprovalInfo.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarContracts/Session/SubagentSessionSnapshot.hpp"
#include "VazadarContracts/Topics/TopicPresentation.hpp"

namespace vazadar {

// Pages of a session's subagents: max(largest slot, 0) / 8 + 1; 1 without subagents.
int64_t subagentPageCount(const SessionSnapshot& session);

namespace PadLayoutPlanner {

inline constexpr int64_t contentKeysPerPage = 8;
inline constexpr int64_t focusTextTiles = 6;

// One entry per key: title, agents, status, then text tiles 0 to 5.
const std::array<FocusPart, 9>& focusParts();

using CanDecide = std::function<bool(const PendingApprovalInfo&)>;
using AgentSet = std::unordered_set<AgentKind>;

// Plans one page. An empty canDecide answers false.
PadPlan plan(std::span<const SessionSnapshot> sessions, int64_t page, const PadMode& mode,
             const std::string& modeLabel = "HID", const std::optional<ApprovalKeyState>& approval = std::nullopt,
             const std::optional<QuestionViewState>& question = std::nullopt,
             const std::optional<AgentSet>& keypadAnswerAgents = std::nullopt,
             const std::optional<TopicPresentation>& topics = std::nullopt, const CanDecide& canDecide = {});

// max(largest slot, 0) / 8 + 1; 1 for no sessions.
int64_t gridPageCount(std::span<const SessionSnapshot> sessions);
// One grid plan per page.
std::vector<PadPlan> planEveryGridPage(std::span<const SessionSnapshot> sessions, const std::string& modeLabel);
// The hub key's summary; with topics, the summary of the active topic's page.
HubSummary hubSummary(std::span<const SessionSnapshot> sessions, int64_t page, const std::string& modeLabel,
                      const std::optional<TopicPresentation>& topics);

// The mode for opening a session: its subagents page, its focus page, or the grid when gone.
PadMode openMode(const std::string& uid, int64_t page, std::span<const SessionSnapshot> sessions);
PadLayout subagentLayout(const SessionSnapshot& session, int64_t page);
inline int64_t subagentPageCount(const SessionSnapshot& session) { return vazadar::subagentPageCount(session); }
// The page clamped, moved by delta and clamped again.
int64_t page(int64_t page, int64_t movedBy, int64_t pageCount);
// slot / 8 of the first session with that id.
std::optional<int64_t> page(const std::string& sessionID, std::span<const SessionSnapshot> sessions);
std::optional<SessionSnapshot> session(int64_t key, int64_t page, std::span<const SessionSnapshot> sessions);
std::optional<SubagentSnapshot> subagent(int64_t key, int64_t page, const SessionSnapshot& session);

}  // namespace PadLayoutPlanner

}  // namespace vazadar
