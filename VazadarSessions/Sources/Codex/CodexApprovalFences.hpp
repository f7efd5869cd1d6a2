#pragma once
// The decision-attempt fingerprints of every approval source a tracker has stopped, for this
// computer and per remote host alias. They only grow, and each new source of the same place
// starts with them, so no request is answered twice. Safe from any thread.
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "VazadarSessions/Sources/Codex/CodexAppServerApprovalRegistry.hpp"

namespace vazadar {

class CodexApprovalFences {
public:
    // Aliases remembered at most; a new alias beyond them gets no source.
    static constexpr size_t maxRemoteHosts = 64;

    CodexApprovalFingerprints local() const;
    void addLocal(const CodexApprovalFingerprints& fingerprints);
    // The alias's fences, created empty; nothing when the alias is new and 64 are remembered.
    std::optional<CodexApprovalFingerprints> admitRemote(const std::string& alias);
    void addRemote(const std::string& alias, const CodexApprovalFingerprints& fingerprints);
    size_t remoteHostCount() const;

private:
    mutable std::mutex lock_;
    CodexApprovalFingerprints local_;
    std::map<std::string, CodexApprovalFingerprints> remote_;
};

}  // namespace vazadar
