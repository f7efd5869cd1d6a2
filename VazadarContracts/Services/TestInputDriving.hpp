#pragma once
// Key presses injected by the test-control route.
#include <string_view>

#include "VazadarContracts/Services/ServiceCompletion.hpp"
#include "VazadarContracts/Services/TestInputReply.hpp"
#include "VazadarContracts/Services/TestInputStatus.hpp"

namespace vazadar {

class TestInputDriving {
public:
    virtual ~TestInputDriving();

    virtual TestInputStatus status() const = 0;
    // Records `status` for later requests, bumps the generation and releases a held press.
    virtual void invalidate(int status) = 0;
    // `action` is the route's action word, `body` the request bytes.
    virtual void handle(std::string_view action, std::string_view body, ServiceResultCompletion<TestInputReply> completion) = 0;
};

}  // namespace vazadar
