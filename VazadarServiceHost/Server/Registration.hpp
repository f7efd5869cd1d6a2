#pragma once
// One client registration of the services socket: the identifier and secret a client
// presents in its hello and the modules it may open.
#include <string>
#include <vector>

namespace vazadar {

struct Registration {
    std::string id;
    std::string secret;
    std::vector<std::string> modules;
    // A revoked registration keeps its file and is refused at hello.
    bool revoked = false;

    bool operator==(const Registration&) const = default;
};

}  // namespace vazadar
