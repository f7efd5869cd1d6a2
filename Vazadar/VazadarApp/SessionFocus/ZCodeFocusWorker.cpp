#include "Vazadar/VazadarApp/SessionFocus/ZCodeFocusWorker.hpp"

#include "VazadarContracts/Session/AgentKind.hpp"

namespace vazadar {

std::string ZCodeFocusWorker::queueLabel() { return std::string(kApplicationIdentifierPrefix) + ".app.zcode-focus"; }

ZCodeFocusWorker::ZCodeFocusWorker(ZCodeFocusBudget::Clock clock) : clock_(std::move(clock)), queue_(queueLabel()) {}

ZCodeFocusWorker::~ZCodeFocusWorker() {
    cancel();
    queue_.stop();
}

std::shared_ptr<ZCodeFocusBudget> ZCodeFocusWorker::start(double seconds, Job job) {
    std::shared_ptr<ZCodeFocusBudget> budget;
    {
        std::lock_guard guard(lock_);
        if (current_) current_->cancel();
        budget = ZCodeFocusBudget::startingNow(seconds, clock_);
        current_ = budget;
    }
    queue_.async([budget, job = std::move(job)] { budget->runIfLive(job); });
    return budget;
}

void ZCodeFocusWorker::cancel() {
    std::lock_guard guard(lock_);
    if (current_) current_->cancel();
    current_.reset();
}

}  // namespace vazadar
