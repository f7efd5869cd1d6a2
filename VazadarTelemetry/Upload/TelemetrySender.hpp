#pragma once
// One exchange with the telemetry service: POSTs an encoded body to the endpoint and reads the
// reply into an outcome. Keeps no queue, retries nothing and writes nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "VazadarTelemetry/Upload/TelemetryTransport.hpp"

namespace vazadar {

class TelemetrySender {
public:
    struct Stop {
        // Always above 0.
        int64_t days = 1;
        bool operator==(const Stop&) const = default;
    };
    struct Accepted {
        bool operator==(const Accepted&) const = default;
    };
    struct Rejected {
        bool operator==(const Rejected&) const = default;
    };
    struct Retry {
        bool operator==(const Retry&) const = default;
    };
    using Outcome = std::variant<Stop, Accepted, Rejected, Retry>;

    struct Reply {
        Outcome outcome = Retry{};
        // The server stored the exit records of this upload; only with Accepted.
        bool exitsStored = false;
        bool operator==(const Reply&) const = default;
    };

    static constexpr double requestTimeout = 20;
    // Only a 200 reply of at most this many bytes is read for a stop.
    static constexpr size_t maxParsedReplyBytes = 4096;
    static constexpr std::string_view exitsHeader = "X-Vazadar-Exits";

    TelemetrySender(std::string endpoint, std::string_view appVersion, std::shared_ptr<TelemetryTransport> transport);

    const std::string& endpoint() const { return endpoint_; }
    const std::string& userAgent() const { return userAgent_; }

    // The upload; the completion runs once on the transport's thread.
    void send(std::string body, std::function<void(Reply)> completion) const;
    // The upload, waited for at most `timeout` seconds; a time-out cancels the exchange.
    Reply sendBlocking(std::string body, double timeout) const;
    // A body whose reply carries no exit confirmation. With `expectsNoContent` only a 204 is
    // accepted; everything else retries.
    void post(std::string body, bool expectsNoContent, std::function<void(Outcome)> completion) const;

    static Outcome outcome(unsigned status, std::string_view body);
    static Reply reply(const TelemetryTransport::Response& response);

private:
    TelemetryTransport::Request request(std::string body, double timeout) const;

    std::string endpoint_;
    std::string userAgent_;
    std::shared_ptr<TelemetryTransport> transport_;
};

}  // namespace vazadar
