#pragma once
// The sh script that installs or removes Vazadar's ZCode display hooks on a remote host:
// python3 edits ~/.zcode/cli/config.json in place and writes the spool hook the handlers run.
// Exit status 0 on success, 10 with a "vazadar: " line on standard error on any failure.
#include <expected>
#include <string>
#include <vector>

#include "VazadarIntegration/Remote/RemoteHostError.hpp"

namespace vazadar {

class RemoteZCodeHooksScript {
public:
    RemoteZCodeHooksScript() = delete;

    // The seven hooked events, in order.
    static const std::vector<std::string>& events();
    // `invalidAlias` for an alias that breaks the rules, or "local" when installing.
    static std::expected<std::string, RemoteHostError> text(const std::string& alias, bool install);
};

}  // namespace vazadar
