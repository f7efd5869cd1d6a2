#include "VazadarFeedback/Queue/FeedbackQueue.hpp"

#include "VazadarPlatform/Files/PrivateFolder.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

std::string FeedbackQueue::encode(const std::vector<Pending>& items) {
    JSON array = JSON::array();
    for (const auto& item : items) {
        JSON entry = JSON::object();
        entry["payload"] = toJSON(item.payload.jsonValue());
        entry["nextAttempt"] = item.nextAttempt.secondsSinceReferenceDate;
        array.push_back(std::move(entry));
    }
    return array.dump();
}

std::optional<std::vector<FeedbackQueue::Pending>> FeedbackQueue::decode(std::string_view bytes) {
    auto value = JSONValue::decode(bytes);
    if (!value || !value->arrayValue()) return std::nullopt;
    std::vector<Pending> items;
    for (const auto& entry : *value->arrayValue()) {
        const auto* payload = entry.member("payload");
        const auto* nextAttempt = entry.member("nextAttempt");
        if (!payload || !nextAttempt || !nextAttempt->numberValue()) return std::nullopt;
        auto decoded = FeedbackPayload::fromJSONValue(*payload);
        if (!decoded) return std::nullopt;
        items.push_back({std::move(*decoded), Date{*nextAttempt->numberValue()}});
    }
    return items;
}

std::expected<std::shared_ptr<FeedbackQueue>, std::string> FeedbackQueue::open(const std::filesystem::path& folder,
                                                                                 std::function<Date()> now, Upload upload) {
    auto opened = openPrivateFolder(folder);
    if (!opened) return std::unexpected(opened.error());
    std::shared_ptr<FeedbackQueue> queue(new FeedbackQueue(folder / fileName, std::move(now), std::move(upload)));
    auto bytes = readRegularFile(queue->file_, {.maxBytes = maxFileBytes, .requireOwner = true});
    if (!bytes) {
        if (bytes.error().kind == FileError::Kind::notFound) return queue;
        return std::unexpected(bytes.error().message);
    }
    auto items = decode(*bytes);
    if (!items) return std::unexpected("The feedback queue file is damaged.");
    queue->pending_ = std::move(*items);
    return queue;
}

std::expected<void, FileError> FeedbackQueue::save() const { return writeFileAtomically(file_, encode(pending_), {.mode = 0600}); }

FeedbackQueue::Pending* FeedbackQueue::find(std::string_view id) {
    for (auto& item : pending_)
        if (item.payload.id == id) return &item;
    return nullptr;
}

bool FeedbackQueue::contains(std::string_view id) const {
    for (const auto& item : pending_)
        if (item.payload.id == id) return true;
    return false;
}

std::vector<FeedbackPayload> FeedbackQueue::pendingPayloads() const {
    std::vector<FeedbackPayload> payloads;
    for (const auto& item : pending_) payloads.push_back(item.payload);
    return payloads;
}

std::expected<void, FeedbackQueue::EnqueueError> FeedbackQueue::enqueue(const FeedbackPayload& payload) {
    if (contains(payload.id)) return {};
    if (pending_.size() >= maxItems) return std::unexpected(FeedbackError::queueFull);
    pending_.push_back({payload, now_()});
    if (auto saved = save(); !saved) {
        pending_.pop_back();
        return std::unexpected(saved.error());
    }
    return {};
}

void FeedbackQueue::flush(std::function<void()> done) {
    if (sending_) {
        if (done) done();
        return;
    }
    sending_ = true;
    auto due = std::make_shared<std::vector<std::string>>();
    const Date now = now_();
    for (const auto& item : pending_)
        if (item.nextAttempt.secondsSinceReferenceDate <= now.secondsSinceReferenceDate) due->push_back(item.payload.id);
    sendNext(std::move(due), 0, std::move(done));
}

void FeedbackQueue::finish(const std::function<void()>& done) {
    sending_ = false;
    if (done) done();
}

void FeedbackQueue::sendNext(std::shared_ptr<std::vector<std::string>> due, size_t next, std::function<void()> done) {
    for (; next < due->size(); ++next) {
        Pending* item = find((*due)[next]);
        if (!item) continue;
        item->nextAttempt = now_().addingTimeInterval(retryInterval);
        if (!save()) {
            lastError_ = std::string(saveFailedText);
            return finish(done);
        }
        const FeedbackPayload payload = item->payload;
        upload_(payload, [weak = weak_from_this(), due, next, done, id = payload.id](bool accepted) {
            auto self = weak.lock();
            if (!self) return;
            if (accepted) {
                const auto before = self->pending_;
                std::erase_if(self->pending_, [&](const Pending& p) { return p.payload.id == id; });
                if (self->pending_.size() != before.size()) {
                    if (self->save()) {
                        self->lastError_.reset();
                    } else {
                        self->pending_ = before;
                        self->lastError_ = std::string(saveFailedText);
                    }
                }
            }
            self->sendNext(due, next + 1, done);
        });
        return;
    }
    finish(done);
}

}  // namespace vazadar
