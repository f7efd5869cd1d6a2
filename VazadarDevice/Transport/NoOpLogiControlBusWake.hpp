#pragma once
#include "VazadarDevice/Transport/LogiControlBusWaking.hpp"

namespace vazadar {

class NoOpLogiControlBusWake final : public LogiControlBusWaking {
public:
    void wake(const std::function<void(const std::string&)>&) override {}
};

}  // namespace vazadar
