#include "VazadarRender/Orb/OrbState.hpp"

namespace vazadar {

OrbState orbState(SessionActivity activity) {
    switch (activity) {
        case SessionActivity::empty: return OrbState::empty;
        case SessionActivity::offline: return OrbState::offline;
        case SessionActivity::idle: return OrbState::idle;
        case SessionActivity::starting: return OrbState::starting;
        case SessionActivity::thinking: return OrbState::thinking;
        case SessionActivity::tool: return OrbState::tool;
        case SessionActivity::streaming: return OrbState::streaming;
        case SessionActivity::waitingPermission: return OrbState::permission;
        case SessionActivity::waitingQuestion: return OrbState::question;
        case SessionActivity::done: return OrbState::done;
        case SessionActivity::error: return OrbState::error;
        case SessionActivity::compacting: return OrbState::compacting;
    }
    return OrbState::empty;
}

SessionActivity sessionActivity(OrbState state) {
    switch (state) {
        case OrbState::empty: return SessionActivity::empty;
        case OrbState::offline: return SessionActivity::offline;
        case OrbState::idle: return SessionActivity::idle;
        case OrbState::starting: return SessionActivity::starting;
        case OrbState::thinking: return SessionActivity::thinking;
        case OrbState::tool: return SessionActivity::tool;
        case OrbState::streaming: return SessionActivity::streaming;
        case OrbState::permission: return SessionActivity::waitingPermission;
        case OrbState::question: return SessionActivity::waitingQuestion;
        case OrbState::done: return SessionActivity::done;
        case OrbState::error: return SessionActivity::error;
        case OrbState::compacting: return SessionActivity::compacting;
    }
    return SessionActivity::empty;
}

std::string_view label(OrbState state) {
    switch (state) {
        case OrbState::empty: return "";
        case OrbState::offline: return "Offline";
        case OrbState::idle: return "Idle";
        case OrbState::starting: return "Starting";
        case OrbState::thinking: return "Thinking";
        case OrbState::tool: return "Tool";
        case OrbState::streaming: return "Writing";
        case OrbState::permission: return "Waiting";
        case OrbState::question: return "Question";
        case OrbState::done: return "Done";
        case OrbState::error: return "Error";
        case OrbState::compacting: return "Compacting";
    }
    return "";
}

}  // namespace vazadar
