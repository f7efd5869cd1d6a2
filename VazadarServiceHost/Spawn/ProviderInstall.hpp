#pragma once
// One provider command line found on the machine.
#include <string>

namespace vazadar {

struct ProviderInstall {
    std::string provider;  // "claude-code" or "codex"
    std::string version;   // a release version such as 2.1.3
    std::string executable;   // canonical path of the binary started
    std::string installTree;  // the folder holding the installation

    bool operator==(const ProviderInstall&) const = default;
};

}  // namespace vazadar
