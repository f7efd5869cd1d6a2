#pragma once
// Where the pane endpoint listens and writes its discovery file, and an optional fixed token.
#include <filesystem>
#include <optional>
#include <string>

namespace vazadar {

struct PaneEndpointPaths {
    std::string socketPath;
    std::filesystem::path discoveryPath;
    std::optional<std::string> token;
};

}  // namespace vazadar
