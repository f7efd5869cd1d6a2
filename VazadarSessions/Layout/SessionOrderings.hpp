#pragma once
// The orders in which the key layout walks sessions and subagents, and the membership test of
// the per-parent press maps. Every order is a strict test; sorts are stable.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarContracts/Session/SubagentSnapshot.hpp"
#include "VazadarContracts/Topics/TopicPlacement.hpp"

namespace vazadar {

// Slot, then host, then id.
bool slotOrder(const SessionSnapshot& a, const SessionSnapshot& b);
// Slot, then id.
bool subagentSlotOrder(const SubagentSnapshot& a, const SubagentSnapshot& b);
// The placement slot of each uid (0 when the placement has none); nothing breaks a tie.
bool placementSlotOrder(const SessionSnapshot& a, const SessionSnapshot& b, const TopicPlacement& placement);
// Slot only.
bool uidSlotOrder(const std::pair<std::string, int64_t>& a, const std::pair<std::string, int64_t>& b);
// Some session has exactly this uid.
bool hasSession(std::string_view uid, std::span<const SessionSnapshot> sessions);

// Stable sorts in place.
void sortBySlotOrder(std::vector<SessionSnapshot>& sessions);
void sortBySubagentSlotOrder(std::vector<SubagentSnapshot>& subagents);
void sortByPlacementSlotOrder(std::vector<SessionSnapshot>& sessions, const TopicPlacement& placement);
// The placement's uids in ascending slot order.
std::vector<std::string> uidsInSlotOrder(const TopicPlacement& placement);

// Indexes of `sessions` in slot order (a stable sort of positions).
std::vector<size_t> slotOrderIndexes(std::span<const SessionSnapshot> sessions);

}  // namespace vazadar
