#pragma once
// Reaches into CodexApprovalSources: an app-server output taken for a host without a running source.
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "VazadarSessions/Sources/Codex/CodexApprovalSources.hpp"

namespace vazadar {

struct CodexApprovalSourcesTestAccess {
    static void setOutput(CodexApprovalSources& sources, const std::string& host, CodexApprovalSource::Output output) {
        std::lock_guard guard(sources.lock_);
        sources.slots_[host].output = std::make_shared<const CodexApprovalSource::Output>(std::move(output));
    }
};

}  // namespace vazadar
