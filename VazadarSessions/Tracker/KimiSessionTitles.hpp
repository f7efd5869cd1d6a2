#pragma once
#include <optional>
#include <string>

namespace vazadar {

// The title of a Kimi Code session, for focusing it.
class KimiSessionTitles {
public:
    virtual ~KimiSessionTitles() = default;
    virtual std::optional<std::string> kimiSessionTitle(const std::string& sessionID) const = 0;
};

}  // namespace vazadar
