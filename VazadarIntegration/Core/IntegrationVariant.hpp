#pragma once
// The folder and marker names of this build and of its sibling build, so each recognises the
// other's hooks and plugin folders.
#include <string>
#include <string_view>
#include <vector>

namespace vazadar {

struct IntegrationVariant {
    struct Sibling {
        std::string supportDirectoryName;
        std::string id;
        bool operator==(const Sibling&) const = default;
    };

    std::string id;
    std::vector<Sibling> siblings;

    static const IntegrationVariant& standard();
    static const IntegrationVariant& enterprise();
    static const IntegrationVariant& current() { return standard(); }

    // "<id>@<id>": the Claude Code plugin's key.
    std::string pluginID() const { return id + "@" + id; }
    // True when the command runs a script from the bin folder of a sibling's support folder.
    bool isSiblingCommand(std::string_view command) const;

    bool operator==(const IntegrationVariant&) const = default;
};

}  // namespace vazadar
