#include "Vazadar/VazadarApp/SessionFocus/DesktopActivation.hpp"

#include <filesystem>

#include "VazadarPlatform/Process/ProcessRunner.hpp"

namespace vazadar {

bool DesktopActivation::openLink(const URL& url) {
    const std::filesystem::path opener = "/usr/bin/xdg-open";
    if (!std::filesystem::exists(opener)) return false;
    ProcessRunRequest request;
    request.executable = opener;
    request.arguments = {url.absoluteString};
    request.timeout = 10;
    request.maxOutputBytes = 4096;
    auto output = ProcessRunner::runBlocking(request);
    return output && !output->timedOut && output->status == 0;
}

std::optional<int32_t> DesktopActivation::activateRunningApp(const RunningApplications& applications,
                                                             HostAppActivator& activator,
                                                             const std::string& bundleIdentifier) {
    for (const auto& application : applications.applications(bundleIdentifier)) {
        if (activator.activate(application)) return application.pid;
    }
    return std::nullopt;
}

}  // namespace vazadar
