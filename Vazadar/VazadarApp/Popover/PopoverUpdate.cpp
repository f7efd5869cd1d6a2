#include "Vazadar/VazadarApp/Popover/PopoverUpdate.hpp"

#include <string_view>

#include "VazadarUpdates/Progress/UpdateProgressCopy.hpp"

namespace vazadar {

namespace {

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
    // The menu offers a release's notes only once it is ready to install.
    if (ready) update.whatsNew = releaseOffer(state, notice);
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
