#include "VazadarSessions/Sources/Antigravity/AntigravityConversationState.hpp"

namespace vazadar {

bool isAntigravityBusyStatus(const std::string& status) {
    return status == "CASCADE_RUN_STATUS_RUNNING" || status == "CASCADE_RUN_STATUS_BUSY" ||
           status == "CASCADE_RUN_STATUS_CANCELING";
}

SessionActivity antigravityRunActivity(const AntigravityConversation& c) {
    if (isAntigravityBusyStatus(c.status)) return SessionActivity::thinking;
    if (c.status == "CASCADE_RUN_STATUS_IDLE") return c.notFullyIdle ? SessionActivity::thinking : SessionActivity::idle;
    return SessionActivity::offline;
}

SessionActivity antigravityBaseActivity(const AntigravityConversation& c) {
    if (!c.metadataValid) return SessionActivity::offline;
    auto run = antigravityRunActivity(c);
    if (c.waitingForUser && run != SessionActivity::offline) return SessionActivity::waitingQuestion;
    return run;
}

bool antigravityNewestFirst(const AntigravityConversation* a, const AntigravityConversation* b) {
    if (a->updatedAt != b->updatedAt) return a->updatedAt > b->updatedAt;
    return a->id > b->id;
}

}  // namespace vazadar
