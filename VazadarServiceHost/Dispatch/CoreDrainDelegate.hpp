#pragma once
// The server's drain delegate over the core runtime: ends the live spawn runs, then lets the
// domain core finish its pending work through its "drain" function.
#include <memory>

#include "VazadarServiceHost/Server/ServicesDrainDelegate.hpp"

namespace vazadar {

class CoreRuntime;
class SpawnDispatchLauncher;

class CoreDrainDelegate final : public ServicesDrainDelegate {
public:
    explicit CoreDrainDelegate(std::shared_ptr<CoreRuntime> runtime, std::shared_ptr<SpawnDispatchLauncher> runs = nullptr)
        : runtime_(std::move(runtime)), runs_(std::move(runs)) {}
    // Ends the live runs (when there is a spawn driver), then calls "drain" with no
    // arguments; its result and any error are ignored.
    void drain() override;

private:
    std::shared_ptr<CoreRuntime> runtime_;
    std::shared_ptr<SpawnDispatchLauncher> runs_;
};

}  // namespace vazadar
