#include "Vazadar/VazadarApp/Shell/LaunchMode.hpp"

#include <algorithm>

namespace vazadar {

bool hasArgument(const std::vector<std::string>& arguments, const std::string& argument) {
    return std::find(arguments.begin(), arguments.end(), argument) != arguments.end();
}

std::optional<std::string> optionValue(const std::vector<std::string>& arguments, const std::string& option) {
    auto it = std::find(arguments.begin(), arguments.end(), option);
    if (it == arguments.end() || std::next(it) == arguments.end()) return std::nullopt;
    return *std::next(it);
}

LaunchMode launchMode(const std::vector<std::string>& arguments) {
    if (hasArgument(arguments, "--release-self-check")) return LaunchMode::releaseSelfCheck;
    if (hasArgument(arguments, "--doctor")) return LaunchMode::doctor;
    if (arguments.size() >= 2 && arguments[1] == "doctor") return LaunchMode::doctor;
    if (hasArgument(arguments, "--render-ui")) return LaunchMode::renderUI;
    if (hasArgument(arguments, "--launch-at-login")) return LaunchMode::launchAtLogin;
    return LaunchMode::normal;
}

}  // namespace vazadar
