#include "VazadarServiceHost/Index/IndexDriver.hpp"

#include <fmt/format.h>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarServiceHost/Runtime/CoreRuntime.hpp"

namespace vazadar {

std::shared_ptr<IndexDriver> IndexDriver::create(std::shared_ptr<CoreRuntime> runtime, Options options) {
    return std::shared_ptr<IndexDriver>(new IndexDriver(std::move(runtime), std::move(options)));
}

IndexDriver::IndexDriver(std::shared_ptr<CoreRuntime> runtime, Options options)
    : runtime_(std::move(runtime)),
      queue_(std::make_unique<SerialQueue>(options.queueLabel.empty() ? std::string(kApplicationIdentifierPrefix) + ".services.index"
                                                                      : options.queueLabel)),
      throttle_(IndexThrottle::defaultCapBytesPerSecond,
                options.power ? options.power : std::make_shared<SystemPowerState>(),
                options.nowMs ? options.nowMs : &IndexThrottle::uptimeMs),
      schedule_(std::move(options.schedule)),
      log_(std::move(options.log)) {
    if (!schedule_) {
        schedule_ = [](SerialQueue& queue, double milliseconds, std::function<void()> work) {
            queue.asyncAfter(milliseconds / 1000.0, std::move(work));
        };
    }
}

IndexDriver::~IndexDriver() { queue_->stop(); }

void IndexDriver::kick() {
    queue_->async([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self || self->running_) return;
        self->running_ = true;
        self->step();
    });
}

void IndexDriver::scheduleStep(double milliseconds) {
    schedule_(*queue_, milliseconds, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->step();
    });
}

void IndexDriver::step() {
    auto cycle = throttle_.sliceCycle();
    if (!cycle) {
        scheduleStep(pausedRecheckMs);
        return;
    }
    auto reply = runtime_->callSynchronized("service.indexTick", fmt::format("[{:.1f}]", cycle->workMs));
    if (!reply) {
        if (log_) log_("indexTick failed: " + reply.error().description());
        running_ = false;
        return;
    }
    auto value = JSONValue::decode(*reply);
    const JSONValue* more = value && value->objectValue() ? value->member("more") : nullptr;
    if (more && more->boolValue() == true) {
        scheduleStep(cycle->yieldMs);
        return;
    }
    running_ = false;
}

}  // namespace vazadar
