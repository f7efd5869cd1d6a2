#include "Vazadar/VazadarApp/Feedback/FeedbackModel.hpp"

#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/Crypto/SecureRandom.hpp"
#include "VazadarPlatform/Tasks/MainQueue.hpp"

namespace vazadar {

std::expected<std::shared_ptr<FeedbackModel>, std::string> FeedbackModel::make(Config config) {
    if (!config.now) config.now = [] { return Date::now(); };
    if (!config.schedule) {
        std::weak_ptr<MainQueue> main = config.main;
        config.schedule = [main](double seconds, std::function<void()> action) {
            if (auto queue = main.lock()) queue->postAfter(seconds, std::move(action));
        };
    }
    auto queue = FeedbackQueue::open(config.folder, config.now, config.send);
    if (!queue) return std::unexpected(queue.error());
    return std::shared_ptr<FeedbackModel>(new FeedbackModel(std::move(config), std::move(*queue)));
}

FeedbackModel::FeedbackModel(Config config, std::shared_ptr<FeedbackQueue> queue)
    : config_(std::move(config)), queue_(std::move(queue)), pending_(queue_->pendingPayloads()), draftID_(randomUUIDText()),
      diagnostics_(config_.diagnostics) {}

void FeedbackModel::changed() const {
    if (onChange_) onChange_();
}

void FeedbackModel::start() {
    if (started_) return;
    started_ = true;
    timer_ = MainTimer::make();
    scheduleRefresh();
    refresh();
}

void FeedbackModel::stop() { timer_.invalidate(); }

void FeedbackModel::scheduleRefresh() {
    config_.schedule(refreshInterval, timer_.guard([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self) return;
        self->scheduleRefresh();
        self->refresh();
    }));
}

void FeedbackModel::setKind(FeedbackKind kind) {
    if (submitted_ || busy_) return;
    kind_ = kind;
    changed();
}

void FeedbackModel::setMessage(std::string message) {
    if (submitted_ || busy_) return;
    message_ = std::move(message);
    changed();
}

void FeedbackModel::setEmail(std::string email) {
    if (submitted_ || busy_) return;
    email_ = std::move(email);
    changed();
}

void FeedbackModel::setIncludeDiagnostics(bool include) {
    if (submitted_ || busy_) return;
    includeDiagnostics_ = include;
    changed();
}

void FeedbackModel::showSaved(const FeedbackPayload& payload) {
    submitted_ = payload;
    status_ = std::string(savedText);
    changed();
}

void FeedbackModel::prefill(FeedbackKind kind, bool includeDiagnostics, std::optional<std::string> message) {
    if (submitted_ || !message_.empty()) return;
    kind_ = kind;
    includeDiagnostics_ = includeDiagnostics;
    if (message) message_ = std::move(*message);
    changed();
}

void FeedbackModel::refresh(std::function<void()> done) {
    queue_->flush([weak = weak_from_this(), done = std::move(done)] {
        auto self = weak.lock();
        if (!self) return;
        self->pending_ = self->queue_->pendingPayloads();
        if (self->submitted_) self->status_ = std::string(self->queue_->contains(self->submitted_->id) ? savedText : sentText);
        if (const auto& error = self->queue_->lastError()) self->status_ = *error;
        self->changed();
        if (done) done();
    });
}

std::expected<FeedbackPayload, FeedbackError> FeedbackModel::makePayload() const {
    return FeedbackPayload::make(draftID_, kind_, message_, email_, diagnostics_.appVersion, config_.machineHash,
                                 includeDiagnostics_ ? std::optional(diagnostics_) : std::nullopt);
}

void FeedbackModel::submit(std::function<void()> done) {
    auto finish = [&] {
        if (done) done();
    };
    if (busy_ || submitted_) return finish();
    auto payload = makePayload();
    if (!payload) {
        status_ = std::string(failedPrefix) + std::string(description(payload.error()));
        changed();
        return finish();
    }
    if (auto queued = queue_->enqueue(*payload); !queued) {
        const auto& error = queued.error();
        status_ = std::string(failedPrefix) +
                  (std::holds_alternative<FeedbackError>(error) ? std::string(description(std::get<FeedbackError>(error)))
                                                                : std::get<FileError>(error).message);
        changed();
        return finish();
    }
    submitted_ = *payload;
    pending_ = queue_->pendingPayloads();
    busy_ = true;
    status_ = std::string(sendingText);
    changed();
    refresh([weak = weak_from_this(), done = std::move(done)] {
        if (auto self = weak.lock()) {
            self->busy_ = false;
            self->changed();
        }
        if (done) done();
    });
}

void FeedbackModel::newMessage() {
    draftID_ = randomUUIDText();
    kind_ = FeedbackKind::bug;
    message_.clear();
    email_.clear();
    includeDiagnostics_ = false;
    submitted_.reset();
    status_.clear();
    changed();
}

std::string FeedbackModel::previewText() const {
    if (submitted_) return submitted_->jsonText();
    auto payload = makePayload();
    return payload ? payload->jsonText() : std::string(description(payload.error()));
}

std::optional<std::string> FeedbackModel::mailtoURL(std::string_view address) const {
    if (submitted_) return submitted_->mailtoURL(address);
    auto payload = makePayload();
    return payload ? payload->mailtoURL(address) : std::nullopt;
}

std::string FeedbackModel::savedMenuTitle() const { return "Saved feedback (" + std::to_string(pending_.size()) + ")"; }

std::string FeedbackModel::entryTitle(const FeedbackPayload& payload) {
    std::string kind(FeedbackKinds::rawValue(payload.kind));
    kind[0] = static_cast<char>(kind[0] - 'a' + 'A');
    // The first 45 user-perceived characters.
    const std::string head(unicode::prefixGraphemes(payload.message, 45));
    return kind + ": " + head;
}

}  // namespace vazadar
