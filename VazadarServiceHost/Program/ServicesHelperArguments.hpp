#pragma once
// The command line of vazadar-services: options anywhere, compared as whole arguments.
#include <optional>
#include <string>
#include <vector>

namespace vazadar {

struct ServicesHelperArguments {
    bool version = false;
    // The first "--services-dir" that has a value after it.
    std::optional<std::string> servicesDirectory;
    // The first "--home-dir" that has a value after it.
    std::optional<std::string> homeDirectory;

    bool operator==(const ServicesHelperArguments&) const = default;

    // `arguments` without the program path.
    static ServicesHelperArguments parse(const std::vector<std::string>& arguments);
};

}  // namespace vazadar
