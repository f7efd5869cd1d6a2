#include "VazadarTelemetry/Upload/TelemetrySender.hpp"

#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>

#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

namespace {

// The stop's value read as a number, Booleans as 0 or 1; its integer part.
std::optional<int64_t> stopValue(std::string_view body) {
    auto parsed = parseJSON(std::string(body));
    if (!parsed || !parsed->is_object()) return std::nullopt;
    auto member = parsed->find("stop");
    if (member == parsed->end()) return std::nullopt;
    double value = 0;
    if (member->is_boolean()) value = member->get<bool>() ? 1 : 0;
    else if (member->is_number_unsigned()) {
        const auto n = member->get<uint64_t>();
        return n > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                              : static_cast<int64_t>(n);
    } else if (member->is_number_integer()) return member->get<int64_t>();
    else if (member->is_number_float()) value = member->get<double>();
    else return std::nullopt;
    if (!std::isfinite(value)) return std::nullopt;
    value = std::trunc(value);
    if (value >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (value <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

}  // namespace

TelemetrySender::TelemetrySender(std::string endpoint, std::string_view appVersion,
                                 std::shared_ptr<TelemetryTransport> transport)
    : endpoint_(std::move(endpoint)), userAgent_("Vazadar/" + std::string(appVersion)), transport_(std::move(transport)) {}

TelemetryTransport::Request TelemetrySender::request(std::string body, double timeout) const {
    return {endpoint_, userAgent_, std::move(body), timeout};
}

TelemetrySender::Outcome TelemetrySender::outcome(unsigned status, std::string_view body) {
    if (status < 200 || status > 299) {
        if (status == 400 || status == 413 || status == 415) return Rejected{};
        return Retry{};
    }
    if (status == 200 && body.size() <= maxParsedReplyBytes)
        if (auto days = stopValue(body); days && *days > 0) return Stop{*days};
    return Accepted{};
}

TelemetrySender::Reply TelemetrySender::reply(const TelemetryTransport::Response& response) {
    Reply reply{outcome(response.status, response.body), false};
    if (std::holds_alternative<Accepted>(reply.outcome)) {
        for (const auto& [name, value] : response.headers) {
            if (name.size() != exitsHeader.size()) continue;
            bool same = true;
            for (size_t i = 0; i < name.size() && same; ++i)
                same = std::tolower(static_cast<unsigned char>(name[i])) ==
                       std::tolower(static_cast<unsigned char>(exitsHeader[i]));
            if (same) {
                reply.exitsStored = value == "stored";
                break;
            }
        }
    }
    return reply;
}

void TelemetrySender::send(std::string body, std::function<void(Reply)> completion) const {
    if (!transport_) return completion(Reply{});
    transport_->post(request(std::move(body), requestTimeout),
                     [completion = std::move(completion)](std::optional<TelemetryTransport::Response> response) {
                         completion(response ? reply(*response) : Reply{});
                     });
}

TelemetrySender::Reply TelemetrySender::sendBlocking(std::string body, double timeout) const {
    if (!transport_) return Reply{};
    struct Box {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
        Reply value;
    };
    auto box = std::make_shared<Box>();
    transport_->post(request(std::move(body), timeout), [box](std::optional<TelemetryTransport::Response> response) {
        std::lock_guard guard(box->lock);
        if (response) box->value = reply(*response);
        box->finished = true;
        box->done.notify_all();
    });
    std::unique_lock guard(box->lock);
    const auto limit = std::chrono::duration<double>(std::max(0.0, timeout));
    if (!box->done.wait_for(guard, limit, [&] { return box->finished; })) {
        guard.unlock();
        transport_->cancelAll();
        return Reply{};
    }
    return box->value;
}

void TelemetrySender::post(std::string body, bool expectsNoContent, std::function<void(Outcome)> completion) const {
    if (!transport_) return completion(Retry{});
    transport_->post(request(std::move(body), requestTimeout),
                     [expectsNoContent, completion = std::move(completion)](std::optional<TelemetryTransport::Response> response) {
                         if (!response) return completion(Retry{});
                         if (expectsNoContent) return completion(response->status == 204 ? Outcome{Accepted{}} : Outcome{Retry{}});
                         completion(outcome(response->status, response->body));
                     });
}

}  // namespace vazadar
