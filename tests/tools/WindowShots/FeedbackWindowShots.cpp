// The feedback window, dark and light: a bug report being written with the diagnostics
// included, and a message the service refused, saved for the hourly retry.
#include "Vazadar/VazadarApp/Feedback/FeedbackModel.hpp"
#include "Vazadar/VazadarUI/Feedback/FeedbackView.hpp"
#include "Vazadar/VazadarUI/Fonts/AppFonts.hpp"
#include "Vazadar/VazadarUI/Kit/SystemThemed.hpp"
#include "VazadarPlatform/Tasks/RunLoopMainQueue.hpp"
#include "tests/tools/WindowShots/WindowShot.hpp"

namespace vazadar {

namespace {

std::unique_ptr<QWidget> feedback(const WindowShotContext& context, bool dark) {
    auto main = std::make_shared<RunLoopMainQueue>();
    FeedbackModel::Config config;
    config.folder = context.home / (dark ? "feedback-dark" : "feedback-light");
    config.machineHash = "q1w2e3r4t5y6u7i8o9p0aS";
    config.diagnostics = FeedbackDiagnostics::make("1.4.2", "7", "6.8.0", true, {"claude-code", "codex"}, {});
    config.main = main;
    config.now = [] { return Date{800000000}; };
    config.schedule = [](double, std::function<void()>) {};
    // The service refuses every message.
    config.send = [](const FeedbackPayload&, std::function<void(bool)> done) { done(false); };
    auto model = FeedbackModel::make(std::move(config)).value_or(nullptr);
    if (!model) return std::make_unique<QWidget>();
    FeedbackView::Options options;
    options.emailAddress = "feedback@vazadar.example";
    options.privacyURL = "https://vazadar.example/privacy";
    auto view = std::make_unique<FeedbackView>(model, std::move(options));
    if (context.fonts) AppFonts::install(view.get(), context.fonts);
    if (dark) {
        model->prefill(FeedbackKind::bug, true,
                       std::string("The keypad stops lighting the third key after the computer wakes from sleep."));
        model->setEmail("me@example.org");
    } else {
        model->setKind(FeedbackKind::idea);
        model->setMessage("Let me pick which agents the phone pad shows first.");
        bool ended = false;
        model->submit([&] { ended = true; });
        main->runUntil([&] { return ended; }, 2);
    }
    SystemThemed::apply(view.get(), dark, std::nullopt, context.fonts);
    return view;
}

}  // namespace

std::vector<WindowShot> feedbackWindowShots() {
    std::vector<WindowShot> shots;
    for (bool dark : {true, false})
        shots.push_back({dark ? "feedback-dark" : "feedback-light", QSize(FeedbackView::width, 600),
                         [dark](const WindowShotContext& context) { return feedback(context, dark); }});
    return shots;
}

}  // namespace vazadar
