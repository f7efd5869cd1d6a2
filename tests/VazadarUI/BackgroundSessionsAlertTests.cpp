#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Vazadar/VazadarUI/Prompts/BackgroundSessionsAlert.hpp"
#include "Vazadar/VazadarUI/Tasks/QtMainQueue.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"

namespace vazadar {
namespace {

bool spinUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

// What the alert showed.
struct Seen {
    std::string text;
    std::string informative;
    std::vector<std::string> buttons;
};

// Waits for the modal message box, records it and answers it with `answer`.
void answerWhenShown(Seen& seen, std::function<void(QMessageBox&)> answer) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, &seen, answer = std::move(answer)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        timer->stop();
        timer->deleteLater();
        seen.text = box->text().toStdString();
        seen.informative = box->informativeText().toStdString();
        for (auto* button : box->buttons()) seen.buttons.push_back(button->text().toStdString());
        answer(*box);
    });
    timer->start(10);
}

void clickButton(QMessageBox& box, const char* title) {
    for (auto* button : box.buttons())
        if (button->text() == title) return button->click();
}

TEST(BackgroundSessionsAlertTest, OnlyTheFirstButtonAccepts) {
    testing::qtTestApplication();
    auto queue = std::make_shared<QtMainQueue>();
    const BackgroundSessionsPrompt prompt{"Show background sessions?", "They run from agent view.", "Show Them",
                                          "Not Now"};
    struct Case {
        const char* name;
        std::function<void(QMessageBox&)> answer;
        int accepted;
    };
    const Case cases[] = {
        {"accept", [](QMessageBox& box) { clickButton(box, "Show Them"); }, 1},
        {"decline", [](QMessageBox& box) { clickButton(box, "Not Now"); }, 0},
        {"escape",
         [](QMessageBox& box) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(&box, &escape);
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Seen seen;
        int accepted = 0;
        bool closed = false;
        answerWhenShown(seen, c.answer);
        BackgroundSessionsAlert::presenter(queue)(prompt, [&] { ++accepted; });
        // The presenter only posts; the alert comes from the main queue.
        EXPECT_TRUE(seen.buttons.empty());
        queue->post([&] { closed = true; });
        ASSERT_TRUE(spinUntil([&] { return closed; }));
        EXPECT_EQ(seen.text, prompt.title);
        EXPECT_EQ(seen.informative, prompt.body);
        EXPECT_EQ(seen.buttons, (std::vector<std::string>{"Show Them", "Not Now"}));
        EXPECT_EQ(accepted, c.accepted);
    }
}

}  // namespace
}  // namespace vazadar
