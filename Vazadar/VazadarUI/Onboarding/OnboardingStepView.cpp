#include "Vazadar/VazadarUI/Onboarding/OnboardingStepView.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cairo.h>

#include "Vazadar/VazadarUI/Kit/DeviceHero.hpp"
#include "Vazadar/VazadarUI/Kit/KitFonts.hpp"
#include "Vazadar/VazadarUI/Kit/StatusDot.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"
#include "Vazadar/VazadarUI/Onboarding/AgentInstallRow.hpp"
#include "Vazadar/VazadarUI/Onboarding/AgentsVisual.hpp"
#include "Vazadar/VazadarUI/Onboarding/OnbCheck.hpp"
#include "Vazadar/VazadarUI/Onboarding/OnbText.hpp"
#include "Vazadar/VazadarUI/Onboarding/OnboardingFrame.hpp"

namespace vazadar {

namespace {

constexpr double kPanelSize = 170;
const QString kSeparator = QStringLiteral("  \u00B7  ");

// The decorative ownership switch of the last page: "Vazadar" selected, "Released" beside it.
class OwnershipSwitch : public QWidget {
public:
    OwnershipSwitch() { setFixedSize(190, 24); }

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme& theme = Theme::dark();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(theme.hair, 1));
        painter.setBrush(theme.well);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        const QRectF inner = QRectF(rect()).adjusted(2, 2, -2, -2);
        const QRectF left(inner.left(), inner.top(), inner.width() / 2, inner.height());
        const QRectF right(inner.center().x(), inner.top(), inner.width() / 2, inner.height());
        QLinearGradient gold(left.topLeft(), left.bottomLeft());
        gold.setColorAt(0, theme.goldHi);
        gold.setColorAt(1, theme.gold);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gold);
        painter.drawRoundedRect(left, 5, 5);
        painter.setFont(KitFonts::text(11.5, QFont::DemiBold));
        painter.setPen(theme.onGold);
        painter.drawText(left, Qt::AlignCenter, QStringLiteral("Vazadar"));
        painter.setFont(KitFonts::text(11.5, QFont::Medium));
        painter.setPen(theme.dim);
        painter.drawText(right, Qt::AlignCenter, QStringLiteral("Released"));
    }
};

QWidget* vertical(std::initializer_list<QWidget*> children, int spacing) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    for (auto* child : children) column->addWidget(child, 0, Qt::AlignHCenter);
    return box;
}

}  // namespace

QString OnboardingStepView::statusLine(const std::optional<DeviceIdentity>& device) {
    if (!device) return QStringLiteral("No keypad") + kSeparator + QStringLiteral("you can use the screen panel");
    return QStringLiteral("%1:%2").arg(device->vendorID, 4, 16, QChar('0')).arg(device->productID, 4, 16, QChar('0')).toUpper() +
           kSeparator + QStringLiteral("USB") + kSeparator + QStringLiteral("Not driven by Vazadar");
}

QImage OnboardingStepView::imageOf(const PadImageRef& image) {
    if (!image || !image->surface()) return {};
    cairo_surface_t* surface = image->surface();
    cairo_surface_flush(surface);
    const auto format = cairo_image_surface_get_format(surface);
    const QImage::Format qt = format == CAIRO_FORMAT_ARGB32 ? QImage::Format_ARGB32_Premultiplied
                              : format == CAIRO_FORMAT_RGB24 ? QImage::Format_RGB32
                                                             : QImage::Format_Invalid;
    if (qt == QImage::Format_Invalid) return {};
    const QImage view(cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                      cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface), qt);
    return view.copy();
}

QWidget* OnboardingStepView::keypadPicture(const OnboardingModel& model) {
    const Theme& theme = Theme::dark();
    auto* status = new QWidget;
    auto* line = new QHBoxLayout(status);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(7);
    line->addWidget(new StatusDot(model.device ? theme.gold : theme.hairStrong, 6, true));
    line->addWidget(OnbCheck::label(statusLine(model.device), KitFonts::mono(11), theme.dim, false));
    return vertical({new DeviceHero(QImage(), kPanelSize), status}, 18);
}

QWidget* OnboardingStepView::agentsContent(const OnboardingModel& model) {
    const Theme& theme = Theme::dark();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(OnbText::title(QStringLiteral("Connect your agents")));
    column->addWidget(OnbText::body(QStringLiteral(
        "Vazadar shows your agents' sessions side by side, each in its own colour. Choose the agents you use. Some get a "
        "small integration for live text and permission prompts; others are read directly. Your projects and prompts "
        "stay untouched.")));
    auto* rows = new QVBoxLayout;
    rows->setSpacing(8);
    rows->setContentsMargins(0, 4, 0, 0);
    for (const auto& agent : model.agents) {
        const AgentKind kind = agent.kind();
        AgentInstallRow::Calls calls;
        calls.install = [this, kind] { actions_.install(kind); };
        calls.remove = [this, kind] { actions_.remove(kind); };
        calls.toggle = [this, kind](bool on) { actions_.setEnabled(kind, on); };
        rows->addWidget(new AgentInstallRow(agent, model.canToggle(kind), std::move(calls), orbs_));
    }
    column->addLayout(rows);
    column->addWidget(OnbCheck::label(QStringLiteral("Settings \u203A Agents \u203A Remove undoes each install."),
                                      KitFonts::mono(10.5), theme.faint, true));
    return content;
}

QWidget* OnboardingStepView::lastPagePicture(const OnboardingModel& model) {
    return vertical({new DeviceHero(imageOf(model.preview), kPanelSize), new OwnershipSwitch}, 18);
}

OnboardingStepView::OnboardingStepView(int step, const OnboardingModel& model, OnboardingActions actions,
                                       std::shared_ptr<OrbStillSource> orbs, std::optional<double> maxHeight,
                                       QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), orbs_(std::move(orbs)) {
    OnboardingFrame::Page page;
    page.step = OnboardingStepView::page(step);
    QWidget* visual = nullptr;
    QWidget* content = nullptr;
    switch (page.step) {
    case 1:
        page.primary = QStringLiteral("Continue");
        page.primaryAction = actions_.next;
        visual = keypadPicture(model);
        content = model.device
                      ? new OnbText(QStringLiteral("Keypad found"),
                                    QStringLiteral("Your MX Creative Keypad is connected. Vazadar gives each agent session "
                                                   "its own key: a light that shows what the session is doing, with its "
                                                   "name and live text underneath."),
                                    {{QStringLiteral("Eight keys for sessions, one hub key for the summary"), {}, false},
                                     {QStringLiteral("Page buttons scroll when you run more than eight"), {}, false}})
                      : new OnbText(QStringLiteral("Use Vazadar on your screen"),
                                    QStringLiteral("Vazadar shows your sessions in a panel from the system tray. You do "
                                                   "not need a keypad. To add one, plug in the MX Creative Keypad with its "
                                                   "USB-C cable at any time."),
                                    {});
        break;
    case 2:
        page.primary = QStringLiteral("Continue");
        page.primaryAction = actions_.next;
        visual = new AgentsVisual(model.agents, model.endpointLine, orbs_);
        content = agentsContent(model);
        break;
    default:
        page.terraAccent = true;
        if (model.device) {
            page.primary = QStringLiteral("Take Over Keypad");
            page.secondary = QStringLiteral("Not Now");
            page.primaryAction = actions_.takeOver;
            page.secondaryAction = actions_.notNow;
            page.primaryDisabled = model.link.is<KeypadLink::NotConnected>();
            visual = lastPagePicture(model);
            content = new OnbText(
                QStringLiteral("Take over the keypad"),
                QStringLiteral("While Vazadar is in control, the keypad shows your sessions; if you use Logi Options+, "
                               "your Options+ profile for it pauses."),
                {{QStringLiteral("Choose Release keypad in the menu, and Vazadar lets go of the keypad at once; with "
                                 "Logi Options+ installed, Options+ takes it back"),
                  {}, false},
                 {QStringLiteral("Quit Vazadar, and the same happens"), {}, false},
                 {QStringLiteral("Switch any time with Ctrl+Alt+Super+K"), {}, false}});
        } else {
            page.primary = QStringLiteral("Open Panel");
            page.secondary = QStringLiteral("Pair a Phone");
            page.primaryAction = actions_.openPanel;
            page.secondaryAction = actions_.pairPhone;
            page.secondaryCancels = false;
            visual = new DeviceHero(QImage(), kPanelSize);
            content = new OnbText(QStringLiteral("Open the panel"),
                                  QStringLiteral("Click the Vazadar icon in the system tray to see every session and "
                                                 "which one needs you. To use your phone as a pad, pair it in Settings."),
                                  {});
        }
        break;
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    frame_ = new OnboardingFrame(std::move(page), visual, content, maxHeight);
    layout->addWidget(frame_);
    setFixedSize(frame_->size());
    setFocusProxy(frame_);
}

}  // namespace vazadar
