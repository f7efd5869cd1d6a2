#pragma once
// A release's what's new.
#include <string>

namespace vazadar {

struct WhatsNewOffer {
    std::string version;
    std::string message;
    bool operator==(const WhatsNewOffer&) const = default;
};

}  // namespace vazadar
