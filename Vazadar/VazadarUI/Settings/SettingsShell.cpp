#include "Vazadar/VazadarUI/Settings/SettingsShell.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "Vazadar/VazadarUI/Kit/Theme.hpp"
#include "Vazadar/VazadarUI/Settings/SettingsPageHeader.hpp"
#include "Vazadar/VazadarUI/Settings/SettingsSidebarView.hpp"

namespace vazadar {

namespace {

constexpr int sideMargin = 48, topMargin = 40, bottomMargin = 48, pageSpacing = 28;

QString text(std::string_view view) { return QString::fromUtf8(view.data(), qsizetype(view.size())); }

}  // namespace

SettingsShell::SettingsShell(bool scrolls, const QString& version, std::function<void(SettingsTab)> onSelect,
                             QWidget* parent)
    : QWidget(parent),
      scrolls_(scrolls),
      sidebar_(new SettingsSidebarView(version, std::move(onSelect), this)),
      column_(new QWidget),
      columnLayout_(new QVBoxLayout(column_)) {
    setMinimumWidth(minimumWidth);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(sidebar_, 0, Qt::AlignTop);
    columnLayout_->setContentsMargins(sideMargin, topMargin, sideMargin, bottomMargin);
    columnLayout_->setSpacing(pageSpacing);
    columnLayout_->setAlignment(Qt::AlignTop);
    if (scrolls_) {
        scrollArea_ = new QScrollArea(this);
        scrollArea_->setFrameShape(QFrame::NoFrame);
        scrollArea_->setWidgetResizable(true);
        scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scrollArea_->setWidget(column_);
        // The window's colour shows through.
        scrollArea_->setAutoFillBackground(false);
        scrollArea_->viewport()->setAutoFillBackground(false);
        column_->setAutoFillBackground(false);
        scrollArea_->viewport()->installEventFilter(this);
        column_->installEventFilter(this);
        row->addWidget(scrollArea_, 1);
        scrollAnimation_ = new QPropertyAnimation(scrollArea_->verticalScrollBar(), "value", this);
        scrollAnimation_->setDuration(200);
        scrollAnimation_->setEasingCurve(QEasingCurve::InOutQuad);
    } else {
        column_->setParent(this);
        row->addWidget(column_, 1, Qt::AlignTop);
    }
}

SettingsShell::~SettingsShell() {
    if (scrollArea_) scrollArea_->viewport()->removeEventFilter(this);
    column_->removeEventFilter(this);
}

QSize SettingsShell::sizeHint() const { return QSize(idealWidth, QWidget::sizeHint().height()); }

void SettingsShell::setTabs(const std::vector<SettingsTab>& listed, SettingsTab selected) {
    sidebar_->setTabs(listed, selected);
}

void SettingsShell::setPage(SettingsTab tab, QWidget* content) {
    while (columnLayout_->count() > 0) delete columnLayout_->takeAt(0);
    for (QWidget* old : {static_cast<QWidget*>(header_.data()), content_.data()}) {
        if (!old) continue;
        old->hide();
        old->deleteLater();
    }
    header_ = nullptr;
    content_ = nullptr;
    if (auto subtitle = SettingsTabs::subtitle(tab)) {
        header_ = new SettingsPageHeader(text(SettingsTabs::title(tab)), text(*subtitle), column_);
        columnLayout_->addWidget(header_);
    }
    content_ = content;
    if (content_) {
        content_->setParent(column_);
        columnLayout_->addWidget(content_);
        content_->show();
    }
    if (scrollArea_) scrollArea_->verticalScrollBar()->setValue(0);
    updateGutter();
}

bool SettingsShell::overlayScrollBars() const {
    return style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, scrollArea_) != 0;
}

void SettingsShell::updateGutter() {
    double gutter = 0;
    if (scrolls_ && !overlayScrollBars()) {
        const double page = column_->height();
        const double viewport = scrollArea_->viewport()->height();
        // While the bar shows it takes its own room; the gutter stands in for it otherwise.
        const bool barShown = scrollArea_->verticalScrollBar()->isVisible() || page > viewport + 0.5;
        if (!barShown) gutter = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scrollArea_);
    }
    if (gutter == gutter_) return;
    gutter_ = gutter;
    columnLayout_->setContentsMargins(sideMargin, topMargin, sideMargin + int(gutter), bottomMargin);
}

void SettingsShell::scrollToDevice(SettingsTab tab, std::optional<SettingsDeviceFocus> device) {
    if (!scrollArea_ || tab != SettingsTab::keypad || !device) return;
    const QString name = text(toString(*device));
    // After the page's layout settles.
    QTimer::singleShot(0, this, [this, name] {
        if (!content_) return;
        auto* card = content_->findChild<QWidget*>(name);
        if (!card || !card->isVisibleTo(column_)) return;
        const int target = card->mapTo(column_, QPoint(0, 0)).y();
        auto* bar = scrollArea_->verticalScrollBar();
        lastScrollTarget_ = std::min(target, bar->maximum());
        scrollAnimation_->stop();
        scrollAnimation_->setStartValue(bar->value());
        scrollAnimation_->setEndValue(*lastScrollTarget_);
        scrollAnimation_->start();
    });
}

void SettingsShell::changeEvent(QEvent* event) {
    if (event->type() == QEvent::StyleChange) {
        gutter_ = -1;
        updateGutter();
    }
    QWidget::changeEvent(event);
}

bool SettingsShell::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && (watched == column_ || (scrollArea_ && watched == scrollArea_->viewport())))
        updateGutter();
    return QWidget::eventFilter(watched, event);
}

void SettingsShell::paintEvent(QPaintEvent*) {
    const Theme theme = Theme::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), theme.window);
    painter.fillRect(QRect(0, 0, SettingsSidebarView::width, height()), theme.recessed());
    painter.fillRect(QRect(SettingsSidebarView::width - 1, 0, 1, height()), theme.hair);
}

}  // namespace vazadar
