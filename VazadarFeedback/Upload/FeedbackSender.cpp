#include "VazadarFeedback/Upload/FeedbackSender.hpp"

#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"

#ifndef VAZADAR_FEEDBACK_URL
#define VAZADAR_FEEDBACK_URL ""
#endif

namespace vazadar {

std::string_view FeedbackSender::defaultEndpoint() { return VAZADAR_FEEDBACK_URL; }

FeedbackSender::FeedbackSender(std::string endpoint, HTTPSClient::Options options, double timeoutSeconds)
    : endpoint_(std::move(endpoint)), client_(std::move(options)), timeout_(timeoutSeconds),
      queue_(std::make_shared<SerialQueue>("com.vazadar.feedback.sender")) {}

FeedbackSender::~FeedbackSender() { queue_->stop(); }

bool FeedbackSender::isAccepted(unsigned status, std::string_view body) {
    if (status != 202 || body.size() > maxReceiptBytes) return false;
    auto receipt = JSONValue::decode(body);
    if (!receipt || !receipt->objectValue()) return false;
    const auto* ok = receipt->member("ok");
    return ok && ok->boolValue() && *ok->boolValue();
}

void FeedbackSender::send(const FeedbackPayload& payload, Completion completion) {
    if (endpoint_.empty()) {
        if (!queue_->async([completion] { completion(false); })) completion(false);
        return;
    }
    HTTPSClient::Request request;
    request.method = "POST";
    request.url = endpoint_;
    request.headers = {{"Content-Type", "application/json"}, {"User-Agent", "Vazadar/" + payload.appVersion}};
    request.body = payload.jsonText();
    // One byte past the receipt limit, so a larger receipt is read and refused.
    request.bodyLimit = maxReceiptBytes + 1;
    request.timeout = timeout_;
    client_.start(queue_->context(), std::move(request), [completion = std::move(completion)](HTTPSClient::Result result) {
        if (!result) {
            if (result.error() == HTTPSClient::Failure::tooLarge) return completion(false);
            return completion(std::nullopt);
        }
        completion(isAccepted(result->status, result->body));
    });
}

}  // namespace vazadar
