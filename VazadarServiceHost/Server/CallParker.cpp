#include "VazadarServiceHost/Server/CallParker.hpp"

#include <algorithm>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"

namespace vazadar {

std::shared_ptr<CallParker> CallParker::create(TimerStarter startTimer, std::string queueLabel) {
    return std::shared_ptr<CallParker>(new CallParker(std::move(startTimer), std::move(queueLabel)));
}

CallParker::CallParker(TimerStarter startTimer, std::string queueLabel) : startTimer_(std::move(startTimer)) {
    if (queueLabel.empty()) queueLabel = std::string(kApplicationIdentifierPrefix) + ".servicehost.parker";
    queue_ = std::make_unique<SerialQueue>(std::move(queueLabel));
    if (!startTimer_) {
        startTimer_ = [](SerialQueue& queue, int64_t milliseconds, std::function<void()> fire) {
            return queue.asyncAfter(static_cast<double>(milliseconds) / 1000.0, std::move(fire));
        };
    }
}

CallParker::~CallParker() {
    cancelAll();
    queue_->stop();
}

int64_t CallParker::clampDeadline(int64_t milliseconds) { return std::clamp<int64_t>(milliseconds, 0, maxDeadlineMs); }

void CallParker::deliver(ParkedCall call, const std::string& key) {
    if (call.timer) call.timer->cancel();
    if (!call.deliveryQueue || !call.onFire) return;
    call.deliveryQueue->async([onFire = std::move(call.onFire), key] { onFire(key); });
}

bool CallParker::fire(const std::string& key) {
    VAZADAR_DCHECK_ON(queue_);
    auto found = parked_.find(key);
    if (found == parked_.end()) return false;
    ParkedCall call = std::move(found->second);
    parked_.erase(found);
    deliver(std::move(call), key);
    return true;
}

void CallParker::park(std::string key, int64_t deadlineMs, std::shared_ptr<SerialQueue> deliveryQueue, OnFire onFire) {
    std::weak_ptr<CallParker> weak = weak_from_this();
    queue_->async([weak, key = std::move(key), deadlineMs, deliveryQueue = std::move(deliveryQueue),
                   onFire = std::move(onFire)]() mutable {
        auto self = weak.lock();
        if (!self) return;
        // The older call under the same key is released at once.
        self->fire(key);
        const uint64_t serial = ++self->nextSerial_;
        auto timer = self->startTimer_(*self->queue_, clampDeadline(deadlineMs), [weak, key, serial] {
            auto parker = weak.lock();
            if (!parker) return;
            auto found = parker->parked_.find(key);
            if (found == parker->parked_.end() || found->second.serial != serial) return;
            parker->fire(key);
        });
        self->parked_[key] = ParkedCall{std::move(timer), std::move(deliveryQueue), std::move(onFire), serial};
    });
}

bool CallParker::wake(const std::string& key) {
    return queue_->sync([&] { return fire(key); });
}

void CallParker::cancelAll() {
    queue_->sync([&] {
        for (auto& [key, call] : parked_)
            if (call.timer) call.timer->cancel();
        parked_.clear();
    });
}

size_t CallParker::parkedCount() {
    return queue_->sync([&] { return parked_.size(); });
}

}  // namespace vazadar
