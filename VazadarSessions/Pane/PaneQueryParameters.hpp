#pragma once
// The query string of a pane request as names and values: split at "&", then at the first
// "=", each side percent-decoded (left as it is when that fails); "+" stays; the last of a
// repeated name wins.
#include <map>
#include <optional>
#include <string>

namespace vazadar {

std::map<std::string, std::string> paneQueryParameters(const std::optional<std::string>& query);

}  // namespace vazadar
