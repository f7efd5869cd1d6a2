#include "VazadarServiceHost/Program/ServicesHelperArguments.hpp"

#include <algorithm>

namespace vazadar {

ServicesHelperArguments ServicesHelperArguments::parse(const std::vector<std::string>& arguments) {
    ServicesHelperArguments parsed;
    parsed.version = std::find(arguments.begin(), arguments.end(), "--version") != arguments.end();
    // The value after the first occurrence; none when that occurrence is the last argument.
    auto firstValue = [&](const std::string& option) -> std::optional<std::string> {
        auto first = std::find(arguments.begin(), arguments.end(), option);
        if (first == arguments.end() || std::next(first) == arguments.end()) return std::nullopt;
        return *std::next(first);
    };
    parsed.servicesDirectory = firstValue("--services-dir");
    parsed.homeDirectory = firstValue("--home-dir");
    return parsed;
}

}  // namespace vazadar
