#pragma once
// The feedback messages a user submitted, kept in feedback.json until the service accepts
// them. Every change is saved before it counts; each message is tried at most once an hour.
// The upload is given at construction. Use from one thread (the main one); the upload's
// completion must come back on it.
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "VazadarFeedback/Values/FeedbackPayload.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Files/SafeFile.hpp"

namespace vazadar {

class FeedbackQueue : public std::enable_shared_from_this<FeedbackQueue> {
public:
    static constexpr std::string_view fileName = "feedback.json";
    static constexpr size_t maxItems = 20;
    static constexpr double retryInterval = 3600;
    // A larger queue file is not ours to read.
    static constexpr size_t maxFileBytes = 1024 * 1024;
    static constexpr std::string_view saveFailedText = "Could not save feedback. Please use email.";

    // Uploads one payload; the completion says whether the service accepted it.
    using Upload = std::function<void(const FeedbackPayload&, std::function<void(bool accepted)>)>;

    struct Pending {
        FeedbackPayload payload;
        Date nextAttempt;
        bool operator==(const Pending&) const = default;
    };

    // Creates `folder` (0700) when missing and loads its feedback.json; the error, a whole
    // sentence, when the folder cannot be made or the file cannot be read (a link, not a
    // regular file, not ours, over 1 MiB, not an array of items). Nothing is written here.
    static std::expected<std::shared_ptr<FeedbackQueue>, std::string> open(const std::filesystem::path& folder,
                                                                             std::function<Date()> now, Upload upload);

    using EnqueueError = std::variant<FeedbackError, FileError>;
    // Adds the payload, due at once, and saves. A payload whose id is queued already changes
    // nothing; a full queue is `queueFull`; a failed save puts the queue back.
    std::expected<void, EnqueueError> enqueue(const FeedbackPayload& payload);
    // One pass over the due items; `done` runs when it ends (at once when a pass is running).
    void flush(std::function<void()> done = nullptr);

    std::vector<FeedbackPayload> pendingPayloads() const;
    const std::vector<Pending>& pending() const { return pending_; }
    bool contains(std::string_view id) const;
    size_t pendingCount() const { return pending_.size(); }
    const std::optional<std::string>& lastError() const { return lastError_; }
    bool sending() const { return sending_; }

    // The file form: a compact array of {"payload": …, "nextAttempt": seconds since 2001}.
    static std::string encode(const std::vector<Pending>& items);
    static std::optional<std::vector<Pending>> decode(std::string_view bytes);

private:
    FeedbackQueue(std::filesystem::path file, std::function<Date()> now, Upload upload)
        : file_(std::move(file)), now_(std::move(now)), upload_(std::move(upload)) {}

    std::expected<void, FileError> save() const;
    Pending* find(std::string_view id);
    void sendNext(std::shared_ptr<std::vector<std::string>> due, size_t next, std::function<void()> done);
    void finish(const std::function<void()>& done);

    std::filesystem::path file_;
    std::function<Date()> now_;
    Upload upload_;
    std::vector<Pending> pending_;
    bool sending_ = false;
    std::optional<std::string> lastError_;
};

}  // namespace vazadar
