#pragma once
// Who sent a request: the identity an accepted hello attaches to its connection.
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

struct AuthenticatedPeer {
    // The registration identifier from the hello.
    std::string registration;
    // The registration's modules as stored.
    std::vector<std::string> modules;
    // "c1", "c2", ... counted over the helper's life, never reused.
    std::string connection;
    // The module the hello announced, if any.
    std::optional<std::string> module;

    // The application: no module announced and a registration of exactly the native module.
    bool isNative() const;
    // What the core is told about the caller: {"kind":"native","connection":...} or
    // {"kind":"mcp","registration":...,"connection":...,"module":... or null}.
    JSONValue jsonObject() const;

    bool operator==(const AuthenticatedPeer&) const = default;
};

}  // namespace vazadar
