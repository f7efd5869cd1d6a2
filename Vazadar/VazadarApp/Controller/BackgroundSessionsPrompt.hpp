#pragma once
// The one-time question whether to show an agent's background sessions.
#include <string>

namespace vazadar {

struct BackgroundSessionsPrompt {
    std::string title;
    std::string body;
    std::string acceptTitle;
    std::string declineTitle;

    bool operator==(const BackgroundSessionsPrompt&) const = default;
};

}  // namespace vazadar
