#pragma once
// Self-update: checks nothing until started.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "VazadarContracts/Services/ServiceCompletion.hpp"
#include "VazadarContracts/Services/UpdateCheckFeedback.hpp"
#include "VazadarContracts/Services/UpdateIdleFacts.hpp"
#include "VazadarContracts/Services/UpdateInstallGuards.hpp"
#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

class AutoUpdating {
public:
    using Headers = std::map<std::string, std::string>;

    virtual ~AutoUpdating();

    // Set by the application at start.
    virtual void setReportHeaders(std::function<Headers()> provider) = 0;
    virtual void setOnChange(std::function<void()> handler) = 0;
    virtual void setOnCheckFeedback(std::function<void(UpdateCheckFeedback)> handler) = 0;
    virtual void setIdleFacts(std::function<std::optional<UpdateIdleFacts>()> provider) = 0;
    // Prepares the keypad hand-over before an idle install; the completion carries an error text.
    virtual void setIdlePrepareHandover(
        std::function<void(ServiceResultCompletion<std::optional<std::string>>)> prepare) = 0;
    virtual void setShowProgressWindow(std::function<void(std::string title, std::optional<std::string> message)> show) = 0;
    virtual void setCloseProgressWindow(std::function<void()> close) = 0;

    virtual std::string version() const = 0;
    virtual bool notifyOnly() const = 0;
    virtual bool cachedChecksEnabled() const = 0;
    virtual std::optional<Date> lastCheckAt() const = 0;
    // Of the last verified release status; nothing until one arrived.
    virtual std::optional<std::string> latestVersion() const = 0;
    virtual std::optional<std::string> releaseMessage() const = 0;

    virtual void start() = 0;
    virtual void checkForUpdates(bool userInitiated) = 0;
    virtual void installDownloadedUpdate(const UpdateInstallGuards& guards) = 0;
    virtual void keepRunningVersion() = 0;
};

}  // namespace vazadar
