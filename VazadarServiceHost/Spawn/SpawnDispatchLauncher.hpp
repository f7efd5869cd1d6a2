#pragma once
// How the request dispatcher drives the spawn supervisor. Every operation only schedules
// work on the supervisor's own queue and returns at once.
#include <string>

#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

class CoreRuntime;
struct SpawnDispatchAction;

class SpawnDispatchLauncher {
public:
    virtual ~SpawnDispatchLauncher() = default;

    // One supervisor pass that also looks for queued spawn work to launch.
    virtual void requestLaunch() = 0;
    // Ends the live run of the action's attempt when it belongs to the action's run and the
    // core grants the authority to abort it.
    virtual void abortLiveRun(const SpawnDispatchAction& action, CoreRuntime& runtime) = 0;
    // Carries out the core's next step (an object with a "kind") of applying a run's changes.
    virtual void applySteps(const std::string& applyId, const JSONValue& first) = 0;
    // Ends every live run and reports it to the core; returns when all are handled.
    virtual void stopAllRuns() = 0;
};

// A launcher that launches nothing, for a helper without a spawn driver.
class NoSpawnLauncher final : public SpawnDispatchLauncher {
public:
    void requestLaunch() override {}
    void abortLiveRun(const SpawnDispatchAction&, CoreRuntime&) override {}
    void applySteps(const std::string&, const JSONValue&) override {}
    void stopAllRuns() override {}
};

}  // namespace vazadar
