#pragma once
// The question a pane client showed when its user sent the answers.
#include <string>

namespace vazadar {

struct PanePresentedQuestion {
    std::string sessionUID;
    std::string requestID;

    bool operator==(const PanePresentedQuestion&) const = default;
};

}  // namespace vazadar
