#pragma once
// Why a hook endpoint, token, host alias or support folder cannot go into a generated file.
#include <cstdint>
#include <string>
#include <variant>

namespace vazadar {

struct PluginGeneratorError {
    struct InvalidPort {
        int64_t port;
        bool operator==(const InvalidPort&) const = default;
    };
    struct InvalidSocketPath {
        std::string path;
        bool operator==(const InvalidSocketPath&) const = default;
    };
    struct InvalidHostAlias {
        std::string alias;
        bool operator==(const InvalidHostAlias&) const = default;
    };
    struct InvalidToken {
        bool operator==(const InvalidToken&) const = default;
    };
    // The support folder is written into the scripts as an absolute path.
    struct InvalidSupportFolder {
        std::string path;
        bool operator==(const InvalidSupportFolder&) const = default;
    };

    std::variant<InvalidPort, InvalidSocketPath, InvalidHostAlias, InvalidToken, InvalidSupportFolder> value;

    std::string description() const;
    bool operator==(const PluginGeneratorError&) const = default;
};

}  // namespace vazadar
