#pragma once
// The application's short version, as the settings sidebar shows it.
#include <string>
#include <string_view>

namespace vazadar {

// The version the build was stamped with, "dev" when it carries none.
std::string appShortVersion();
// `stamped` when it is a non-empty text, else "dev".
std::string shortVersionText(std::string_view stamped);

}  // namespace vazadar
