#pragma once
// The Agents page's operations: every control of the page changes a setting or calls a
// service through one of these. Main thread; none returns a value.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Vazadar/VazadarApp/Agents/AgentPaneModel.hpp"
#include "Vazadar/VazadarApp/Agents/AgentsDesktop.hpp"
#include "VazadarContracts/Palette/KeypadTheme.hpp"
#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

class AppController;
class AgentAppLocator;

struct AgentsActions {
    std::function<void(const AgentKind&, bool)> setEnabled;
    std::function<void(const AgentKind&, std::optional<double>)> setHue;
    std::function<void(const AgentKind&, std::optional<KeypadTheme>)> setKeyStyle;
    std::function<void(const AgentKind&)> install;
    std::function<void(const AgentKind&)> uninstall;
    std::function<void(const AgentKind&)> openApp;
    std::function<void(bool)> setBackgroundSessions;
    std::function<void(const AgentPaneModel&, bool)> setExternalAllowed;
    std::function<void(bool)> setAPIEnabled;
    std::function<void()> regenerateToken;
    std::function<void()> diagnose;
    std::function<void(const std::string&)> copy;
    std::function<void(const std::string&)> openURL;
    std::function<void(const AgentPaneModel&)> reportIssue;

    // What the page keeps of the connection check (its running flag and report).
    struct Diagnostics {
        std::function<bool()> running;
        std::function<void()> begin;  // running, no report
    };

    // `refresh` rebuilds the page's model; the controller is held weakly.
    static AgentsActions make(const std::shared_ptr<AppController>& controller, std::function<void()> refresh,
                              AgentsDesktop desktop, Diagnostics diagnostics,
                              std::shared_ptr<const AgentAppLocator> locator, std::function<Date()> now = Date::now);

    // The feedback text of an issue report.
    static std::string issueReportText(const std::string& adapter, const std::string& version,
                                       const std::string& integration, const std::optional<std::string>& lastHookError);
};

}  // namespace vazadar
