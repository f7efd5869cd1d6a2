#pragma once
// How a conversation's row reads as activity, and the order conversations are shown in.
#include "VazadarContracts/Session/SessionActivity.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityConversation.hpp"

namespace vazadar {

// "RUNNING", "BUSY" and "CANCELING" are thinking; "IDLE" is thinking while not fully idle,
// else idle; any other status is offline.
SessionActivity antigravityRunActivity(const AntigravityConversation& c);
// Offline with unreadable metadata; waiting on a question while the run is not offline.
SessionActivity antigravityBaseActivity(const AntigravityConversation& c);
// The three statuses of a running conversation.
bool isAntigravityBusyStatus(const std::string& status);
// Newest first: later updatedAt, then the larger id.
bool antigravityNewestFirst(const AntigravityConversation* a, const AntigravityConversation* b);

}  // namespace vazadar
