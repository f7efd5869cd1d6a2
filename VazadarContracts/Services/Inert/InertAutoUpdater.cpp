#include "VazadarContracts/Services/Inert/InertAutoUpdater.hpp"

namespace vazadar {

void InertAutoUpdater::setReportHeaders(std::function<Headers()>) {}
void InertAutoUpdater::setOnChange(std::function<void()>) {}
void InertAutoUpdater::setOnCheckFeedback(std::function<void(UpdateCheckFeedback)>) {}
void InertAutoUpdater::setIdleFacts(std::function<std::optional<UpdateIdleFacts>()>) {}
void InertAutoUpdater::setIdlePrepareHandover(
    std::function<void(ServiceResultCompletion<std::optional<std::string>>)>) {}
void InertAutoUpdater::setShowProgressWindow(
    std::function<void(std::string title, std::optional<std::string> message)>) {}
void InertAutoUpdater::setCloseProgressWindow(std::function<void()>) {}
std::string InertAutoUpdater::version() const { return {}; }
bool InertAutoUpdater::notifyOnly() const { return false; }
bool InertAutoUpdater::cachedChecksEnabled() const { return false; }
std::optional<Date> InertAutoUpdater::lastCheckAt() const { return {}; }
std::optional<std::string> InertAutoUpdater::latestVersion() const { return {}; }
std::optional<std::string> InertAutoUpdater::releaseMessage() const { return {}; }
void InertAutoUpdater::start() {}
void InertAutoUpdater::checkForUpdates(bool) {}
void InertAutoUpdater::installDownloadedUpdate(const UpdateInstallGuards&) {}
void InertAutoUpdater::keepRunningVersion() {}

}  // namespace vazadar
