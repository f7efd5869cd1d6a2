#pragma once
// Splitting text at a separator.
#include <string>
#include <string_view>
#include <vector>

namespace vazadar {

// Every piece between separators, empty ones included: "a..b" gives "a", "", "b"; "" gives "".
std::vector<std::string> splitKeepingEmpty(std::string_view text, char separator);

}  // namespace vazadar
