#pragma once
// A newer release that can be downloaded, as the popover announces it.
#include <optional>
#include <string>
#include <string_view>

namespace vazadar {

struct BetaStatusDocument;

struct BetaUpdateNotice {
    std::string version;
    std::string downloadURL;
    std::optional<std::string> message;

    // From an active document whose installer file name carries a version newer than the
    // running 0.x version; the notice sends the user to the download page.
    static std::optional<BetaUpdateNotice> make(const BetaStatusDocument& document, std::string_view currentVersion);

    // "Vazadar <version> is available".
    std::string availabilityText() const { return "Vazadar " + version + " is available"; }
    bool operator==(const BetaUpdateNotice&) const = default;
};

}  // namespace vazadar
