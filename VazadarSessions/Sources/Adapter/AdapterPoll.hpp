#pragma once
// One held events poll; `reply` is called exactly once, after the poll left the table.
#include <cstdint>
#include <functional>
#include <string>

#include "VazadarSessions/HookServer/HTTPResponse.hpp"

namespace vazadar {

struct AdapterPoll {
    std::string id;      // the wait timer finishes the poll only while this id is held
    int64_t after = 0;   // the request's cursor
    std::function<void(HTTPResponse)> reply;
};

}  // namespace vazadar
