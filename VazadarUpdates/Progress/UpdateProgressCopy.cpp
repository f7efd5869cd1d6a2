#include "VazadarUpdates/Progress/UpdateProgressCopy.hpp"

#include "VazadarUpdates/Channel/UpdateService.hpp"
#include "VazadarUpdates/State/UpdateState.hpp"

namespace vazadar {

const std::string& UpdateProgressCopy::downloadPage() { return UpdateService::downloadPage(); }

const std::string& UpdateProgressCopy::tryAgainOrDownload() {
    static const std::string text = "Try again, or download the latest version from " + downloadPage() + ".";
    return text;
}

const std::string& UpdateProgressCopy::unreachable() {
    static const std::string text = "Vazadar couldn't reach " + UpdateService::host();
    return text;
}

const std::string& UpdateProgressCopy::unexpectedAnswer() {
    static const std::string text = "Vazadar got an unexpected answer from " + UpdateService::host();
    return text;
}

const std::string& UpdateProgressCopy::cannotReplaceInPlace() {
    static const std::string text =
        "Vazadar can't replace itself where it is now. Move it to its install folder, or download this update from " +
        downloadPage() + ".";
    return text;
}

std::string UpdateProgressCopy::relaunchFailureMessage(std::string_view pending, std::string_view running) {
    return "Vazadar couldn't update to " + std::string(pending) + " and is still on " + std::string(running) +
           ". Download the latest version from " + downloadPage() + ".";
}

std::string UpdateProgressCopy::updatingHeading(std::string_view version) { return "Updating to Vazadar " + std::string(version); }

std::string UpdateProgressCopy::installingHeading(std::string_view version) {
    return "Installing Vazadar " + std::string(version) + "\u2026";
}

std::optional<std::string> UpdateProgressCopy::text(const UpdateState& state) {
    struct Visitor {
        std::optional<std::string> operator()(const UpdateState::Ready& r) const {
            return "Vazadar " + r.version + " is ready \u2014 Install and relaunch";
        }
        std::optional<std::string> operator()(const UpdateState::Failed& f) const { return f.message; }
        std::optional<std::string> operator()(const UpdateState::Idle&) const { return std::nullopt; }
        std::optional<std::string> operator()(const UpdateState::UpToDate&) const { return "Vazadar is up to date"; }
        std::optional<std::string> operator()(const UpdateState::Checking&) const { return "Checking for updates\u2026"; }
        std::optional<std::string> operator()(const UpdateState::Downloading&) const { return "Downloading update\u2026"; }
        std::optional<std::string> operator()(const UpdateState::Installing&) const { return "Preparing update\u2026"; }
    };
    return std::visit(Visitor{}, state.value);
}

bool UpdateProgressCopy::omitsDownloadPage(std::string_view text) { return text.find(downloadPage()) == std::string_view::npos; }

namespace {

bool endsWithUseDownloadPage(std::string_view text) {
    if (!text.empty() && text.back() == '.') text.remove_suffix(1);
    return text.ends_with(UpdateProgressCopy::useDownloadPage);
}

}  // namespace

std::string UpdateProgressCopy::failedStatus(std::string_view reason) {
    std::string_view shortened = reason;
    if (shortened.ends_with('.')) shortened.remove_suffix(1);
    std::string status = "Update failed: " + std::string(shortened);
    // A reason that already sends the user to the download page does not do it twice.
    if (!omitsDownloadPage(reason) || endsWithUseDownloadPage(reason)) return status + ".";
    return status + ". Use the download page.";
}

std::string UpdateProgressCopy::failureDetail(std::string_view reason) {
    std::string detail(reason);
    if (!(detail.ends_with('.') || detail.ends_with('!') || detail.ends_with('?'))) detail += ".";
    if (!omitsDownloadPage(reason)) return detail;
    return detail + "\n" + tryAgainOrDownload();
}

}  // namespace vazadar
