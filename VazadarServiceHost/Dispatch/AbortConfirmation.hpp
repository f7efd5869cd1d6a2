#pragma once
// Whether the result of a "bot_abort" tool call confirms an authorised abort of a run.
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

// The run id when `result` has "isError" false and its first content element's "text" holds
// an object whose "ok" or "authorized_abort" is true and whose "run_id" is `runId`.
std::optional<std::string> confirmedAbortRunId(const JSONValue& result, std::string_view runId);

}  // namespace vazadar
