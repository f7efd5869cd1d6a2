#pragma once
// Posts one feedback payload to the feedback service over verified HTTPS and says whether the
// service accepted it: only a 202 whose small JSON body has "ok": true. Redirects are never
// followed; no cookies, cache or credentials. Keeps no state about messages.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarFeedback/Values/FeedbackPayload.hpp"
#include "VazadarPlatform/Net/HTTPSClient.hpp"

namespace vazadar {

class SerialQueue;

class FeedbackSender {
public:
    static constexpr size_t maxReceiptBytes = 4096;
    static constexpr double timeout = 20;

    // The build's endpoint; empty when the build names none.
    static std::string_view defaultEndpoint();

    explicit FeedbackSender(std::string endpoint, HTTPSClient::Options options = {}, double timeoutSeconds = timeout);
    ~FeedbackSender();
    FeedbackSender(const FeedbackSender&) = delete;
    FeedbackSender& operator=(const FeedbackSender&) = delete;

    // True when accepted, false for any other answer (and at once, unsent, without an
    // endpoint); nothing for a transport failure. Runs on the sender's own thread.
    using Completion = std::function<void(std::optional<bool> accepted)>;
    void send(const FeedbackPayload& payload, Completion completion);

    static bool isAccepted(unsigned status, std::string_view body);

private:
    std::string endpoint_;
    HTTPSClient client_;
    double timeout_;
    std::shared_ptr<SerialQueue> queue_;
};

}  // namespace vazadar
