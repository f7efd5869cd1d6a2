#include "Vazadar/VazadarUI/Popover/PopoverGrid.hpp"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Vazadar/VazadarApp/Focus/PadFocusBuilder.hpp"
#include "Vazadar/VazadarApp/Popover/PagerBarModel.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverFocusGeometry.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverMenuContents.hpp"
#include "Vazadar/VazadarApp/Popover/PopoverTileFeed.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"
#include "Vazadar/VazadarUI/Popover/PadOffloadFooter.hpp"
#include "Vazadar/VazadarUI/Popover/PagerBar.hpp"
#include "Vazadar/VazadarUI/Popover/PagerOpticalCenter.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverFocusView.hpp"
#include "Vazadar/VazadarUI/Fonts/AppFonts.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverInputMonitor.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverMenu.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverPermissionRow.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverPressRegistry.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverScreen.hpp"
#include "Vazadar/VazadarUI/Popover/PopoverSquare.hpp"
#include "Vazadar/VazadarUI/Popover/RequestDetailPanel.hpp"
#include "VazadarContracts/Pad/PopoverFormFactor.hpp"
#include "VazadarContracts/Topics/TopicCopy.hpp"
#include "VazadarSessions/Layout/PadLayoutPlanner.hpp"
#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

namespace {

constexpr double mirrorWidth = 330.6;
constexpr double mirrorColumn = 106.2;
constexpr double gap = 6;

int points(double value) { return static_cast<int>(std::lround(value)); }

QRect pointRect(double x, double y, double width, double height) {
    return QRect(points(x), points(y), points(x + width) - points(x), points(y + height) - points(y));
}

bool detailStyle(const PopoverModel& model) { return model.tileStyle == PopoverTileStyle::detail; }

// The plan of the squares: the keypad's, else a fresh grid plan of the sessions.
PadPlan squaresPlan(const PopoverModel& model) {
    if (model.keypadSnapshot) return *model.keypadSnapshot;
    return PadLayoutPlanner::plan(model.sessions, 0, PadMode::grid());
}

std::string pageText(const PadPlan& plan, bool next) {
    if (plan.topics && plan.topics->pickerOpen) return TopicCopy::localized(next ? "topics.next" : "topics.previous");
    return next ? "Next page or session, Page Down" : "Previous page or session, Page Up";
}

QPushButton* arrowButton(const QString& symbol, QWidget* parent) {
    auto* button = new QPushButton(symbol, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(AppFonts::fontFor(button, 13, QFont::Medium));
    button->setFixedSize(points(std::max((mirrorWidth - 92) / 2, 32.0)), 32);
    button->setStyleSheet(
        "QPushButton { color: rgba(255, 255, 255, 204); background: rgb(25, 23, 21); border-radius: 8px;"
        " border: 0.5px solid rgba(255, 255, 255, 20); }");
    return button;
}

}  // namespace

PopoverGrid::PopoverGrid(PopoverTileFeed* feed, PopoverPressRegistry& presses, QWidget* parent)
    : QWidget(parent),
      feed_(feed),
      presses_(presses),
      centres_(std::make_shared<PagerOpticalCenter>()),
      inputMonitor_(new PopoverInputMonitor(presses, this)),
      permission_(new PopoverPermissionRow(this)),
      focus_(new PopoverFocusView(presses, this)),
      keys_(new QWidget(this)),
      topicHeader_(new QPushButton(keys_)),
      keysScroll_(new QScrollArea(keys_)),
      canvas_(new QWidget),
      pager_(new PagerBar(centres_, this)),
      pageRow_(new QWidget(this)),
      previous_(arrowButton(QString::fromUtf8("‹"), pageRow_)),
      pageNumber_(new QLabel(pageRow_)),
      next_(arrowButton(QString::fromUtf8("›"), pageRow_)),
      menuButton_(new QToolButton(pageRow_)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(7, 7, 7, 7);
    column->setSpacing(gap);
    column->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(permission_);
    column->addWidget(focus_, 0, Qt::AlignHCenter);
    column->addWidget(keys_, 0, Qt::AlignHCenter);
    column->addWidget(pager_, 0, Qt::AlignHCenter);
    column->addWidget(pageRow_, 0, Qt::AlignHCenter);

    auto* keysColumn = new QVBoxLayout(keys_);
    keysColumn->setContentsMargins(0, 0, 0, 0);
    keysColumn->setSpacing(gap);
    topicHeader_->setFlat(true);
    topicHeader_->setCursor(Qt::PointingHandCursor);
    topicHeader_->setStyleSheet("QPushButton { color: white; border: none; background: transparent; }");
    keysColumn->addWidget(topicHeader_, 0, Qt::AlignHCenter);
    keysScroll_->setFrameShape(QFrame::NoFrame);
    keysScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    keysScroll_->setStyleSheet("QScrollArea { background: transparent; }");
    keysScroll_->viewport()->setAutoFillBackground(false);
    canvas_->setAutoFillBackground(false);
    keysScroll_->setWidget(canvas_);
    keysColumn->addWidget(keysScroll_, 0, Qt::AlignHCenter);

    auto* row = new QHBoxLayout(pageRow_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap);
    pageNumber_->setTextFormat(Qt::PlainText);
    pageNumber_->setAlignment(Qt::AlignCenter);
    pageNumber_->setFixedWidth(42);
    pageNumber_->setFont(AppFonts::fontFor(pageNumber_, 11, QFont::Normal));
    pageNumber_->setStyleSheet("color: rgba(255, 255, 255, 204);");
    menuButton_->setText(QString::fromUtf8("⋯"));
    menuButton_->setFixedSize(32, 32);
    menuButton_->setAutoRaise(true);
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    menuButton_->setToolTip("Vazadar menu");
    menuButton_->setAccessibleName("Vazadar menu");
    menuButton_->setStyleSheet("QToolButton { color: white; border: none; } QToolButton::menu-indicator { image: none; }");
    auto* menu = new QMenu(menuButton_);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
        PopoverMenu::fill(*menu, PopoverMenuContents{inputs_.model, inputs_.actions, inputs_.update});
    });
    menuButton_->setMenu(menu);
    row->addWidget(previous_);
    row->addWidget(pageNumber_);
    row->addWidget(next_);
    row->addWidget(menuButton_);
    QObject::connect(previous_, &QPushButton::clicked, this, [this] {
        displayedRequest_.reset();
        if (inputs_.actions.page) inputs_.actions.page(-1);
    });
    QObject::connect(next_, &QPushButton::clicked, this, [this] {
        displayedRequest_.reset();
        if (inputs_.actions.page) inputs_.actions.page(1);
    });
    QObject::connect(topicHeader_, &QPushButton::clicked, this, [this] {
        if (inputs_.actions.topics) inputs_.actions.topics();
    });

    inputMonitor_->apply([this](int steps) { pageUnlessHeld(steps); },
                         [this](bool active) {
                             if (inputs_.actions.scrollGesture) inputs_.actions.scrollGesture(active);
                         },
                         [this] { escape(); });
}

PopoverGrid::~PopoverGrid() { watchClock(false); }

void PopoverGrid::monitor(QWidget* window) { inputMonitor_->monitor(window); }

double PopoverGrid::columnWidth(const PopoverModel& model) {
    if (!detailStyle(model)) return mirrorWidth;
    return canvasMetrics(model.layout.formFactor).first;
}

double PopoverGrid::keysHeight(const PopoverModel& model, std::optional<double> screenHeight, double pagerBarHeight) {
    if (!detailStyle(model)) return mirrorWidth;
    const double canvas = canvasMetrics(model.layout.formFactor).second;
    const double room = screenHeight ? *screenHeight - 80 - 122 : 698;
    return std::min(canvas, std::max(104.0, room - (pagerBarHeight - 32)));
}

PopoverSquare* PopoverGrid::square(int64_t key) const {
    if (key == 8 && hub_ && hub_->isVisible()) return hub_;
    if (key < 0 || key > 8) return nullptr;
    return squares_[static_cast<size_t>(key)];
}

void PopoverGrid::apply(Inputs inputs) {
    const uint64_t generation = inputs.model.layout.generation;
    inputs_ = std::move(inputs);
    // A new layout ends every held key.
    if (generation_ && *generation_ != generation) presses_.cancelAll();
    generation_ = generation;
    rebuild();
}

void PopoverGrid::review(const SessionSnapshot& session) {
    displayedRequest_ = session;
    rebuild();
}

void PopoverGrid::pageUnlessHeld(int64_t steps) {
    if (presses_.anyPressing()) return;
    displayedRequest_.reset();
    if (inputs_.actions.page) inputs_.actions.page(steps);
}

void PopoverGrid::escape() {
    if (displayedRequest_) {
        displayedRequest_.reset();
        rebuild();
        return;
    }
    const PadPlan plan = inputs_.model.effectivePlan();
    if (const auto focus = PadFocusBuilder::make(plan.layout)) {
        const auto geometry =
            PopoverFocusGeometry::make(*focus, inputs_.model.layout, inputs_.model.layout.backingScale);
        for (const auto& region : geometry.regions) {
            if (region.role != PadFocus::Role::exit || region.touch == PadFocus::Touch::none) continue;
            if (inputs_.actions.tapKey) inputs_.actions.tapKey(region.key);
            return;
        }
    }
    if (inputs_.closePopover) inputs_.closePopover();
}

OrbPalette PopoverGrid::palette(const AgentKind& agent) {
    const auto found = inputs_.model.agentPalettes.find(agent);
    const AdapterPaletteSpec spec = found != inputs_.model.agentPalettes.end() ? found->second
                                                                               : AdapterPaletteSpec::defaults(agent);
    auto cached = palettes_.find(spec);
    if (cached == palettes_.end()) cached = palettes_.emplace(spec, OrbPalette::forSpec(spec)).first;
    return cached->second;
}

void PopoverGrid::watchClock(bool watch) {
    if (watch == watchingClock_ || !feed_) return;
    watchingClock_ = watch;
    if (watch) {
        clockID_ = feed_->clock().observe([this] {
            if (pager_->isVisible()) applyPager(squaresPlan(inputs_.model));
        });
    } else {
        feed_->clock().stopObserving(clockID_);
    }
}

void PopoverGrid::rebuild() {
    const auto& model = inputs_.model;
    const bool detail = detailStyle(model);
    const double width = columnWidth(model);
    setFixedWidth(points(width) + 14);

    if (model.permissionIssue) permission_->apply(*model.permissionIssue, inputs_.actions);
    permission_->setVisible(model.permissionIssue.has_value());

    const PadPlan plan = squaresPlan(model);
    const auto focus = detail && !displayedRequest_ ? PadFocusBuilder::make(model.effectivePlan().layout)
                                                    : std::optional<PadFocus>();
    applyPanel();
    if (focus) focus_->apply(*focus, model, inputs_.actions, feed_, inputs_.metrics.height);
    focus_->setVisible(focus.has_value());
    keys_->setVisible(!focus && !displayedRequest_);
    if (!focus && !displayedRequest_) layoutSquares(plan);

    pager_->setVisible(detail);
    pageRow_->setVisible(!detail);
    watchClock(detail && !inputs_.still);
    if (detail) applyPager(plan);
    else applyPageRow(plan);

    if (model.padOffloadVisible) {
        if (!offload_) {
            offload_ = new PadOffloadFooter(this);
            static_cast<QVBoxLayout*>(layout())->addWidget(offload_);
        }
        offload_->setFixedWidth(points(width));
        offload_->apply(inputs_.actions.dismissPadOffload);
        offload_->show();
    } else if (offload_) {
        offload_->hide();
    }
    adjustSize();
}

void PopoverGrid::applyPanel() {
    if (!displayedRequest_) {
        delete panel_;
        panel_ = nullptr;
        return;
    }
    const std::string uid = displayedRequest_->uid();
    if (panel_ && panel_->state().displayed().uid() != uid) {
        delete panel_;
        panel_ = nullptr;
    }
    if (!panel_) {
        panel_ = new RequestDetailPanel(*displayedRequest_, this);
        static_cast<QVBoxLayout*>(layout())->insertWidget(1, panel_);
    }
    std::optional<SessionSnapshot> current;
    for (const auto& session : inputs_.model.sessions) {
        if (session.uid() == uid) current = session;
    }
    const bool enabled = inputs_.model.approvalAgents.contains(displayedRequest_->agent);
    panel_->setFixedWidth(points(columnWidth(inputs_.model)));
    panel_->apply(current, enabled, inputs_.actions, [this] {
        displayedRequest_.reset();
        // Not from inside the panel's own click.
        QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
    });
    panel_->show();
}

void PopoverGrid::layoutSquares(const PadPlan& plan) {
    const auto& model = inputs_.model;
    const bool detail = detailStyle(model);
    const auto formFactor = model.layout.formFactor;
    const bool hubUnder = detail && formFactor != PopoverFormFactor::keypad;
    const double width = columnWidth(model);

    if (plan.topics) {
        const auto& topics = *plan.topics;
        // '&' doubled: a topic name makes no mnemonic.
        topicHeader_->setText(PopoverMenu::literalTitle(topics.pickerOpen ? TopicCopy::localized("topics.title")
                                                                          : topics.active.definition.name));
        topicHeader_->setToolTip(QString::fromStdString(TopicCopy::localized("topics.holdHint")));
        topicHeader_->show();
    } else {
        topicHeader_->hide();
    }

    double canvasHeight = 0;
    const int64_t gridKeys = hubUnder ? 8 : 9;
    for (int64_t key = 0; key < 9; ++key) {
        auto*& square = squares_[static_cast<size_t>(key)];
        if (key >= gridKeys) {
            if (square) square->hide();
            continue;
        }
        if (!square) square = new PopoverSquare(feed_, presses_, canvas_);
        QRect frame;
        if (detail) {
            const TileFrame tile = tileFrame(formFactor, key);
            frame = pointRect(tile.x, tile.y, tile.width, tile.height);
        } else {
            const double x = static_cast<double>(key % 3) * (mirrorColumn + gap);
            const double y = static_cast<double>(key / 3) * (mirrorColumn + gap);
            frame = pointRect(x, y, mirrorColumn, mirrorColumn);
        }
        square->setGeometry(frame);
        canvasHeight = std::max(canvasHeight, static_cast<double>(frame.bottom() + 1));
        const size_t index = static_cast<size_t>(key);
        const KeyContent content = index < plan.layout.keys.size() ? plan.layout.keys[index] : KeyContent::empty();
        square->apply(content, key, model, inputs_.actions,
                      [actions = inputs_.actions, key] {
                          if (actions.tapKey) actions.tapKey(key);
                      },
                      [this](const SessionSnapshot& session) { review(session); });
        square->show();
    }
    canvas_->setFixedSize(points(width), points(canvasHeight));
    const double height = detail ? keysHeight(model, PopoverScreen::visibleHeight(), inputs_.metrics.height)
                                 : mirrorWidth;
    keysScroll_->setFixedSize(points(width) + (canvasHeight > height + 0.5 ? 12 : 0),
                              points(std::min(height, canvasHeight)));

    if (hubUnder) {
        if (!hub_) {
            hub_ = new PopoverSquare(feed_, presses_, keys_);
            keys_->layout()->addWidget(hub_);
        }
        const TileFrame band = tileFrame(formFactor, 8);
        hub_->setFixedSize(points(width), points(band.height));
        const KeyContent content = plan.layout.keys.size() > 8 ? plan.layout.keys[8] : KeyContent::empty();
        hub_->apply(content, 8, model, inputs_.actions,
                    [actions = inputs_.actions] {
                        if (actions.tapKey) actions.tapKey(8);
                    },
                    [](const SessionSnapshot&) {});
        hub_->show();
    } else if (hub_) {
        hub_->hide();
    }
}

void PopoverGrid::applyPager(const PadPlan& plan) {
    const auto& model = inputs_.model;
    PagerBar::Fields fields;
    fields.model = PagerBarModel::make(plan, model.sessions);
    fields.width = columnWidth(model);
    if (!inputs_.still) {
        fields.clock = feed_ ? feed_->clock().time() : Date::now().secondsSinceReferenceDate;
    }
    fields.previousLabel = pageText(plan, false);
    fields.nextLabel = pageText(plan, true);
    fields.palette = [this](const AgentKind& agent) { return palette(agent); };
    fields.page = [this](int64_t steps) {
        displayedRequest_.reset();
        if (inputs_.actions.page) inputs_.actions.page(steps);
    };
    fields.metrics = inputs_.metrics;
    fields.device.keypadConnected = !model.link.is<KeypadLink::NotConnected>();
    fields.device.keypadReleased = model.keypadReleased();
    fields.device.phoneEnabled = model.phoneEnabled;
    fields.device.phoneConnected = model.phoneConnected;
    fields.device.checkSetupStatus = model.checkSetupStatus;
    const auto actions = inputs_.actions;
    fields.opens.keypadSettings = [actions] {
        if (actions.openDeviceSettings) actions.openDeviceSettings(PopoverActions::DeviceFocus::keypad);
    };
    fields.opens.phoneSettings = [actions] {
        if (actions.openDeviceSettings) actions.openDeviceSettings(PopoverActions::DeviceFocus::phone);
    };
    fields.opens.checkSetup = [actions] {
        if (actions.settings) actions.settings(std::string("checkSetup"), std::nullopt);
    };
    fields.menuItems = [this](QMenu& menu) {
        PopoverMenu::fill(menu, PopoverMenuContents{inputs_.model, inputs_.actions, inputs_.update});
    };
    fields.reduceMotion = reduceMotion_.enabled(monotonicSeconds());
    pager_->apply(std::move(fields));
}

void PopoverGrid::applyPageRow(const PadPlan& plan) {
    const QString previous = QString::fromStdString(pageText(plan, false));
    const QString next = QString::fromStdString(pageText(plan, true));
    previous_->setToolTip(previous);
    previous_->setAccessibleName(previous);
    next_->setToolTip(next);
    next_->setAccessibleName(next);
    const std::string page = std::to_string(plan.page + 1);
    const std::string count = std::to_string(plan.pageCount);
    pageNumber_->setText(QString::fromStdString(page + " / " + count));
    pageNumber_->setAccessibleName(QString::fromStdString("Page " + page + " of " + count));
}

}  // namespace vazadar
