#pragma once
// Shipped strings tables: <resources>/strings/<language>/<table>.json, each a flat JSON object
// from key to text. Tables are read once per process and path.
#include <string>
#include <string_view>
#include <vector>

namespace vazadar {

// The user's languages, most preferred first, from LANGUAGE, LC_ALL, LC_MESSAGES and LANG
// ("de_DE.UTF-8" gives "de_DE" then "de"), always ending with "en".
std::vector<std::string> preferredLanguages();

// The text of `key` in the first of the user's languages whose table has it; `fallback`
// when no table has the key.
std::string localizedString(std::string_view table, std::string_view key, std::string_view fallback);

}  // namespace vazadar
