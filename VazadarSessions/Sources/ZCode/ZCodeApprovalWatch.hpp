#pragma once
// ZCode answers its permission requests in its own window too. A held approval whose session
// was seen waiting for it and then no longer is was answered there, so its hold is let go.
// Runs on the tracker's state queue.
#include <memory>
#include <set>
#include <string>

#include "VazadarContracts/Session/SessionActivity.hpp"
#include "VazadarSessions/HookServer/HeldApproval.hpp"

namespace vazadar {

class SerialQueue;

class ZCodeApprovalWatch {
public:
    explicit ZCodeApprovalWatch(std::shared_ptr<SerialQueue> queue);

    // Notes the activity published for the session holding `held`; true when the hold is to go.
    bool noteActivity(const HeldApproval& held, SessionActivity activity);
    // Keeps only the marks of these request ids.
    void retainOnly(const std::set<std::string>& requestIDs);
    void reset();

private:
    std::shared_ptr<SerialQueue> queue_;
    // Request ids of held ZCode approvals seen waiting.
    std::set<std::string> seenWaiting_;
};

}  // namespace vazadar
