#pragma once
// The ZCode approval hook script and its endpoint file (a curl configuration naming the
// socket, the token-bearing URL and the waiting time).
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "VazadarContracts/Session/HookEndpoint.hpp"

namespace vazadar::ZCodeHookScript {

// The script; delivery failures are logged to `logPath`, written out in full.
std::string text(std::string_view logPath);
// "/h/<token>/zcode/PermissionRequest?wait=1", then "max-time = 25" (610 with Away hold).
std::string endpointFileText(const HookEndpoint& endpoint, const std::string& token, bool awayHold);
// The endpoint and token of an endpoint file that is exactly what an install writes for
// them and `awayHold`; nothing otherwise.
std::optional<std::pair<HookEndpoint, std::string>> currentEndpoint(std::string_view bytes, bool awayHold);

}  // namespace vazadar::ZCodeHookScript
