#include "Vazadar/VazadarApp/Shell/CommandLineModes.hpp"

#include "Vazadar/VazadarApp/Diagnostics/ReleaseSelfCheck.hpp"
#include "Vazadar/VazadarApp/Shell/LaunchMode.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"

namespace vazadar {

namespace {

// A mode whose subsystem is not part of this build: says so and fails.
int unavailable(const std::string& what, std::ostream& err) {
    err << "vazadar: " << what << " is not available in this build\n";
    return 1;
}

}  // namespace

std::optional<int> CommandLineModes::run(const std::vector<std::string>& arguments, std::ostream& out,
                                         std::ostream& err) {
    switch (launchMode(arguments)) {
    case LaunchMode::releaseSelfCheck: {
        SelfCheckDefaults defaults;
        return ReleaseSelfCheck::runAndReport(defaults, {}, out, err);
    }
    case LaunchMode::doctor: return unavailable("the setup doctor", err);
    case LaunchMode::renderUI: return unavailable("the screenshot renderer", err);
    case LaunchMode::launchAtLogin:
        return launchAtLogin(arguments, LoginItem::forCurrentUser(), *PreferencesStore::standard(), out, err);
    case LaunchMode::normal: return std::nullopt;
    }
    return std::nullopt;
}

int CommandLineModes::launchAtLogin(const std::vector<std::string>& arguments, const LoginItem& item,
                                    PreferencesStore& defaults, std::ostream& out, std::ostream& err) {
    const auto value = optionValue(arguments, "--launch-at-login").value_or("status");
    if (value != "on" && value != "off" && value != "status") {
        err << "usage: Vazadar --launch-at-login on|off|status\n";
        return 2;
    }
    if (value != "status") {
        const bool on = value == "on";
        auto done = on ? item.registerItem() : item.unregisterItem();
        if (!done) {
            err << "vazadar: launch-at-login " << value << " failed: " << done.error() << "\n";
            return 1;
        }
        defaults.set(VazadarSettingsKey::launchAtLogin, on);
    }
    out << "vazadar: launch-at-login status=" << static_cast<int32_t>(item.status())
        << " (0 notRegistered, 1 enabled, 2 requiresApproval, 3 notFound)\n";
    return 0;
}

}  // namespace vazadar
