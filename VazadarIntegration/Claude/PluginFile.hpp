#pragma once
#include <string>

namespace vazadar {

// One generated file of the Claude Code plugin, relative to the marketplace root.
struct PluginFile {
    std::string path;
    std::string contents;
    bool executable = false;  // written with mode 0755
    bool isPrivate = false;   // holds the hook token; written with mode 0600
    bool operator==(const PluginFile&) const = default;
};

}  // namespace vazadar
