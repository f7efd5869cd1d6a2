// The feedback window's model on a run-loop main queue, posting through the real sender to a
// stand-in feedback service over TLS.
#include "Vazadar/VazadarApp/Feedback/FeedbackModel.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "VazadarFeedback/Upload/FeedbackSender.hpp"
#include "VazadarPlatform/Tasks/RunLoopMainQueue.hpp"
#include "tests/support/TelemetryStandIn.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/TestCertificateAuthority.hpp"

namespace vazadar {
namespace {

using testing::TestCertificateAuthority;

class FeedbackModelTest : public ::testing::Test {
protected:
    std::shared_ptr<FeedbackModel> model() {
        FeedbackModel::Config config;
        config.folder = folder;
        config.machineHash = "q1w2e3r4t5y6u7i8o9p0aS";
        config.diagnostics = FeedbackDiagnostics::make("1.4.2", "7", "6.8", true, {"codex"}, {});
        config.main = main;
        config.now = [this] { return clock; };
        config.schedule = [this](double seconds, std::function<void()> action) { timers.emplace_back(seconds, std::move(action)); };
        config.send = [this](const FeedbackPayload& payload, std::function<void(bool)> done) {
            sender.send(payload, [main = main, done](std::optional<bool> accepted) {
                main->post([done, accepted] { done(accepted.value_or(false)); });
            });
        };
        auto made = FeedbackModel::make(std::move(config));
        EXPECT_TRUE(made.has_value());
        auto m = made.value_or(nullptr);
        if (m) m->setOnChange([this, raw = m.get()] { statuses.push_back(raw->status()); });
        return m;
    }
    // Runs the main queue until `done`; the stand-in's thread does not wake it, so in turns.
    bool runUntil(const std::function<bool()>& done) {
        for (int turn = 0; turn < 2000; ++turn)
            if (main->runUntil(done, 0.01)) return true;
        return false;
    }
    bool submitAndWait(FeedbackModel& m) {
        bool ended = false;
        m.submit([&] { ended = true; });
        return runUntil([&] { return ended; });
    }

    TestCertificateAuthority authority;
    TelemetryStandIn service{authority.issue()};
    FeedbackSender sender{service.url("/api/feedback"), HTTPSClient::Options{authority.certificatePEM(), std::nullopt}};
    testing::TempFolder temp{"feedback-model"};
    std::filesystem::path folder = temp.path() / "Feedback";
    std::shared_ptr<RunLoopMainQueue> main = std::make_shared<RunLoopMainQueue>();
    Date clock = Date{800000000};
    std::vector<std::pair<double, std::function<void()>>> timers;
    std::vector<std::string> statuses;
};

TEST_F(FeedbackModelTest, ANewDraftPrefillAndThePreview) {
    auto m = model();
    EXPECT_EQ(m->kind(), FeedbackKind::bug);
    EXPECT_EQ(m->previewText(), "Write a message between 1 and 4,000 characters.");
    EXPECT_FALSE(m->canSend());
    EXPECT_FALSE(m->canEmail());

    m->setKind(FeedbackKind::idea);
    m->prefill(FeedbackKind::bug, true, std::string("The keys froze"));
    EXPECT_EQ(m->kind(), FeedbackKind::bug);
    EXPECT_TRUE(m->includeDiagnostics());
    EXPECT_EQ(m->message(), "The keys froze");
    EXPECT_TRUE(m->canSend());
    EXPECT_NE(m->previewText().find("\"diagnostics\" : {"), std::string::npos);
    m->setIncludeDiagnostics(false);
    EXPECT_EQ(m->previewText().find("\"diagnostics\""), std::string::npos);
    EXPECT_NE(m->previewText().find("\"app_version\" : \"1.4.2\""), std::string::npos);
    m->prefill(FeedbackKind::bug, true, std::string("other"));
    EXPECT_EQ(m->message(), "The keys froze") << "never over a typed message";

    m->setMessage("   ");
    EXPECT_FALSE(m->canSend());
    m->prefill(FeedbackKind::idea, true, std::string("x"));
    EXPECT_EQ(m->message(), "   ") << "spaces count as typed";
}

TEST_F(FeedbackModelTest, SubmitSendsOnceShowsSentAndThePreviewIsWhatLeft) {
    service.script({202, R"({"ok":true})", {}});
    auto m = model();
    m->setMessage("It works");
    const std::string preview = m->previewText();
    ASSERT_TRUE(submitAndWait(*m));
    m->submit();  // a submitted draft is not sent again
    EXPECT_EQ(m->status(), "Feedback sent. Thank you.");
    EXPECT_FALSE(m->busy());
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), "Sending\u2026"), statuses.end()) << "shown while the upload ran";
    ASSERT_EQ(service.count(), 1u);
    EXPECT_EQ(service.received()[0].body, preview);
    EXPECT_TRUE(m->pending().empty());
    EXPECT_FALSE(m->canSend());
    EXPECT_TRUE(m->canEmail());

    const auto first = m->draftID();
    m->newMessage();
    EXPECT_NE(m->draftID(), first);
    EXPECT_EQ(m->submitted(), std::nullopt);
    EXPECT_EQ(m->status(), "");
}

TEST_F(FeedbackModelTest, ARefusedMessageIsSavedAndSentAtTheHourlyRetry) {
    service.script({500, "", {}});
    auto m = model();
    m->start();
    ASSERT_TRUE(runUntil([&] { return !m->busy() && !statuses.empty(); }));
    m->setMessage(std::string(100, 'm'));
    ASSERT_TRUE(submitAndWait(*m));
    EXPECT_EQ(m->status(), "Feedback saved on this computer. It will retry hourly; you can also send it by email.");
    EXPECT_EQ(m->savedMenuTitle(), "Saved feedback (1)");
    EXPECT_EQ(FeedbackModel::entryTitle(m->pending()[0]), "Bug: " + std::string(45, 'm'));

    // Within the hour the timer's refresh sends nothing; after it, the message goes.
    service.script({202, R"({"ok":true})", {}});
    auto fire = [&] {
        auto due = std::move(timers);
        timers.clear();
        bool refreshed = false;
        for (auto& [seconds, action] : due) {
            EXPECT_EQ(seconds, 60);
            action();
        }
        m->refresh([&] { refreshed = true; });
        return runUntil([&] { return refreshed && !m->busy(); });
    };
    clock = clock.addingTimeInterval(1800);
    ASSERT_TRUE(fire());
    EXPECT_EQ(service.count(), 1u);
    clock = clock.addingTimeInterval(1800);
    ASSERT_TRUE(fire());
    ASSERT_TRUE(runUntil([&] { return m->status() == "Feedback sent. Thank you."; }));
    EXPECT_EQ(service.count(), 2u);
    EXPECT_TRUE(m->pending().empty());
}

TEST_F(FeedbackModelTest, AFullQueueLeavesTheDraftEditableAndASavedEntryCanBeShown) {
    std::vector<FeedbackQueue::Pending> full;
    for (int n = 0; n < 20; ++n) {
        char id[37];
        std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", n);
        full.push_back({*FeedbackPayload::make(id, FeedbackKind::idea, "queued " + std::to_string(n), "", "1.4.2",
                                               "q1w2e3r4t5y6u7i8o9p0aS", std::nullopt),
                        clock.addingTimeInterval(3000)});
    }
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(writeFileAtomically(folder / "feedback.json", FeedbackQueue::encode(full)).has_value());
    auto m = model();
    EXPECT_EQ(m->pending().size(), 20u);
    m->setMessage("One more");
    ASSERT_TRUE(submitAndWait(*m));
    EXPECT_EQ(m->status(), "Could not save or send feedback. There are 20 queued messages. Please use email or wait for them to send.");
    EXPECT_EQ(m->submitted(), std::nullopt);
    EXPECT_TRUE(m->canSend());
    EXPECT_EQ(service.count(), 0u);

    m->showSaved(m->pending()[3]);
    EXPECT_EQ(m->previewText(), m->pending()[3].jsonText());
    EXPECT_FALSE(m->canSend());
    m->setMessage("ignored while shown");
    EXPECT_EQ(m->message(), "One more");
    m->newMessage();
    EXPECT_EQ(m->pending().size(), 20u);
    EXPECT_EQ(m->message(), "");
}

}  // namespace
}  // namespace vazadar
