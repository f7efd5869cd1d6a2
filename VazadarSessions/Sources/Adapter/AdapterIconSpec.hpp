#pragma once
// An adapter's normalised icon: two redrawn PNGs and the digest of the PNG it sent, and/or
// the id of an installed application whose icon stands for it.
#include <optional>
#include <string>

#include "VazadarPlatform/Base/Hasher.hpp"

namespace vazadar {

struct AdapterIconSpec {
    std::optional<std::string> png28{};  // bytes
    std::optional<std::string> png56{};  // bytes
    std::optional<std::string> appBundleID{};
    std::optional<std::string> pngSHA256{};  // 64 lower-case hex characters

    bool operator==(const AdapterIconSpec&) const = default;
};

inline void hashInto(Hasher& h, const AdapterIconSpec& icon) {
    h.combineAll(icon.png28, icon.png56, icon.appBundleID, icon.pngSHA256);
}

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::AdapterIconSpec);
