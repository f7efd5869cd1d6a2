#pragma once
// Which way the executable runs, decided from its arguments before anything else starts.
#include <optional>
#include <string>
#include <vector>

namespace vazadar {

enum class LaunchMode { releaseSelfCheck, doctor, renderUI, launchAtLogin, normal };

// The first matching test wins: --release-self-check, --doctor, "doctor" as argument 1,
// --render-ui, --launch-at-login; otherwise a normal launch. Argument 0 is the program.
LaunchMode launchMode(const std::vector<std::string>& arguments);

// The argument right after the first `option`; nothing when the option is absent or last.
std::optional<std::string> optionValue(const std::vector<std::string>& arguments, const std::string& option);
bool hasArgument(const std::vector<std::string>& arguments, const std::string& argument);

}  // namespace vazadar
