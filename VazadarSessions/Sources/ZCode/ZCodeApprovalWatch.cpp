#include "VazadarSessions/Sources/ZCode/ZCodeApprovalWatch.hpp"

#include <utility>

#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

ZCodeApprovalWatch::ZCodeApprovalWatch(std::shared_ptr<SerialQueue> queue) : queue_(std::move(queue)) {}

bool ZCodeApprovalWatch::noteActivity(const HeldApproval& held, SessionActivity activity) {
    VAZADAR_DCHECK_ON(queue_);
    if (held.agent != AgentKind::zcode) return false;
    if (activity == SessionActivity::waitingPermission) {
        seenWaiting_.insert(held.requestID);
        return false;
    }
    return seenWaiting_.erase(held.requestID) > 0;
}

void ZCodeApprovalWatch::retainOnly(const std::set<std::string>& requestIDs) {
    VAZADAR_DCHECK_ON(queue_);
    std::erase_if(seenWaiting_, [&](const std::string& id) { return !requestIDs.contains(id); });
}

void ZCodeApprovalWatch::reset() {
    VAZADAR_DCHECK_ON(queue_);
    seenWaiting_.clear();
}

}  // namespace vazadar
