#pragma once
// The one-shot command-line modes; each ends the process with its exit status.
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Vazadar/VazadarApp/Shell/LoginItem.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"

namespace vazadar {

struct CommandLineModes {
    CommandLineModes() = delete;

    // The exit status of the mode the arguments name; nothing for a normal launch.
    // Results go to `out`, failures and usage to `err`.
    static std::optional<int> run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

    // --launch-at-login on|off|status against `item`, storing "launchAtLogin" in `defaults`
    // after a successful switch: 0 done, 1 failed, 2 bad value.
    static int launchAtLogin(const std::vector<std::string>& arguments, const LoginItem& item,
                             PreferencesStore& defaults, std::ostream& out, std::ostream& err);
};

}  // namespace vazadar
