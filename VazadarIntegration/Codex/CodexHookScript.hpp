#pragma once
// The Codex hook script: forwards each hook input to the hook server and exits 0.
#include <string>
#include <string_view>

namespace vazadar::CodexHookScript {

// The script text; `logPath` is the hook error log, written out in full.
std::string text(std::string_view logPath);

}  // namespace vazadar::CodexHookScript
