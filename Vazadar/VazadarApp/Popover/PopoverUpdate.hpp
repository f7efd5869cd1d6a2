#pragma once
// The self-updater's state as the popover menu shows it.
#include <functional>
#include <optional>
#include <string>

#include "VazadarUpdates/Progress/WhatsNewOffer.hpp"
#include "VazadarUpdates/State/UpdateState.hpp"
#include "VazadarUpdates/Status/BetaUpdateNotice.hpp"

namespace vazadar {

struct PopoverUpdate {
    std::optional<std::string> message;
    bool ready = false;
    std::optional<WhatsNewOffer> whatsNew;
    std::optional<std::string> progressTitle;
    std::string installedVersion;
    std::function<void()> install;

    // From the updater's state, the running version and the release feed's notice.
    static PopoverUpdate make(const UpdateState& state, std::string installedVersion,
                              const std::optional<BetaUpdateNotice>& notice, std::function<void()> install);

    // "Vazadar <version> installed", "… is up to date" or "… installed · <message>".
    std::string summaryLine() const;
};

}  // namespace vazadar
