#pragma once
// Which request a split request card shows; another identity starts the card's scroll afresh.
#include <optional>
#include <string>

#include "VazadarRender/Tiles/SplitRequestContent.hpp"

namespace vazadar {

struct SplitRequestCardIdentity {
    std::string uid;
    std::string body;
    std::string tag;
    std::string tail;
    std::string detail;
    std::string hint;

    SplitRequestCardIdentity() = default;
    // The session's uid (empty without one) and the content's texts; `detail` is its meta.
    SplitRequestCardIdentity(std::string uid, const std::optional<SplitRequestContent>& content);

    bool operator==(const SplitRequestCardIdentity&) const = default;
};

}  // namespace vazadar
