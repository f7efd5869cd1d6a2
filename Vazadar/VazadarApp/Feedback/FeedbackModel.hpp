#pragma once
// The feedback window's state: the draft, the message shown as submitted, the status line and
// the messages still queued. Lives on the main queue; every change calls the change callback.
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Services/FeedbackQueueing.hpp"
#include "VazadarFeedback/Queue/FeedbackQueue.hpp"
#include "VazadarFeedback/Values/FeedbackPayload.hpp"
#include "VazadarPlatform/Tasks/MainTimer.hpp"

namespace vazadar {

class MainQueue;

class FeedbackModel : public FeedbackQueueing, public std::enable_shared_from_this<FeedbackModel> {
public:
    static constexpr double refreshInterval = 60;
    static constexpr std::string_view savedText =
        "Feedback saved on this computer. It will retry hourly; you can also send it by email.";
    static constexpr std::string_view sentText = "Feedback sent. Thank you.";
    static constexpr std::string_view sendingText = "Sending\u2026";
    static constexpr std::string_view failedPrefix = "Could not save or send feedback. ";

    struct Config {
        // The folder of feedback.json.
        std::filesystem::path folder;
        std::string machineHash;
        FeedbackDiagnostics diagnostics;
        // Uploads one payload; the completion (on the main queue) says whether it was accepted.
        FeedbackQueue::Upload send;
        std::shared_ptr<MainQueue> main;
        std::function<Date()> now;
        // Runs `action` on the main queue after `seconds`; by default the queue's own delay.
        std::function<void(double seconds, std::function<void()> action)> schedule;
    };

    // The queue's error, a whole sentence, when it cannot be opened.
    static std::expected<std::shared_ptr<FeedbackModel>, std::string> make(Config config);

    // Refreshes now and every minute; once.
    void start() override;
    void stop() override;

    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

    FeedbackKind kind() const { return kind_; }
    const std::string& message() const { return message_; }
    const std::string& email() const { return email_; }
    bool includeDiagnostics() const { return includeDiagnostics_; }
    bool busy() const { return busy_; }
    const std::string& status() const { return status_; }
    const std::vector<FeedbackPayload>& pending() const { return pending_; }
    const std::optional<FeedbackPayload>& submitted() const { return submitted_; }
    const std::string& draftID() const { return draftID_; }
    const FeedbackDiagnostics& diagnostics() const { return diagnostics_; }

    void setKind(FeedbackKind kind);
    void setMessage(std::string message);
    void setEmail(std::string email);
    void setIncludeDiagnostics(bool include);
    // A fresh snapshot; shown by the preview at its next redraw.
    void setDiagnostics(FeedbackDiagnostics diagnostics) { diagnostics_ = std::move(diagnostics); }
    // The saved-feedback menu: shows a queued message as submitted.
    void showSaved(const FeedbackPayload& payload);

    // Only into an empty message and never over a submitted one.
    void prefill(FeedbackKind kind, bool includeDiagnostics, std::optional<std::string> message);
    // Lets the queue send what is due, then brings `pending` and `status` up to date.
    void refresh(std::function<void()> done = nullptr);
    std::expected<FeedbackPayload, FeedbackError> makePayload() const;
    // Queues the draft and sends it; `done` runs when the refresh that follows has ended (at
    // once when nothing was queued).
    void submit(std::function<void()> done = nullptr);
    void newMessage();
    std::string previewText() const;
    // The saved-feedback menu's title and an entry's title.
    std::string savedMenuTitle() const;
    static std::string entryTitle(const FeedbackPayload& payload);

    bool canSend() const { return !busy_ && !submitted_ && makePayload().has_value(); }
    bool canEmail() const { return submitted_ || makePayload().has_value(); }
    // The mail link of the submitted message or the draft to `address`; nothing when there is
    // none.
    std::optional<std::string> mailtoURL(std::string_view address = FeedbackPayload::feedbackAddress()) const;

private:
    FeedbackModel(Config config, std::shared_ptr<FeedbackQueue> queue);
    void changed() const;
    void scheduleRefresh();

    Config config_;
    std::shared_ptr<FeedbackQueue> queue_;
    std::function<void()> onChange_;
    FeedbackKind kind_ = FeedbackKind::bug;
    std::string message_;
    std::string email_;
    bool includeDiagnostics_ = false;
    bool busy_ = false;
    std::string status_;
    std::vector<FeedbackPayload> pending_;
    std::optional<FeedbackPayload> submitted_;
    std::string draftID_;
    FeedbackDiagnostics diagnostics_;
    MainTimer timer_;
    bool started_ = false;
};

}  // namespace vazadar
