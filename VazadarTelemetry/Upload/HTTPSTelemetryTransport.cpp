#include "VazadarTelemetry/Upload/HTTPSTelemetryTransport.hpp"

#include "VazadarPlatform/Tasks/SerialQueue.hpp"

namespace vazadar {

HTTPSTelemetryTransport::HTTPSTelemetryTransport(HTTPSClient::Options options)
    : client_(std::move(options)), queue_(std::make_shared<SerialQueue>("com.vazadar.telemetry.https")) {}

HTTPSTelemetryTransport::~HTTPSTelemetryTransport() {
    cancelAll();
    // Cancelled exchanges finish on the queue; let their completions run before it stops.
    for (int round = 0; round < 100; ++round) {
        queue_->sync([] {});
        std::lock_guard guard(lock_);
        if (running_.empty()) break;
    }
    queue_->stop();
}

void HTTPSTelemetryTransport::post(Request request, Completion completion) {
    HTTPSClient::Request call;
    call.method = "POST";
    call.url = std::move(request.url);
    call.headers = {{"User-Agent", std::move(request.userAgent)}, {"Content-Type", "application/json"}};
    call.body = std::move(request.body);
    call.bodyLimit = maxReplyBytes;
    call.timeout = request.timeout;
    uint64_t generation;
    {
        std::lock_guard guard(lock_);
        generation = cancelGeneration_;
    }
    // The exchange is registered before its completion can run: both happen on the queue.
    bool queued = queue_->async([this, generation, call = std::move(call), completion]() mutable {
        {
            std::lock_guard guard(lock_);
            if (generation != cancelGeneration_) return completion(std::nullopt);
        }
        auto exchange = std::make_shared<std::shared_ptr<HTTPSClient::Exchange>>();
        *exchange = client_.start(queue_->context(), std::move(call), [this, exchange, completion](HTTPSClient::Result result) {
            {
                std::lock_guard guard(lock_);
                running_.erase(*exchange);
            }
            exchange->reset();
            if (!result) return completion(std::nullopt);
            completion(Response{result->status, std::move(result->headers), std::move(result->body)});
        });
        std::lock_guard guard(lock_);
        running_.insert(*exchange);
    });
    if (!queued) completion(std::nullopt);
}

void HTTPSTelemetryTransport::cancelAll() {
    std::set<std::shared_ptr<HTTPSClient::Exchange>> running;
    {
        std::lock_guard guard(lock_);
        ++cancelGeneration_;
        running = running_;
    }
    for (const auto& exchange : running) exchange->cancel();
}

}  // namespace vazadar
