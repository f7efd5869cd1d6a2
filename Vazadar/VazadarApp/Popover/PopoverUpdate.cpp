#include "Vazadar/VazadarApp/Popover/PopoverUpdate.hpp"

#include <string_view>

#include "VazadarUpdates/Progress/UpdateProgressCopy.hpp"

namespace vazadar {

namespace {

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::optional<std::string> progressTitleOf(const UpdateState& state) {
    if (state.is<UpdateState::Checking>()) return "Checking for Updates…";
    if (state.is<UpdateState::Downloading>()) return "Downloading Update…";
    if (state.is<UpdateState::Installing>()) return "Installing Update…";
    return std::nullopt;
}

}  // namespace

PopoverUpdate PopoverUpdate::make(const UpdateState& state, std::string installedVersion,
                                  const std::optional<BetaUpdateNotice>& notice, std::function<void()> install) {
    PopoverUpdate update;
    update.message = UpdateProgressCopy::text(state);
    const auto* ready = std::get_if<UpdateState::Ready>(&state.value);
    update.ready = ready != nullptr;
    if (ready && notice && notice->version == ready->version && notice->message) {
        const auto text = trimmed(*notice->message);
        if (!text.empty()) update.whatsNew = WhatsNewOffer{ready->version, std::string(text)};
    }
    update.progressTitle = progressTitleOf(state);
    update.installedVersion = std::move(installedVersion);
    update.install = std::move(install);
    return update;
}

std::string PopoverUpdate::summaryLine() const {
    std::string line = "Vazadar " + installedVersion;
    if (!message) return line + " installed";
    if (message == UpdateProgressCopy::text(UpdateState{UpdateState::UpToDate{}})) return line + " is up to date";
    return line + " installed · " + *message;
}

}  // namespace vazadar
