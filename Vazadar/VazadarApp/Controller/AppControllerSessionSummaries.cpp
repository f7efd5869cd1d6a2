// Short answers about the current sessions, and the Away feed of ended turns.
#include <algorithm>

#include "Vazadar/VazadarApp/Controller/AppController.hpp"

namespace vazadar {

namespace {

bool isIdleEligible(SessionActivity activity) {
    return activity == SessionActivity::idle || activity == SessionActivity::done || activity == SessionActivity::error;
}

bool isBusyOrWaiting(SessionActivity activity) {
    switch (activity) {
        case SessionActivity::thinking:
        case SessionActivity::tool:
        case SessionActivity::streaming:
        case SessionActivity::compacting:
        case SessionActivity::waitingPermission:
        case SessionActivity::waitingQuestion: return true;
        default: return false;
    }
}

AwayTurnSnapshot turnSnapshot(const SessionSnapshot& session) {
    AwayTurnSnapshot turn;
    turn.sessionUID = session.uid();
    turn.agentID = session.agent.rawValue;
    turn.host = session.host;
    turn.title = session.title;
    turn.activityRaw = std::string(toString(session.activity));
    turn.isIdleEligible = isIdleEligible(session.activity);
    turn.isBusyOrWaiting = isBusyOrWaiting(session.activity);
    turn.messageID = session.messageID;
    turn.lastEventAt = session.lastEventAt;
    return turn;
}

}  // namespace

int64_t AppController::waitingSessionCount() const {
    return std::count_if(sessions_.begin(), sessions_.end(),
                         [](const SessionSnapshot& s) { return isWaiting(s.activity); });
}

bool AppController::needsUser(const SessionSnapshot& session) {
    return session.pendingApproval || session.pendingQuestion || isWaiting(session.activity);
}

std::vector<SessionSnapshot> AppController::sessionsAwaitingKeypad() const {
    const auto& current = realDemoSessions_ && demoSceneID_ ? *realDemoSessions_ : sessions_;
    std::vector<SessionSnapshot> awaiting;
    std::copy_if(current.begin(), current.end(), std::back_inserter(awaiting), &AppController::needsUser);
    return awaiting;
}

bool AppController::anySessionAwaitingKeypad() const {
    const auto& current = realDemoSessions_ && demoSceneID_ ? *realDemoSessions_ : sessions_;
    return std::any_of(current.begin(), current.end(), &AppController::needsUser);
}

void AppController::syncAwayTurns(const std::vector<SessionSnapshot>& sessions) {
    checkOnMain(__func__);
    const auto computerID = awayComputerIDMirror_.get();
    if (computerID.empty()) return;
    std::vector<AwayTurnSnapshot> turns;
    turns.reserve(sessions.size());
    for (const auto& session : sessions) turns.push_back(turnSnapshot(session));
    auto delta = awayIdleTurnTracker_->sync(turns, computerID, Date::now());
    // A session update seen by the Away feed counts as activity for the keypad's idle dimming.
    frameLoop_->stampInput();
    const auto engine = awayEngine_;
    if (!engine) return;
    for (const auto& uid : delta.becameBusyUIDs) engine->sessionBecameBusy(uid);
    for (const auto& uid : delta.removedUIDs) engine->sessionRemoved(uid);
    for (auto& ended : delta.endedTurns)
        main_->post([engine, ended = std::move(ended)] { engine->turnEnded(ended.snapshot, ended.binding); });
}

}  // namespace vazadar
