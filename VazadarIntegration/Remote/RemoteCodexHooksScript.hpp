#pragma once
// The sh script that installs or removes Vazadar's Codex hooks on a remote host: python3
// edits ~/.codex/hooks.json in place and writes the spool hook the entries run. Exit status
// 0 on success, 10 with a "vazadar: " line on standard error on any failure.
#include <expected>
#include <string>

#include "VazadarIntegration/Remote/RemoteHostError.hpp"

namespace vazadar {

class RemoteCodexHooksScript {
public:
    RemoteCodexHooksScript() = delete;

    // `invalidAlias` for an alias that breaks the rules, or "local" when installing.
    static std::expected<std::string, RemoteHostError> text(const std::string& alias, bool install);
};

}  // namespace vazadar
