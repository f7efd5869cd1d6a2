#pragma once
// The telemetry exchange over verified HTTPS: POST with a JSON body, no proxy, no cookies, no
// cache, a redirect handed back like any status. Exchanges run on the transport's own thread.
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>

#include "VazadarPlatform/Net/HTTPSClient.hpp"
#include "VazadarTelemetry/Upload/TelemetryTransport.hpp"

namespace vazadar {

class SerialQueue;

class HTTPSTelemetryTransport : public TelemetryTransport {
public:
    explicit HTTPSTelemetryTransport(HTTPSClient::Options options = {});
    // Cancels what still runs and waits for the completions.
    ~HTTPSTelemetryTransport() override;

    void post(Request request, Completion completion) override;
    void cancelAll() override;

private:
    HTTPSClient client_;
    std::shared_ptr<SerialQueue> queue_;
    std::mutex lock_;
    std::set<std::shared_ptr<HTTPSClient::Exchange>> running_;
    // Exchanges posted before a `cancelAll` that have not started yet do not start.
    uint64_t cancelGeneration_ = 0;
};

}  // namespace vazadar
