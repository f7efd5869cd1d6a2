#pragma once
// What the popover reads from and asks of the application controller: the controller's part of
// the model source and the actions behind the popover's buttons and keys. Main thread only.
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "Vazadar/VazadarApp/KeyInput/KeyInputHandler.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverModelSource.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarSessions/HookServer/DecisionOutcomes.hpp"

namespace vazadar {

class PopoverHost {
public:
    using Answers = std::vector<std::vector<int>>;

    // The key under which the pad offload card is hidden for good.
    static constexpr std::string_view padOffloadDismissedKey = "vazadar.app.padOffloadDismissed";

    virtual ~PopoverHost() = default;

    // The controller's published values; the fields its neighbours give keep their defaults.
    virtual PopoverModelSource popoverSource() const = 0;
    virtual bool decideOnScreen(const SessionSnapshot& shown, bool allow) = 0;
    virtual bool decideOnScreen(const SessionSnapshot& shown, bool allow,
                                std::function<void(ApprovalDecisionOutcome)> completion) = 0;
    virtual bool answerOnScreen(const SessionSnapshot& shown, const Answers& answers) = 0;
    // The keypad's key input handler, which the popover's keys press too.
    virtual KeyInputHandler& keyInput() = 0;
    virtual void setPinned(const SessionSnapshot& session, bool pinned) = 0;
    virtual void toggleTopicPicker() = 0;
    virtual void requestTakeover(bool takeOver) = 0;
    virtual void focusSession(const SessionSnapshot& session) = 0;
    // Hides the pad offload card for good.
    virtual void dismissPadOffload() = 0;
    virtual void clearErrors() = 0;
    // The written snapshot folder; nothing on failure.
    virtual std::optional<std::filesystem::path> saveKeypadSnapshot(const std::filesystem::path& folder) = 0;
};

}  // namespace vazadar
