#pragma once
// What the Agents page's actions need of the desktop: the clipboard, opening links and apps,
// the feedback window and the connection check. The Qt side fills the clipboard and the
// feedback window; a member left empty is not available here.
#include <functional>
#include <string>

namespace vazadar {

struct AgentsDesktop {
    std::function<void(const std::string&)> copy;
    std::function<void(const std::string& url)> openURL;
    // Starts the app of a desktop entry ("name.desktop").
    std::function<void(const std::string& desktopID)> launchApp;
    // Opens the feedback window with the text filled in.
    std::function<void(const std::string& text)> openFeedback;
    // Runs the hook connection check; `done` on the main queue once it published its report.
    std::function<void(std::function<void()> done)> runHookDiagnostics;

    // xdg-open and gtk-launch with argument vectors, on a queue of their own.
    static AgentsDesktop standard();
};

}  // namespace vazadar
