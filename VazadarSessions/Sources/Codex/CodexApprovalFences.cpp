#include "VazadarSessions/Sources/Codex/CodexApprovalFences.hpp"

namespace vazadar {

CodexApprovalFingerprints CodexApprovalFences::local() const {
    std::lock_guard guard(lock_);
    return local_;
}

void CodexApprovalFences::addLocal(const CodexApprovalFingerprints& fingerprints) {
    std::lock_guard guard(lock_);
    local_.insert(fingerprints.begin(), fingerprints.end());
}

std::optional<CodexApprovalFingerprints> CodexApprovalFences::admitRemote(const std::string& alias) {
    std::lock_guard guard(lock_);
    if (auto found = remote_.find(alias); found != remote_.end()) return found->second;
    if (remote_.size() >= maxRemoteHosts) return std::nullopt;
    return remote_[alias];
}

void CodexApprovalFences::addRemote(const std::string& alias, const CodexApprovalFingerprints& fingerprints) {
    std::lock_guard guard(lock_);
    remote_[alias].insert(fingerprints.begin(), fingerprints.end());
}

size_t CodexApprovalFences::remoteHostCount() const {
    std::lock_guard guard(lock_);
    return remote_.size();
}

}  // namespace vazadar
