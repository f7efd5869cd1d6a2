#include "Vazadar/VazadarApp/Settings/GeneralPageRules.hpp"

namespace vazadar {

std::vector<std::pair<std::string, std::string>> GeneralPageRules::waitingOptions() {
    std::vector<std::pair<std::string, std::string>> options;
    for (auto [choice, label] : {std::pair{MenuBarWaiting::off, "Off"}, std::pair{MenuBarWaiting::dot, "Dot"},
                                 std::pair{MenuBarWaiting::dotAndCount, "Dot and count"}})
        options.emplace_back(std::string(toString(choice)), label);
    return options;
}

MenuBarWaiting GeneralPageRules::waiting(WaitingSwitches stored) {
    if (stored.count) return MenuBarWaiting::dotAndCount;
    return stored.dot ? MenuBarWaiting::dot : MenuBarWaiting::off;
}

GeneralPageRules::WaitingSwitches GeneralPageRules::waitingSwitches(MenuBarWaiting choice) {
    return {choice != MenuBarWaiting::off, choice == MenuBarWaiting::dotAndCount};
}

}  // namespace vazadar
