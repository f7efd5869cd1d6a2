#include "Vazadar/VazadarApp/Popover/PopoverActions.hpp"

namespace vazadar {

PopoverActions PopoverActions::inert() {
    PopoverActions a;
    a.decide = [](const SessionSnapshot&, bool) { return false; };
    a.decideAsync = [](const SessionSnapshot&, bool, std::function<void(ApprovalDecisionOutcome)> completion) {
        if (completion) completion(ApprovalDecisionOutcome::unknownRequest);
    };
    a.answer = [](const SessionSnapshot&, const Picks&) { return false; };
    a.tapKey = [](int64_t) {};
    a.beginKeyPress = [](int64_t) { return false; };
    a.endKeyPress = [](int64_t) {};
    a.cancelKeyPress = [](int64_t) {};
    a.setPinned = [](const SessionSnapshot&, bool) {};
    a.page = [](int64_t) {};
    a.topics = [] {};
    a.scrollGesture = [](bool) {};
    a.setTakeover = [](bool) {};
    a.open = [](const SessionSnapshot&) {};
    a.settings = [](std::optional<std::string>, std::optional<AgentKind>) {};
    a.openDeviceSettings = [](DeviceFocus) {};
    a.quit = [] {};
    a.dismissPadOffload = [] {};
    a.download = [](const URL&) {};
    a.dismissProblem = [] {};
    a.dismissWhatsNew = [] {};
    a.showWhatsNew = [] {};
    a.showUpdateWhatsNew = [](const WhatsNewOffer&) {};
    a.feedback = [] {};
    a.reportBug = [] {};
    a.openSettingsURL = [](const URL&) {};
    return a;
}

}  // namespace vazadar
