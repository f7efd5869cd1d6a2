// The feedback window offscreen over the real model, sending through the real sender to a
// stand-in feedback service over TLS; and its opener over the real controller.
#include "Vazadar/VazadarUI/Feedback/FeedbackView.hpp"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Feedback/FeedbackModel.hpp"
#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsButton.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsSegmented.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsSwitch.hpp"
#include "VazadarFeedback/Upload/FeedbackSender.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Tasks/RunLoopMainQueue.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"
#include "tests/VazadarUI/Shell/ShellRig.hpp"
#include "tests/support/TelemetryStandIn.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/TestCertificateAuthority.hpp"

namespace vazadar {
namespace {

using testing::TestCertificateAuthority;

const std::string savedText = "Feedback saved on this computer. It will retry hourly; you can also send it by email.";

class FeedbackViewTest : public ::testing::Test {
protected:
    FeedbackViewTest() {
        testing::qtTestApplication();
        FeedbackModel::Config config;
        config.folder = temp.path() / "Feedback";
        config.machineHash = "q1w2e3r4t5y6u7i8o9p0aS";
        config.diagnostics = FeedbackDiagnostics::make("1.4.2", "7", "6.8.0", true, {"codex"}, {});
        config.main = main;
        config.now = [this] { return clock; };
        config.schedule = [](double, std::function<void()>) {};
        config.send = [this](const FeedbackPayload& payload, std::function<void(bool)> done) {
            sender.send(payload, [main = main, done](std::optional<bool> accepted) {
                main->post([done, accepted] { done(accepted.value_or(false)); });
            });
        };
        model = FeedbackModel::make(std::move(config)).value_or(nullptr);
        FeedbackView::Options options;
        options.emailAddress = "feedback@vazadar.example";
        options.privacyURL = "https://vazadar.example/privacy";
        options.openURL = [this](const std::string& url) { opened.push_back(url); };
        view = std::make_unique<FeedbackView>(model, std::move(options));
        view->show();
    }
    // The stand-in's thread does not wake the queue, so it is run in turns.
    bool runUntil(const std::function<bool()>& done) {
        for (int turn = 0; turn < 2000; ++turn)
            if (main->runUntil(done, 0.01)) return true;
        return false;
    }
    void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

    TestCertificateAuthority authority;
    TelemetryStandIn service{authority.issue()};
    FeedbackSender sender{service.url("/api/feedback"), HTTPSClient::Options{authority.certificatePEM(), std::nullopt}};
    testing::TempFolder temp{"feedback-view"};
    std::shared_ptr<RunLoopMainQueue> main = std::make_shared<RunLoopMainQueue>();
    Date clock = Date{800000000};
    std::shared_ptr<FeedbackModel> model;
    std::unique_ptr<FeedbackView> view;
    std::vector<std::string> opened;
};

TEST_F(FeedbackViewTest, TypedDraftIsSentAsThePreviewShowsAndReadsSent) {
    ASSERT_TRUE(model);
    EXPECT_EQ(view->preview()->toPlainText(), "Write a message between 1 and 4,000 characters.");
    EXPECT_FALSE(view->sendButton()->isEnabled());
    EXPECT_FALSE(view->emailButton()->isEnabled());
    EXPECT_FALSE(view->statusLine()->isVisible());
    EXPECT_FALSE(view->newMessageButton()->isVisible());
    EXPECT_FALSE(view->savedMenu()->isVisible());
    EXPECT_EQ(view->emailButton()->text(), "Email feedback@vazadar.example");

    QTest::keyClicks(view->messageEditor(), "Keys froze after \"sleep\"");
    QTest::keyClicks(view->emailField(), "me@example.org");
    click(view->kindPicker()->segments()[1]);
    click(view->diagnosticsSwitch());
    EXPECT_EQ(model->message(), "Keys froze after \"sleep\"");
    EXPECT_EQ(model->kind(), FeedbackKind::idea);
    EXPECT_TRUE(model->includeDiagnostics());
    const auto preview = view->preview()->toPlainText().toStdString();
    EXPECT_NE(preview.find(R"("message" : "Keys froze after \"sleep\"")"), std::string::npos) << preview;
    EXPECT_NE(preview.find(R"("diagnostics" : {)"), std::string::npos);
    EXPECT_NE(preview.find(R"("email" : "me@example.org")"), std::string::npos);
    ASSERT_TRUE(view->sendButton()->isEnabled());

    click(view->emailButton());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].starts_with("mailto:feedback@vazadar.example?subject=Vazadar%20feedback%3A%20idea&body=")) << opened[0];

    service.script({202, R"({"ok":true})", {}});
    click(view->sendButton());
    EXPECT_EQ(view->statusLine()->text(), "Sending\u2026");
    EXPECT_EQ(view->statusLine()->accessibleName(), "Sending\u2026");
    EXPECT_FALSE(view->form()->isEnabled());
    EXPECT_FALSE(view->sendButton()->isEnabled());
    EXPECT_TRUE(view->emailButton()->isEnabled());
    EXPECT_FALSE(view->newMessageButton()->isEnabled());
    ASSERT_TRUE(runUntil([&] { return !model->busy(); }));
    EXPECT_EQ(view->statusLine()->text(), "Feedback sent. Thank you.");
    EXPECT_TRUE(view->statusLine()->isVisible());
    ASSERT_EQ(service.count(), 1u);
    EXPECT_EQ(service.received()[0].body, preview) << "the preview is exactly what left";
    EXPECT_FALSE(view->savedMenu()->isVisible());

    ASSERT_TRUE(view->newMessageButton()->isVisible());
    click(view->newMessageButton());
    EXPECT_TRUE(view->form()->isEnabled());
    EXPECT_EQ(view->messageEditor()->toPlainText(), "");
    EXPECT_EQ(view->emailField()->text(), "");
    EXPECT_FALSE(view->diagnosticsSwitch()->isChecked());
    EXPECT_FALSE(view->statusLine()->isVisible());
}

TEST_F(FeedbackViewTest, ARefusedSendIsSavedShownInTheMenuAndSentAtTheRetry) {
    ASSERT_TRUE(model);
    service.script({500, "", {}});
    QTest::keyClicks(view->messageEditor(), std::string(60, 'm').c_str());
    click(view->sendButton());
    ASSERT_TRUE(runUntil([&] { return !model->busy(); }));
    EXPECT_EQ(view->statusLine()->text().toStdString(), savedText);
    ASSERT_TRUE(view->savedMenu()->isVisible());
    EXPECT_EQ(view->savedMenu()->text(), "Saved feedback (1)");
    ASSERT_EQ(view->savedMenu()->menu()->actions().size(), 1);
    EXPECT_EQ(view->savedMenu()->menu()->actions()[0]->text().toStdString(), "Bug: " + std::string(45, 'm'));
    EXPECT_TRUE(view->emailButton()->isEnabled());

    // A fresh draft, then the saved entry chosen from the menu: locked, mailable.
    click(view->newMessageButton());
    QTest::keyClicks(view->messageEditor(), "second");
    view->savedMenu()->menu()->actions()[0]->trigger();
    EXPECT_FALSE(view->form()->isEnabled());
    EXPECT_FALSE(view->sendButton()->isEnabled());
    EXPECT_NE(view->preview()->toPlainText().toStdString().find(std::string(60, 'm')), std::string::npos);
    click(view->emailButton());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find(std::string(60, 'm')), std::string::npos);

    // An hour later the refresh sends it.
    service.script({202, R"({"ok":true})", {}});
    clock = clock.addingTimeInterval(3601);
    bool refreshed = false;
    model->refresh([&] { refreshed = true; });
    ASSERT_TRUE(runUntil([&] { return refreshed; }));
    EXPECT_EQ(view->statusLine()->text(), "Feedback sent. Thank you.");
    EXPECT_FALSE(view->savedMenu()->isVisible());
    EXPECT_EQ(service.count(), 2u);
}

TEST(FeedbackWindowOpener, OpensPrefilledOnceAndKeepsTheDraft) {
    testing::ShellRig shell;
    auto& windows = shell.surfaces->windows();
    std::vector<std::string> opened;
    windows.setOpenURL([&](const std::string& url) { opened.push_back(url); });
    std::vector<std::pair<QString, QString>> alerts;
    windows.setFeedbackAlert([&](const QString& message, const QString& informative) {
        alerts.emplace_back(message, informative);
        return true;
    });

    windows.openFeedbackWindow(true, std::string("Report about the codex integration"));
    ASSERT_TRUE(windows.feedbackWindow());
    EXPECT_TRUE(windows.feedbackWindow()->isVisible());
    EXPECT_EQ(windows.feedbackWindow()->windowTitle(), "Vazadar Feedback");
    auto* view = windows.feedbackView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->messageEditor()->toPlainText(), "Report about the codex integration");
    EXPECT_TRUE(view->diagnosticsSwitch()->isChecked());
    EXPECT_NE(view->preview()->toPlainText().indexOf("\"diagnostics\" : {"), -1);

    // Reopened after typing: the same window, the draft kept.
    QTest::keyClicks(view->messageEditor(), ".");
    windows.feedbackWindow()->hide();
    windows.openFeedbackWindow(true, std::string("other"));
    EXPECT_EQ(windows.feedbackView(), view);
    EXPECT_EQ(view->messageEditor()->toPlainText(), "Report about the codex integration.");
    EXPECT_TRUE(alerts.empty());
    windows.feedbackWindow()->hide();
}

TEST(FeedbackWindowOpener, AnUnusableQueueShowsTheEmailAlertAndNoWindow) {
    testing::ShellRig shell;
    auto& windows = shell.surfaces->windows();
    // A queue file that is not ours to read: a link.
    const auto folder = AppPaths::applicationSupport() / "Feedback";
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink("/dev/null", folder / "feedback.json");
    std::vector<std::pair<QString, QString>> alerts;
    windows.setFeedbackAlert([&](const QString& message, const QString& informative) {
        alerts.emplace_back(message, informative);
        return false;
    });
    windows.openFeedbackWindow(false, std::nullopt);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].first, "Feedback could not be saved on this computer.");
    EXPECT_TRUE(alerts[0].second.startsWith("You can send feedback to "));
    EXPECT_FALSE(windows.feedbackWindow());
}

}  // namespace
}  // namespace vazadar
