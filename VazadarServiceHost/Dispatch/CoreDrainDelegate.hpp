#pragma once
// The server's drain delegate over the core runtime: lets the domain core finish its pending
// work through its "drain" function.
#include <memory>

#include "VazadarServiceHost/Server/ServicesDrainDelegate.hpp"

namespace vazadar {

class CoreRuntime;

class CoreDrainDelegate final : public ServicesDrainDelegate {
public:
    explicit CoreDrainDelegate(std::shared_ptr<CoreRuntime> runtime) : runtime_(std::move(runtime)) {}
    // Calls "drain" with no arguments; its result and any error are ignored.
    void drain() override;

private:
    std::shared_ptr<CoreRuntime> runtime_;
};

}  // namespace vazadar
