#pragma once
// Stands in until the real service lands: does nothing and reports nothing; completions run
// at once with an empty answer.
#include "VazadarContracts/Services/AutoUpdating.hpp"

namespace vazadar {

class InertAutoUpdater final : public AutoUpdating {
public:
    void setReportHeaders(std::function<Headers()> provider) override;
    void setOnChange(std::function<void()> handler) override;
    void setOnCheckFeedback(std::function<void(UpdateCheckFeedback)> handler) override;
    void setIdleFacts(std::function<std::optional<UpdateIdleFacts>()> provider) override;
    void setIdlePrepareHandover(
        std::function<void(ServiceResultCompletion<std::optional<std::string>>)> prepare) override;
    void setShowProgressWindow(
        std::function<void(std::string title, std::optional<std::string> message)> show) override;
    void setCloseProgressWindow(std::function<void()> close) override;
    std::string version() const override;
    bool notifyOnly() const override;
    bool cachedChecksEnabled() const override;
    std::optional<Date> lastCheckAt() const override;
    std::optional<std::string> latestVersion() const override;
    std::optional<std::string> releaseMessage() const override;
    void start() override;
    void checkForUpdates(bool userInitiated) override;
    void installDownloadedUpdate(const UpdateInstallGuards& guards) override;
    void keepRunningVersion() override;
};

}  // namespace vazadar
