#pragma once
// Every fixed text of the self-update surfaces, shared by the application and the update
// helper. Texts naming the service or its download page are built from the service host on
// first use.
#include <optional>
#include <string>
#include <string_view>

namespace vazadar {

struct UpdateState;

class UpdateProgressCopy {
public:
    UpdateProgressCopy() = delete;

    static const std::string& downloadPage();
    static constexpr std::string_view useDownloadPage = "use the download page";
    static constexpr std::string_view windowTitle = "Updating Vazadar";
    static constexpr std::string_view updatedTitle = "Vazadar Updated";
    static constexpr std::string_view failedTitle = "Update Failed";
    static constexpr std::string_view failedHeading = "Update failed";
    static constexpr std::string_view downloading = "Downloading update\u2026";
    static constexpr std::string_view verifying = "Verifying update\u2026";
    static constexpr std::string_view installing = "Installing update\u2026";
    static constexpr std::string_view restarting = "Restarting Vazadar\u2026";
    static constexpr std::string_view helperRestarting = "Restarting Vazadar\u2026";
    static const std::string& tryAgainOrDownload();
    static constexpr std::string_view offline = "This computer isn't connected to the internet";
    static const std::string& unreachable();
    static const std::string& unexpectedAnswer();
    static constexpr std::string_view somethingWentWrong = "Something went wrong during the update";
    static const std::string& cannotReplaceInPlace();
    static constexpr std::string_view retryTitle = "Try Again";
    static constexpr std::string_view downloadTitle = "Open Download Page";
    static constexpr std::string_view okTitle = "OK";

    static std::string relaunchFailureMessage(std::string_view pending, std::string_view running);
    // "Updating to Vazadar <version>": the progress panel's heading.
    static std::string updatingHeading(std::string_view version);
    // "Installing Vazadar <version>…": the update helper's heading.
    static std::string installingHeading(std::string_view version);
    // The one-line status of an update state; none while idle.
    static std::optional<std::string> text(const UpdateState& state);
    // True when `text` does not contain the download page address.
    static bool omitsDownloadPage(std::string_view text);
    // The failed status the updater publishes: "Update failed: <reason>" sending the user to
    // the download page unless the reason already does.
    static std::string failedStatus(std::string_view reason);
    // The detail under the progress panel's failure heading.
    static std::string failureDetail(std::string_view reason);
};

}  // namespace vazadar
