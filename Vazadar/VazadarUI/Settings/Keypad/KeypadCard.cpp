#include "Vazadar/VazadarUI/Settings/Keypad/KeypadCard.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Vazadar/VazadarApp/Settings/KeypadPreviewImage.hpp"
#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsButton.hpp"
#include "Vazadar/VazadarUI/Kit/StatusChip.hpp"
#include "Vazadar/VazadarUI/Settings/Pictures/DeviceSlot.hpp"
#include "Vazadar/VazadarUI/Settings/Pictures/KeypadDevice.hpp"

namespace vazadar {

namespace {

QString text(std::string_view view) { return QString::fromUtf8(view.data(), qsizetype(view.size())); }

}  // namespace

KeypadCard::KeypadCard(std::shared_ptr<KeypadPageHost> host, bool still, std::vector<SessionSnapshot> samples,
                       QWidget* parent)
    : DeviceCard(text(KeypadCardState::defaultTitle), QString(), QColor(), nullptr, parent),
      host_(std::move(host)),
      still_(still),
      samples_(std::move(samples)),
      picture_(new pictures::KeypadDevice),
      caption_(new KitText(QString(), {10.5, QFont::Normal, true}, [](const Theme& t) { return t.tertiaryText(); })),
      counts_(new KitText(QString(), {12, QFont::Normal, true}, [](const Theme& t) { return t.secondaryText(); })),
      explanation_(new KitText(text(KeypadCardState::explanation), {13},
                               [](const Theme& t) { return t.secondaryText(); })),
      primary_(new SettingsButton(QString(), SettingsButtonKind::secondary, {.large = true})),
      identify_(new SettingsButton(QStringLiteral("Identify"), SettingsButtonKind::secondary, {.large = true})) {
    setObjectName(QStringLiteral("keypad"));
    auto* column = static_cast<QVBoxLayout*>(layout());
    // The picture and its caption, centred across the card; the picture's shadows may reach
    // over the caption, so the slot sits in the card itself.
    auto* pictureColumn = new QVBoxLayout;
    pictureColumn->setSpacing(10);
    slot_ = new pictures::DeviceSlot(DeviceSlotLayout{}, picture_, this);
    pictureColumn->addWidget(slot_);
    caption_->setParent(this);
    caption_->setAlignment(Qt::AlignHCenter);
    pictureColumn->addWidget(caption_);
    int at = 1;
    column->insertLayout(at++, pictureColumn);
    counts_->setParent(this);
    column->insertWidget(at++, counts_);
    explanation_->setParent(this);
    explanation_->setWordWrap(true);
    column->insertWidget(at++, explanation_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(primary_);
    buttons->addWidget(identify_);
    buttons->addStretch(1);
    column->insertLayout(at++, buttons);
    primary_->setParent(this);
    identify_->setParent(this);

    connect(primary_, &QAbstractButton::clicked, this, [this] {
        host_->requestTakeover(state_.primary == KeypadCardState::Primary::takeOver);
    });
    connect(identify_, &QAbstractButton::clicked, this, [this] { host_->identifyKeys(); });
    if (still_) stillImage_ = keypadPreviewImage(samples_, host_->stillAppearance());
    refresh();
}

QColor KeypadCard::dotColour() const {
    const Theme theme = Theme::of(this);
    switch (state_.dot) {
        case KeypadChipDot::hairStrong: return theme.hairStrong;
        case KeypadChipDot::gold: return theme.gold;
        case KeypadChipDot::positive: return theme.positive();
        case KeypadChipDot::terra: return theme.terra;
    }
    return theme.hairStrong;
}

void KeypadCard::refresh() {
    state_ = KeypadCardState::of(host_->takeover(), host_->keypadName());
    title()->setText(QString::fromStdString(state_.title));
    const QString chipText = QString::fromStdString(state_.chip);
    if (chip() && (chip()->text() != chipText || chip()->dot() != dotColour())) chip()->set(chipText, dotColour());
    const PadImageRef image = still_ ? stillImage_ : host_->preview();
    if (image != picture_->image()) picture_->setImage(image);
    caption_->setText(text(KeypadCardState::caption(image != nullptr)));
    counts_->setText(QString::fromStdString(KeypadCardState::countsLine(
        static_cast<int64_t>(host_->sessions().size()), host_->waitingSessionCount())));
    explanation_->setVisible(state_.explanationShown);
    primary_->setText(text(KeypadCardState::primaryTitle(state_.primary)));
    primary_->setEnabled(state_.primaryEnabled);
    identify_->setEnabled(state_.identifyEnabled);
}

bool KeypadCard::event(QEvent* event) {
    if (event->type() == Theme::changeEventType() && chip()) chip()->set(chip()->text(), dotColour());
    return DeviceCard::event(event);
}

}  // namespace vazadar
