#include "VazadarSessions/Sources/Codex/CodexApprovalReplayFence.hpp"

namespace vazadar {

void CodexApprovalReplayFence::insert(const std::string& key) {
    if (!keys.insert(key).second) return;
    order.push_back(key);
    if (keys.size() > capacity) {
        keys.erase(order[head]);
        ++head;
    }
    if (head >= capacity) {
        order.erase(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(head));
        head = 0;
    }
}

}  // namespace vazadar
