#include "Vazadar/VazadarUI/Services/Features/ServicesWindows.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Vazadar/VazadarApp/Services/Features/ServicesWindowRegistry.hpp"
#include "Vazadar/VazadarUI/Kit/SystemThemed.hpp"
#include "VazadarPlatform/System/ColorSchemeSetting.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "VazadarPlatform/Base/TextSplit.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

namespace {

constexpr const char* typefaceKey = "vazadarTypefaceDesktopMobile";

// A services window: remembers its frame under its kind's key whenever it is hidden.
class ServicesWindow : public QWidget {
public:
    ServicesWindow(ServicesWindowKind kind, std::shared_ptr<PreferencesStore> defaults)
        : kind_(kind), defaults_(std::move(defaults)) {}

protected:
    void hideEvent(QHideEvent* event) override {
        if (defaults_) {
            const QRect frame = geometry();
            defaults_->set(ServicesWindowKinds::frameKey(kind_),
                           JSON(std::to_string(frame.x()) + " " + std::to_string(frame.y()) + " " +
                                std::to_string(frame.width()) + " " + std::to_string(frame.height())));
        }
        QWidget::hideEvent(event);
    }

private:
    ServicesWindowKind kind_;
    std::shared_ptr<PreferencesStore> defaults_;
};

class RegisteredWindow final : public ServicesWindowRegistry::Window {
public:
    explicit RegisteredWindow(std::unique_ptr<QWidget> window) : window_(std::move(window)) {}
    void show() override {
        window_->show();
        window_->raise();
        window_->activateWindow();
    }
    QWidget* widget() const { return window_.get(); }

private:
    std::unique_ptr<QWidget> window_;
};

std::optional<QRect> rememberedFrame(const PreferencesStore* defaults, ServicesWindowKind kind) {
    if (!defaults) return std::nullopt;
    auto text = defaults->string(ServicesWindowKinds::frameKey(kind));
    if (!text) return std::nullopt;
    int values[4];
    int count = 0;
    for (const auto& piece : splitKeepingEmpty(*text, ' ')) {
        if (count == 4) return std::nullopt;
        try {
            values[count++] = std::stoi(std::string(piece));
        } catch (...) {
            return std::nullopt;
        }
    }
    if (count != 4 || values[2] < ServicesWindows::minimumWidth || values[3] < ServicesWindows::minimumHeight)
        return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

}  // namespace

std::unique_ptr<QWidget> ServicesWindows::makeWindow(ServicesWindowKind kind, const Context& context) {
    auto window = std::make_unique<ServicesWindow>(kind, context.defaults);
    window->setObjectName(QString::fromStdString("VazadarServices." + std::string(toString(kind))));
    window->setWindowTitle(QString::fromStdString(ServicesWindowKinds::windowTitle(kind)));
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(window.get());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setMinimumSize(minimumWidth, minimumHeight);
    auto* page = new QWidget;
    auto* padded = new QVBoxLayout(page);
    padded->setContentsMargins(20, 20, 20, 20);
    if (QWidget* content = context.content ? context.content(kind) : nullptr) padded->addWidget(content);
    padded->addStretch(1);
    scroll->setWidget(page);
    layout->addWidget(scroll);
    SystemThemed::apply(window.get(), ColorSchemeSetting::prefersDark(),
                        context.defaults ? context.defaults->string(typefaceKey) : std::nullopt, nullptr);
    window->resize(defaultWidth, defaultHeight);
    if (auto frame = rememberedFrame(context.defaults.get(), kind)) {
        window->setGeometry(*frame);
    } else if (auto* screen = QApplication::primaryScreen()) {
        window->move(screen->availableGeometry().center() - window->rect().center());
    }
    return window;
}

QWidget* ServicesWindows::openServicesWindow(ServicesWindowKind kind, const Context& context) {
    auto& registered = context.registry->open(kind, [&] {
        return std::make_unique<RegisteredWindow>(makeWindow(kind, context));
    });
    return static_cast<RegisteredWindow&>(registered).widget();
}

}  // namespace vazadar
