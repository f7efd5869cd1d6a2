#pragma once
// Log lines of the Kimi Code source under the application's subsystem and their own category.
#include <string_view>

namespace vazadar {

void kimiLog(std::string_view category, std::string_view message);

}  // namespace vazadar
