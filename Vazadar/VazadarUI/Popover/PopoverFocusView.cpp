#include "Vazadar/VazadarUI/Popover/PopoverFocusView.hpp"

#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>

#include "Vazadar/VazadarApp/Focus/FocusContent.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverFocusGeometry.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverTileFeed.hpp"
#include "Vazadar/VazadarApp/Popover/RequestDetailModel.hpp"
#include "Vazadar/VazadarApp/Text/PopoverKeyLabel.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverFocusRegionView.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverImage.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverScreen.hpp"

namespace vazadar {

namespace {

int points(double value) { return static_cast<int>(std::lround(value)); }

std::string questionText(const std::optional<SessionSnapshot>& session) {
    if (!session) return {};
    if (session->pendingQuestion || session->pendingApproval) return RequestDetailModel{*session}.requestText();
    return session->messageText.value_or("");
}

std::string spokenLabel(const PadFocusRegion& region, const PadPlan& plan, const std::optional<FocusContent>& content,
                        bool hasSession) {
    switch (region.role) {
        case PadFocus::Role::exit: return "Back to sessions";
        case PadFocus::Role::text: return "Session text";
        case PadFocus::Role::header:
            return hasSession && content ? content->header.spokenSummary() : std::string("Session");
        default: break;
    }
    if (region.key < 0 || region.key >= static_cast<int64_t>(plan.layout.keys.size())) return {};
    return PopoverKeyLabel::make(plan.layout.keys[static_cast<size_t>(region.key)], false).title;
}

}  // namespace

PopoverFocusView::PopoverFocusView(PopoverPressRegistry& presses, QWidget* parent)
    : QWidget(parent), presses_(presses), scroll_(new QScrollArea(this)), canvas_(new QWidget), below_(new QWidget(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet("QScrollArea { background: transparent; }");
    scroll_->viewport()->setAutoFillBackground(false);
    canvas_->setAutoFillBackground(false);
    scroll_->setWidget(canvas_);
    column->addWidget(scroll_, 0, Qt::AlignHCenter);
    column->addWidget(below_, 0, Qt::AlignHCenter);
}

PopoverFocusRegionView* PopoverFocusView::region(int64_t key) const {
    const auto it = regions_.find(key);
    return it == regions_.end() ? nullptr : it->second;
}

void PopoverFocusView::apply(const PadFocus& focus, const PopoverModel& model, const PopoverActions& actions,
                             PopoverTileFeed* feed, double pagerBarHeight) {
    const double s = model.layout.backingScale > 0 && std::isfinite(model.layout.backingScale)
                         ? model.layout.backingScale
                         : 1;
    geometry_ = PopoverFocusGeometry::make(focus, model.layout, s);
    const bool split = model.layout.formFactor != PopoverFormFactor::keypad;
    const auto exit = geometry_.region(PadFocus::Role::exit);

    const double contentHeight = split ? (exit ? exit->y : geometry_.height) / s - 6 : geometry_.height / s;
    const auto screen = PopoverScreen::visibleHeight();
    double available = (screen ? *screen - 80 - 52 : 768) - (pagerBarHeight - 32);
    if (split) available -= 70;
    const double width = geometry_.width / s;
    scroll_->setFixedSize(points(width) + 2, points(std::min(contentHeight, std::max(104.0, available))));
    canvas_->setFixedSize(points(width), points(contentHeight));

    const PadPlan plan = model.effectivePlan();
    const auto session = FocusContent::firstSession(plan.layout);
    const auto content = FocusContent::make(plan.layout, focus, Date::now(), nullptr, std::nullopt);
    std::optional<SplitRequestContent> splitRequest;
    if (!split && content) splitRequest = content->splitRequest;
    const SplitRequestCardIdentity identity(session ? session->uid() : std::string(), splitRequest);
    const bool feedShows = feed && model.detailTiles;

    std::set<int64_t> shown;
    for (const auto& region : geometry_.regions) {
        if (!shown.insert(region.key).second) continue;
        const bool underneath = split && region.role == PadFocus::Role::exit;
        QWidget* host = underneath ? below_ : canvas_;
        auto*& view = regions_[region.key];
        if (!view) view = new PopoverFocusRegionView(presses_, host);
        if (view->parentWidget() != host) view->setParent(host);

        PopoverFocusRegionView::Content c;
        c.region = region;
        c.scale = s;
        if (model.detailTiles) {
            const auto tile = model.detailTiles->find(region.key);
            if (tile != model.detailTiles->end()) c.tile = PopoverImage::wrap(tile->second);
        }
        if (feedShows) c.feed = &feed->slot(region.key);
        if (region.role == PadFocus::Role::text) {
            if (split) c.question = questionText(session);
            else if (splitRequest) c.split = splitRequest;
        }
        c.identity = identity;
        c.spokenLabel = spokenLabel(region, plan, content, session.has_value());
        view->apply(c, actions);
        view->move(underneath ? 0 : points(region.x / s), underneath ? 0 : points(region.y / s));
        view->show();
        if (underneath) below_->setFixedSize(view->size());
    }
    for (auto it = regions_.begin(); it != regions_.end();) {
        if (shown.count(it->first)) {
            ++it;
        } else {
            delete it->second;
            it = regions_.erase(it);
        }
    }
    below_->setVisible(split && exit.has_value());
    adjustSize();
}

}  // namespace vazadar
