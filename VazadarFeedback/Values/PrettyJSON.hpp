#pragma once
// JSON text as the feedback service receives it: keys sorted at every level, two-space indent,
// one member per line, " : " between key and value, "/" unescaped, no trailing line break.
#include <string>

#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar::PrettyJSON {

std::string print(const JSONValue& value);

}  // namespace vazadar::PrettyJSON
