#include "Vazadar/VazadarApp/Text/SessionActivityWords.hpp"

namespace vazadar::SessionActivityWords {

std::string_view title(SessionActivity activity) {
    switch (activity) {
        case SessionActivity::empty: return "Empty";
        case SessionActivity::starting: return "Starting";
        case SessionActivity::idle: return "Idle";
        case SessionActivity::thinking: return "Thinking";
        case SessionActivity::tool: return "Tool";
        case SessionActivity::streaming: return "Writing";
        case SessionActivity::waitingPermission: return "Waiting for approval";
        case SessionActivity::waitingQuestion: return "Question";
        case SessionActivity::done: return "Done";
        case SessionActivity::error: return "Error";
        case SessionActivity::compacting: return "Compacting";
        case SessionActivity::offline: return "Offline";
    }
    return "Empty";
}

std::string_view motionCaption(SessionActivity activity) {
    switch (activity) {
        case SessionActivity::empty: return "hairline, static";
        case SessionActivity::starting: return "fade in";
        case SessionActivity::idle: return "slow breath 6 s";
        case SessionActivity::thinking: return "slow drift";
        case SessionActivity::tool: return "spark orbit 2.4 s";
        case SessionActivity::streaming: return "rising light";
        case SessionActivity::waitingPermission: return "sonar ring 1.6 s";
        case SessionActivity::waitingQuestion: return "double knock 2.4 s";
        case SessionActivity::done: return "glint every 5 s";
        case SessionActivity::error: return "uneven flicker";
        case SessionActivity::compacting: return "drain spiral 2.2 s";
        case SessionActivity::offline: return "static, dimmed";
    }
    return "hairline, static";
}

}  // namespace vazadar::SessionActivityWords
