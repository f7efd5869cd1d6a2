#include "Vazadar/VazadarUI/Settings/About/AboutTab.hpp"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QUrl>
#include <QVBoxLayout>

#include "Vazadar/VazadarUI/Kit/Card.hpp"
#include "Vazadar/VazadarUI/Kit/Hairline.hpp"
#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Kit/Row.hpp"
#include "Vazadar/VazadarUI/Kit/Section_.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsButton.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsDisclosure.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsSwitch.hpp"
#include "Vazadar/VazadarUI/Settings/SettingsAppMark.hpp"
#include "VazadarContracts/Session/StatusCopy.hpp"
#include "VazadarContracts/Settings/AppPrefs.hpp"
#include "VazadarContracts/Settings/VazadarVariant.hpp"

namespace vazadar {

namespace {

QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// What the updater is doing, in words; empty while idle.
QString stateCaption(const UpdateState& state) {
    return std::visit(
        [](const auto& s) -> QString {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, UpdateState::Ready>)
                return QStringLiteral("Vazadar %1 is ready to install.").arg(QString::fromStdString(s.version));
            else if constexpr (std::is_same_v<S, UpdateState::Failed>)
                return QString::fromStdString(s.message);
            else if constexpr (std::is_same_v<S, UpdateState::UpToDate>)
                return QStringLiteral("Vazadar is up to date.");
            else if constexpr (std::is_same_v<S, UpdateState::Checking>)
                return QStringLiteral("Checking for updates\u2026");
            else if constexpr (std::is_same_v<S, UpdateState::Downloading>)
                return QStringLiteral("Downloading the update\u2026");
            else if constexpr (std::is_same_v<S, UpdateState::Installing>)
                return QStringLiteral("Installing the update\u2026");
            else
                return QString();
        },
        state.value);
}

Row* row(const QString& title, std::optional<QString> caption, QWidget* control) {
    auto* r = new Row(title, std::move(caption));
    r->addTrailing(control);
    return r;
}

SettingsButton* largeButton(const QString& title) {
    return new SettingsButton(title, SettingsButtonKind::secondary, {.large = true});
}

}  // namespace

QUrl AboutTab::websiteURL() { return QUrl(QStringLiteral("https://") + text(StatusCopy::websiteHost)); }

QUrl AboutTab::releaseNotesURL() {
    auto url = websiteURL();
    url.setPath(QStringLiteral("/changelog"));
    return url;
}

AboutTab::AboutTab(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("AboutTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(28);
    const auto open = [this](const QUrl& url) {
        if (options_.openURL && url.scheme() == QStringLiteral("https")) options_.openURL(url);
    };

    // Header.
    auto* header = new Card(0);
    auto* headerBox = new QWidget;
    header->add(headerBox);
    auto* headerLine = new QHBoxLayout(headerBox);
    headerLine->setContentsMargins(24, 26, 24, 26);
    headerLine->setSpacing(22);
    headerLine->addWidget(new SettingsAppMark(72), 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    names->addWidget(new KitText(text(VazadarVariant::displayName), {28, QFont::DemiBold, false, -0.28},
                                 [](const Theme& t) { return t.text; }));
    version_ = new KitText(QStringLiteral("Version ") + QString::fromStdString(options_.versionLine), {13, QFont::Normal, true},
                           [](const Theme& t) { return t.secondaryText(); });
    version_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    names->addWidget(version_);
    headerLine->addLayout(names);
    headerLine->addStretch(1);
    website_ = largeButton(QStringLiteral("Website"));
    releaseNotes_ = largeButton(QStringLiteral("Release notes"));
    auto* links = new QHBoxLayout;
    links->setSpacing(8);
    links->addWidget(website_, 0, Qt::AlignVCenter);
    links->addWidget(releaseNotes_, 0, Qt::AlignVCenter);
    headerLine->addLayout(links);
    connect(website_, &QAbstractButton::clicked, this, [open] { open(websiteURL()); });
    connect(releaseNotes_, &QAbstractButton::clicked, this, [open] { open(releaseNotesURL()); });
    column->addWidget(header);

    // Updates.
    auto* updatesBox = new QWidget;
    auto* updatesColumn = new QVBoxLayout(updatesBox);
    updatesColumn->setContentsMargins(0, 0, 0, 0);
    updatesColumn->setSpacing(10);
    auto* updates = new Card(0);
    automatic_ = new SettingsSwitch(QStringLiteral("Automatic updates"));
    updates->add(row(QStringLiteral("Check for updates automatically"),
                     QStringLiteral("Checks for verified updates every 4 hours and on wake, and installs them when "
                                    "Vazadar is idle."),
                     automatic_));
    connect(automatic_, &QAbstractButton::clicked, this,
            [this](bool on) { options_.defaults->set(AppPrefs::automaticUpdatesKey, on); });
    updates->add(new Hairline(0));
    offerButton_ = largeButton(QString());
    updateRow_ = row(QStringLiteral("Vazadar ") + QString::fromStdString(options_.shortVersion), QString(), offerButton_);
    connect(offerButton_, &QAbstractButton::clicked, this, [this] {
        if (offer_ && options_.showReleaseOffer) options_.showReleaseOffer(*offer_);
    });
    updates->add(updateRow_);
    updatesColumn->addWidget(updates);
    auto* hintBox = new QWidget;
    auto* hintLine = new QVBoxLayout(hintBox);
    hintLine->setContentsMargins(4, 0, 4, 0);
    auto* hint = new KitText(text(StatusCopy::focusAfterUpdateHint), {12}, [](const Theme& t) { return t.tertiaryText(); });
    hint->setWraps(true);
    hintLine->addWidget(hint);
    updatesColumn->addWidget(hintBox);
    column->addWidget(new Section_(QStringLiteral("Updates"), std::nullopt, updatesBox, this));

    // Help.
    auto* help = new Card(0);
    reportBug_ = largeButton(QStringLiteral("Report a bug\u2026"));
    help->add(row(QStringLiteral("Report a bug"),
                  QStringLiteral("Opens the feedback window as a bug report, with diagnostics attached."), reportBug_));
    help->add(new Hairline(0));
    snapshot_ = largeButton(QStringLiteral("Save keypad snapshot"));
    help->add(row(QStringLiteral("Keypad snapshot"),
                  QStringLiteral("Saves what the keypad shows now in a folder and opens it in the file manager."),
                  snapshot_));
    connect(reportBug_, &QAbstractButton::clicked, this, [this] {
        if (options_.reportBug) options_.reportBug();
    });
    connect(snapshot_, &QAbstractButton::clicked, this, [this] {
        if (!options_.saveKeypadSnapshot) return;
        // A failure is the controller's to report; nothing is shown then.
        const auto written = options_.saveKeypadSnapshot();
        if (written && options_.revealFile) options_.revealFile(*written);
    });
    column->addWidget(new Section_(QStringLiteral("Help"), std::nullopt, help, this));

    // Legal.
    auto* legal = new QVBoxLayout;
    legal->setContentsMargins(4, 0, 4, 0);
    legal->setSpacing(8);
    auto* notice = new KitText(
        QStringLiteral("Vazadar is not affiliated with Logitech, Anthropic or OpenAI. Logitech, MX and Options+ are "
                       "trademarks of Logitech. Claude and Claude Code are trademarks of Anthropic. Codex is a trademark "
                       "of OpenAI. Uses libjpeg-turbo (IJG / BSD-3-Clause / zlib licences) and the Google Sans Flex, "
                       "Google Sans Code, Inter, Plus Jakarta Sans, IBM Plex Sans and Atkinson Hyperlegible Next "
                       "typefaces (SIL Open Font License 1.1)."),
        {11}, [](const Theme& t) { return t.tertiaryText(); });
    notice->setWraps(true);
    legal->addWidget(notice);
    acknowledgements_ = new SettingsButton(QStringLiteral("Acknowledgements"), SettingsButtonKind::secondary, {.small = true});
    connect(acknowledgements_, &QAbstractButton::clicked, this, [this] {
        if (options_.showAcknowledgements) options_.showAcknowledgements();
    });
    legal->addWidget(acknowledgements_, 0, Qt::AlignLeft);
    column->addLayout(legal);

    // Usage data.
    auto* usageBox = new QWidget;
    auto* usageColumn = new QVBoxLayout(usageBox);
    usageColumn->setContentsMargins(0, 8, 0, 0);
    telemetry_ = new TelemetrySettingsControls(options_.defaults, options_.forcedOptOut, options_.preferenceChanged);
    usageColumn->addWidget(telemetry_);
    auto* usageLine = new QVBoxLayout;
    usageLine->setContentsMargins(4, 0, 4, 0);
    usageData_ = new SettingsDisclosure(QStringLiteral("Usage data"), usageBox);
    usageLine->addWidget(usageData_);
    column->addLayout(usageLine);
    column->addStretch(1);

    defaultsObserver_ =
        options_.defaults->addObserver([this](const std::string&) { refreshLater_.requestFromAnyThread(); });
    refresh();
}

AboutTab::~AboutTab() { options_.defaults->removeObserver(defaultsObserver_); }

void AboutTab::refresh() {
    {
        const QSignalBlocker quiet(automatic_);
        automatic_->setChecked(options_.defaults->boolean(AppPrefs::automaticUpdatesKey).value_or(true));
    }
    const auto state = options_.updateState ? options_.updateState() : UpdateState{};
    const auto notice = options_.updateNotice ? options_.updateNotice() : std::nullopt;
    offer_ = releaseOffer(state, notice);
    const auto caption = stateCaption(state);
    updateRow_->caption()->setText(caption);
    updateRow_->caption()->setVisible(!caption.isEmpty());
    offerButton_->setText(offer_ ? QStringLiteral("What\u2019s new in %1").arg(QString::fromStdString(offer_->version))
                                 : QString());
    offerButton_->updateGeometry();
    offerButton_->setVisible(offer_.has_value());
    telemetry_->refresh();
}

}  // namespace vazadar
