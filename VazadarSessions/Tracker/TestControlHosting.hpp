#pragma once
// The callback behind the hook server's test-control route (a local developer tool).
#include <functional>
#include <optional>

#include "VazadarSessions/HookServer/ControlReply.hpp"
#include "VazadarSessions/HookServer/TestControlRequest.hpp"

namespace vazadar {

class TestControlHosting {
public:
    using Handler = std::function<void(TestControlRequest, std::function<void(ControlReply)>)>;

    virtual ~TestControlHosting() = default;

    virtual std::optional<Handler> onTestControl() const = 0;
    virtual void setOnTestControl(std::optional<Handler> handler) = 0;
    virtual void modifyOnTestControl(const std::function<void(std::optional<Handler>&)>& update) = 0;
};

}  // namespace vazadar
