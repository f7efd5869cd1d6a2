#pragma once
// Which Kimi Code session to bring forward: the app's process, the row's title, and the
// workspace group it sits under when known.
#include <cstdint>
#include <optional>
#include <string>

namespace vazadar {

struct KimiSessionFocusRequest {
    int32_t pid = 0;
    std::string title{};
    std::optional<std::string> workspace{};
    bool operator==(const KimiSessionFocusRequest&) const = default;
};

}  // namespace vazadar
