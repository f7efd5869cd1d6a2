#pragma once
// A stand-in for the app's DevTools browser endpoint: a WebSocket server on 127.0.0.1 that
// answers each command with the messages a script gives (none: it stays silent).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar::antigravity_test {

class FakeDevTools {
public:
    using Script = std::function<std::vector<std::string>(const JSONValue& command)>;

    explicit FakeDevTools(Script script);
    ~FakeDevTools();

    uint16_t port() const { return port_; }
    std::vector<JSONValue> commands();
    // The close code the client sent, 0 when none arrived.
    uint16_t closeCode();

private:
    void serve();

    Script script_;
    struct State;
    std::unique_ptr<State> state_;
    uint16_t port_ = 0;
    std::thread thread_;
};

}  // namespace vazadar::antigravity_test
