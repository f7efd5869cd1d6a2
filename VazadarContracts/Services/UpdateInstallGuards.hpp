#pragma once
// The four questions the updater asks the application before installing a download.
#include <expected>
#include <functional>
#include <string>
#include <vector>

namespace vazadar {

struct UpdateInstallGuards {
    std::function<bool()> interactionPending;    // defers the install
    std::function<bool()> inputOrHandoverActive;  // refuses it
    std::function<std::vector<std::string>()> sessionsAwaitingAnswer;
    // Hands the keypad back before quitting; the error text is shown.
    std::function<std::expected<void, std::string>()> handOverKeypad;
};

}  // namespace vazadar
