#include "Vazadar/VazadarApp/Agents/AgentsDesktop.hpp"

#include <filesystem>
#include <memory>
#include <vector>

#include "Vazadar/VazadarApp/Agents/AgentAppLocator.hpp"
#include "VazadarPlatform/Process/ProcessRunner.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

namespace {

void run(SerialQueue& queue, const std::string& program, std::vector<std::string> arguments) {
    queue.async([program, arguments = std::move(arguments)] {
        auto executable = AgentAppLocator::executable(program, AgentAppLocator::searchPathFromEnvironment());
        if (!executable) return;
        ProcessRunRequest request;
        request.executable = *executable;
        request.arguments = arguments;
        request.timeout = 10;
        request.maxOutputBytes = 4096;
        (void)ProcessRunner::runBlocking(request);
    });
}

}  // namespace

AgentsDesktop AgentsDesktop::standard() {
    auto queue = std::make_shared<SerialQueue>("vazadar.agents.desktop");
    AgentsDesktop desktop;
    desktop.openURL = [queue](const std::string& url) { run(*queue, "xdg-open", {url}); };
    desktop.launchApp = [queue](const std::string& desktopID) {
        auto id = desktopID;
        if (id.ends_with(".desktop")) id.resize(id.size() - 8);
        run(*queue, "gtk-launch", {id});
    };
    return desktop;
}

}  // namespace vazadar
