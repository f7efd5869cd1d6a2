#pragma once
// One request sent and its response read on a thread of its own, so that the test's thread can
// run a main queue meanwhile. `arrived` runs on the reading thread once the read ended (a wake
// for that queue, which otherwise sleeps until some other event).
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "tests/support/HookSocketClient.hpp"

namespace vazadar::testing {

class PendingResponse {
public:
    // The client must outlive this value.
    PendingResponse(HookSocketClient& client, std::string_view request, std::function<void()> arrived);
    // Ends the client's connection when no response came, so that the reader stops at once.
    ~PendingResponse();
    PendingResponse(const PendingResponse&) = delete;
    PendingResponse& operator=(const PendingResponse&) = delete;

    bool ready() const;
    // Waits for the read; nullopt when it failed or hit the wait limit.
    std::optional<std::string> get();

private:
    HookSocketClient& client_;
    std::promise<std::optional<std::string>> promise_;
    std::shared_future<std::optional<std::string>> response_;
    std::thread reader_;
};

}  // namespace vazadar::testing
