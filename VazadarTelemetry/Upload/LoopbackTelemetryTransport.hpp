#pragma once
// The telemetry exchange over plain HTTP to this computer (an "http" endpoint on 127.0.0.1,
// localhost or ::1, reached on 127.0.0.1). No proxy, no cookies, no cache, no redirects.
#include <memory>
#include <optional>
#include <string_view>

#include "VazadarTelemetry/Upload/TelemetryTransport.hpp"

namespace vazadar {

class LoopbackHTTPClient;

class LoopbackTelemetryTransport : public TelemetryTransport {
public:
    LoopbackTelemetryTransport();
    ~LoopbackTelemetryTransport() override;

    void post(Request request, Completion completion) override;
    void cancelAll() override;

    // Whether `url` is "http" to a loopback host; its port and target when it is.
    struct Target {
        uint16_t port = 80;
        std::string target = "/";
    };
    static std::optional<Target> loopbackTarget(std::string_view url);

private:
    std::unique_ptr<LoopbackHTTPClient> client_;
};

}  // namespace vazadar
