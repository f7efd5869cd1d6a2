#pragma once
#include <functional>
#include <string>

namespace vazadar {

// Where the tracker writes its Codex desktop bus diagnostic lines.
class CodexDesktopBusLogging {
public:
    virtual ~CodexDesktopBusLogging() = default;
    virtual void setDesktopBusLog(std::function<void(const std::string&)> log) = 0;
};

}  // namespace vazadar
