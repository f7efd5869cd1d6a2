#include "Vazadar/VazadarUI/Shell/WindowOpeners.hpp"

#include <QByteArray>
#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include "Vazadar/VazadarApp/Controller/AppController.hpp"
#include "Vazadar/VazadarApp/Controller/ControllerSettingsHost.hpp"
#include "Vazadar/VazadarApp/Feedback/FeedbackModel.hpp"
#include "Vazadar/VazadarApp/Settings/AppShortVersion.hpp"
#include "Vazadar/VazadarApp/Settings/FixedSettingsHost.hpp"
#include "Vazadar/VazadarUI/Feedback/FeedbackView.hpp"
#include "Vazadar/VazadarUI/Fonts/AppFonts.hpp"
#include "Vazadar/VazadarUI/Kit/SystemThemed.hpp"
#include "Vazadar/VazadarUI/Onboarding/OnboardingWindow.hpp"
#include "Vazadar/VazadarUI/Settings/SettingsRoot.hpp"
#include "VazadarPlatform/System/ColorSchemeSetting.hpp"

namespace vazadar {

namespace {

std::unique_ptr<QWidget> makeWindow(const QString& title, const QString& placeholder, AppFonts* fonts) {
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window);
    if (fonts) AppFonts::install(window.get(), fonts);
    window->setWindowTitle(title);
    auto* layout = new QVBoxLayout(window.get());
    auto* label = new QLabel(placeholder, window.get());
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return window;
}

void centre(QWidget& window) {
    auto* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    auto frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

// Stores the settings window's geometry when it is hidden or closed, and after a resize.
class FrameSaver final : public QObject {
public:
    FrameSaver(QWidget* window, std::shared_ptr<PreferencesStore> defaults)
        : window_(window), defaults_(std::move(defaults)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (watched == window_ && (type == QEvent::Hide || type == QEvent::Close ||
                                   (type == QEvent::Resize && window_->isVisible())))
            defaults_->set(WindowOpeners::settingsFrameKey, window_->saveGeometry().toBase64().toStdString());
        return false;
    }

private:
    QWidget* window_;
    std::shared_ptr<PreferencesStore> defaults_;
};

}  // namespace

WindowOpeners::WindowOpeners(std::shared_ptr<PreferencesStore> defaults, std::function<void()> closeSurfaces,
                             AppFonts* fonts)
    : defaults_(std::move(defaults)), closeSurfaces_(std::move(closeSurfaces)), fonts_(fonts) {}

WindowOpeners::~WindowOpeners() {
    if (!settings_ || !settingsFrameSaver_) return;
    settings_->removeEventFilter(settingsFrameSaver_.get());
    if (settings_->isVisible())
        defaults_->set(settingsFrameKey, settings_->saveGeometry().toBase64().toStdString());
}

void WindowOpeners::bringToFront(QWidget& window) {
    window.show();
    window.raise();
    window.activateWindow();
}

void WindowOpeners::showOnboardingWindow() {
    closeSurfaces_();
    if (welcome_.controller) welcome_.controller->recordUIEvent(UICounter::onboarding);
    if (!welcomeWindow_) {
        if (welcome_.controller) welcomeWindow_ = makeOnboardingWindow();
        else welcomeWindow_ = makeWindow("Welcome to Vazadar", "Welcome to Vazadar", fonts_);
        welcomeWindow_->adjustSize();
        centre(*welcomeWindow_);
    }
    bringToFront(*welcomeWindow_);
}

std::unique_ptr<QWidget> WindowOpeners::makeOnboardingWindow() {
    OnboardingWindow::Openers openers;
    // Phone pairing: the Keypad page, which holds the phone card.
    openers.openKeypadSettings = [this] { openSettingsWindow(SettingsTab::keypad, std::nullopt, std::nullopt); };
    openers.showPopover = welcome_.showPopover;
    // Closed by the flow: forgotten, so the next opening starts a new one. Released on the next
    // turn, since the window is still in the call.
    openers.closed = [this] {
        if (auto* window = welcomeWindow_.release()) window->deleteLater();
    };
    std::optional<double> maxHeight;
    if (auto* screen = QGuiApplication::primaryScreen()) maxHeight = screen->availableGeometry().height();
    auto window = std::make_unique<OnboardingWindow>(welcome_.controller, std::move(openers), welcome_.orbs, maxHeight);
    window->setWindowFlag(Qt::Window);
    if (fonts_) AppFonts::install(window.get(), fonts_);
    return window;
}

const std::shared_ptr<SettingsSelection>& WindowOpeners::settingsSelection() {
    if (!selection_) selection_ = std::make_shared<SettingsSelection>(true);
    return selection_;
}

SettingsRoot* WindowOpeners::settingsRoot() const { return static_cast<SettingsRoot*>(settings_.get()); }

std::unique_ptr<QWidget> WindowOpeners::makeSettingsWindow() {
    SettingsRoot::Environment env;
    env.controller = controller_;
    if (controller_) env.host = std::make_shared<ControllerSettingsHost>(controller_);
    else env.host = std::make_shared<FixedSettingsHost>();
    env.selection = settingsSelection();
    env.defaults = defaults_;
    env.fonts = fonts_;
    env.prefersDark = prefersDark_ ? prefersDark_ : [] { return ColorSchemeSetting::prefersDark(); };
    env.version = QString::fromStdString(appShortVersion());
    env.showWelcome = [this] { showOnboardingWindow(); };
    env.orbs = welcome_.orbs;
    env.openFeedback = [this](const std::string& text) { openFeedbackWindow(true, text); };
    env.reportBug = [this] { openFeedbackWindow(true, std::nullopt); };
    env.showAcknowledgements = [this] { openAcknowledgementsWindow(); };
    auto window = std::make_unique<SettingsRoot>(std::move(env));
    window->setWindowFlag(Qt::Window);
    if (fonts_) AppFonts::install(window.get(), fonts_);
    window->setWindowTitle("Vazadar Settings");
    window->setMinimumSize(1000, 590);
    window->resize(1040, 820);
    return window;
}

void WindowOpeners::openSettingsWindow(std::optional<SettingsTab> tab, std::optional<AgentKind> agent,
                                       std::optional<SettingsDeviceFocus> device) {
    closeSurfaces_();
    if (controller_) controller_->recordUIEvent(UICounter::settings);
    const bool accountAvailable = controller_ && controller_->accountAvailable();
    settingsSelection()->select(tab, std::move(agent), device, accountAvailable);
    if (!settings_) {
        settings_ = makeSettingsWindow();
        centre(*settings_);
        if (auto saved = defaults_->string(settingsFrameKey))
            settings_->restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(*saved)));
        settingsFrameSaver_ = std::make_unique<FrameSaver>(settings_.get(), defaults_);
        settings_->installEventFilter(settingsFrameSaver_.get());
    }
    bringToFront(*settings_);
}

void WindowOpeners::openURL(const std::string& url) const {
    if (openURL_) return openURL_(url);
    QDesktopServices::openUrl(QUrl::fromEncoded(QByteArray::fromStdString(url)));
}

FeedbackView* WindowOpeners::feedbackView() const {
    return feedback_ ? feedback_->findChild<FeedbackView*>() : nullptr;
}

void WindowOpeners::openFeedbackWindow(bool prefill, std::optional<std::string> message) {
    closeSurfaces_();
    auto model = controller_ ? controller_->feedbackModel() : nullptr;
    if (!model) {
        const auto address = QString::fromStdString(std::string(FeedbackPayload::feedbackAddress()));
        const QString text = "Feedback could not be saved on this computer.";
        const QString informative = "You can send feedback to " + address + ".";
        bool openEmail = false;
        if (feedbackAlert_) {
            openEmail = feedbackAlert_(text, informative);
        } else {
            QMessageBox box(QMessageBox::Warning, "Vazadar Feedback", text);
            box.setInformativeText(informative);
            auto* email = box.addButton("Open Email", QMessageBox::AcceptRole);
            box.addButton("Cancel", QMessageBox::RejectRole);
            box.setDefaultButton(email);
            box.exec();
            openEmail = box.clickedButton() == email;
        }
        if (openEmail)
            if (auto url = FeedbackPayload::fallbackMailtoURL()) openURL(*url);
        return;
    }
    model->setDiagnostics(controller_->makeFeedbackDiagnostics());
    if (prefill) model->prefill(FeedbackKind::bug, true, std::move(message));
    if (!feedback_) {
        auto window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                             Qt::WindowCloseButtonHint);
        if (fonts_) AppFonts::install(window.get(), fonts_);
        window->setWindowTitle("Vazadar Feedback");
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        FeedbackView::Options options;
        options.emailAddress = std::string(FeedbackPayload::feedbackAddress());
        options.privacyURL = std::string(FeedbackPayload::privacyPage());
        options.openURL = [this](const std::string& url) { openURL(url); };
        layout->addWidget(new FeedbackView(model, std::move(options), window.get()));
        const bool dark = prefersDark_ ? prefersDark_() : ColorSchemeSetting::prefersDark();
        SystemThemed::apply(window.get(), dark, defaults_->string("vazadarTypefaceDesktopMobile"), fonts_);
        window->adjustSize();
        window->setFixedSize(window->sizeHint());
        centre(*window);
        feedback_ = std::move(window);
    }
    bringToFront(*feedback_);
}

std::unique_ptr<QWidget> WindowOpeners::makeAcknowledgementsWindow(AcknowledgementsView::Sources sources) const {
    auto window = std::make_unique<QWidget>(nullptr, Qt::Window);
    if (fonts_) AppFonts::install(window.get(), fonts_);
    window->setWindowTitle("Acknowledgements");
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AcknowledgementsView(std::move(sources)));
    const bool dark = prefersDark_ ? prefersDark_() : ColorSchemeSetting::prefersDark();
    std::optional<std::string> typeface;
    if (defaults_) typeface = defaults_->string("vazadarTypefaceDesktopMobile");
    SystemThemed::apply(window.get(), dark, typeface, fonts_);
    return window;
}

void WindowOpeners::openAcknowledgementsWindow() {
    if (!acknowledgements_) {
        acknowledgements_ = makeAcknowledgementsWindow(AcknowledgementsView::installed());
        acknowledgements_->resize(620, 560);
        centre(*acknowledgements_);
    }
    bringToFront(*acknowledgements_);
}

}  // namespace vazadar
