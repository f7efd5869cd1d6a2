#pragma once
// The About page of the settings window: name and version with the website and release notes,
// automatic updates and the update status with its release offer, help actions, the legal
// notice with the acknowledgements, and the usage data switch behind a disclosure.
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Vazadar/VazadarUI/Settings/About/TelemetrySettingsControls.hpp"
#include "Vazadar/VazadarUI/Tasks/CoalescedCall.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "VazadarUpdates/State/UpdateState.hpp"

class QUrl;

namespace vazadar {

class KitText;
class Row;
class SettingsButton;
class SettingsDisclosure;
class SettingsSwitch;

class AboutTab final : public QWidget {
public:
    struct Options {
        std::shared_ptr<PreferencesStore> defaults;  // required
        // "2.4.1 (build 311)".
        std::string versionLine;
        std::string shortVersion;
        // The updater's state and the release feed's notice; idle and none when absent.
        std::function<UpdateState()> updateState;
        std::function<std::optional<BetaUpdateNotice>()> updateNotice;
        std::function<void(const WhatsNewOffer&)> showReleaseOffer;
        std::function<void()> reportBug;
        // Writes a keypad snapshot; its location, or none when writing failed.
        std::function<std::optional<std::filesystem::path>()> saveKeypadSnapshot;
        // Shows the file selected in the file manager.
        std::function<void(const std::filesystem::path&)> revealFile;
        std::function<void()> showAcknowledgements;
        std::function<void(const QUrl&)> openURL;
        TelemetrySettingsControls::Forced forcedOptOut;
        std::function<void()> preferenceChanged;
    };

    explicit AboutTab(Options options, QWidget* parent = nullptr);
    ~AboutTab() override;

    // The product website and its release notes page.
    static QUrl websiteURL();
    static QUrl releaseNotesURL();

    // Reads the stored switch, the update state and the offer again.
    void refresh();

    KitText* versionText() const { return version_; }
    SettingsSwitch* automaticUpdatesSwitch() const { return automatic_; }
    Row* updateRow() const { return updateRow_; }
    // Offers the release notes of the offer; hidden when there is none.
    SettingsButton* releaseOfferButton() const { return offerButton_; }
    SettingsButton* websiteButton() const { return website_; }
    SettingsButton* releaseNotesButton() const { return releaseNotes_; }
    SettingsButton* reportBugButton() const { return reportBug_; }
    SettingsButton* snapshotButton() const { return snapshot_; }
    SettingsButton* acknowledgementsButton() const { return acknowledgements_; }
    SettingsDisclosure* usageData() const { return usageData_; }
    TelemetrySettingsControls* telemetry() const { return telemetry_; }

private:
    Options options_;
    std::optional<WhatsNewOffer> offer_;
    KitText* version_;
    SettingsSwitch* automatic_;
    Row* updateRow_;
    SettingsButton* offerButton_;
    SettingsButton* website_;
    SettingsButton* releaseNotes_;
    SettingsButton* reportBug_;
    SettingsButton* snapshot_;
    SettingsButton* acknowledgements_;
    SettingsDisclosure* usageData_;
    TelemetrySettingsControls* telemetry_;
    uint64_t defaultsObserver_ = 0;
    CoalescedCall refreshLater_{this, [this] { refresh(); }};
};

}  // namespace vazadar
