#pragma once
// The answer to one test input request: an HTTP status and a JSON body.
#include <string>

namespace vazadar {

struct TestInputReply {
    int status = 0;
    std::string body;

    bool operator==(const TestInputReply&) const = default;
};

}  // namespace vazadar
