#pragma once
// The answer of a user-initiated update check.
#include <string>

namespace vazadar {

struct UpdateCheckFeedback {
    enum class Kind { ready, upToDate, failed, none };
    Kind kind = Kind::none;
    std::string text;  // ready: the version; upToDate: the installed version; failed: the reason

    bool operator==(const UpdateCheckFeedback&) const = default;
};

}  // namespace vazadar
