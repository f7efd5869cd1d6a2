#pragma once
#include <functional>

namespace vazadar {

// Called whenever snapshot building hides background sessions.
class HiddenBackgroundSessionsReporting {
public:
    virtual ~HiddenBackgroundSessionsReporting() = default;
    virtual void setHiddenBackgroundSessionsHandler(std::function<void()> handler) = 0;
};

}  // namespace vazadar
