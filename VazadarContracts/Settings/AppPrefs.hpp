#pragma once
// Typed access to the application's preferences: registered defaults, clamps, legacy values
// and the start-up migrations.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Settings/ColourKeysBy.hpp"
#include "VazadarContracts/Settings/EmptyKeyURLValidator.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"
#include "VazadarContracts/Palette/KeypadTheme.hpp"
#include "VazadarContracts/Settings/LockedMode.hpp"
#include "VazadarContracts/Settings/PopoverLayoutPreference.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "VazadarContracts/Pad/PressAction.hpp"
#include "VazadarContracts/Settings/TelemetrySettings.hpp"
#include "VazadarContracts/Settings/TypefacePreset.hpp"

namespace vazadar {

struct AppPrefs {
    // The store read and written; every accessor reads it again.
    std::shared_ptr<PreferencesStore> defaults;

    // Over the process-wide store.
    AppPrefs();
    explicit AppPrefs(std::shared_ptr<PreferencesStore> store) : defaults(std::move(store)) {}

    // Keys of the application's own preferences.
    static constexpr std::string_view phonePadEnabledKey = "vazadar.app.phonePadEnabled";
    static std::string phonePadPolicyKey();  // the identifier prefix + ".enterprise.phonepad.enabled"
    static constexpr std::string_view popoverLayoutKey = "vazadar.app.popoverLayout";
    static constexpr std::string_view desktopMobileTypefaceKey = "vazadarTypefaceDesktopMobile";
    static constexpr std::string_view keypadTypefaceKey = "vazadarTypefaceKeypad";
    static constexpr std::string_view automaticUpdatesKey = "vazadar.updates.automatic";
    static constexpr std::string_view telemetryDisabledKey = "vazadar.app.telemetryDisabled";
    static constexpr std::string_view syncEnabledKey = "vazadar.app.syncEnabled";
    static constexpr std::string_view syncCategoriesKey = "vazadar.app.syncCategories";
    static constexpr std::string_view syncHasJoinedKey = "vazadar.app.syncHasJoined";
    static constexpr std::string_view onboardingDoneKey = "vazadar.app.onboardingDone";
    static constexpr std::string_view menuBarWaitingDotKey = "vazadar.app.menuBarWaitingDot";
    static constexpr std::string_view menuBarWaitingCountKey = "vazadar.app.menuBarWaitingCount";
    static constexpr std::string_view handoverOnSleepKey = "vazadar.app.handoverOnSleep";
    static constexpr std::string_view pressActionKey = "vazadar.app.pressAction";
    static constexpr std::string_view holdActionKey = "vazadar.app.holdAction";
    static constexpr std::string_view focusTerminalTabKey = "vazadar.app.focusTerminalTab";
    static constexpr std::string_view zcodeTaskFocusKey = "vazadar.app.zcodeTaskFocus";
    static constexpr std::string_view toggleHotKeyKey = "vazadar.app.toggleHotKey";
    static constexpr std::string_view menuHotKeyKey = "vazadar.app.menuHotKey";
    static constexpr std::string_view orbBrightnessKey = "vazadar.app.orbBrightness";
    static constexpr std::string_view followReduceMotionKey = "vazadar.app.followReduceMotion";
    static constexpr std::string_view awayEnabledKey = "vazadar.away.enabled";
    static constexpr std::string_view awayAllowedOnThisMacKey = "vazadarAwayAllowedOnThisMac";
    static constexpr std::string_view awayHoldCeilingSecondsKey = "vazadar.away.holdCeilingSeconds";
    static constexpr std::string_view awayEndOfTurnWaitSecondsKey = "vazadar.away.endOfTurnWaitSeconds";
    static constexpr std::string_view awayEnabledAgentsKey = "vazadar.away.enabledAgents";
    static constexpr std::string_view codexNativeApprovalMigratedKey = "vazadar.app.codexNativeApprovalMigrated";

    // The agents Away can serve: claude-code, zcode, codex.
    static const std::vector<AgentKind>& awayAgents();

    // The application's 27 registered defaults (a new object on each call).
    static JSON defaultValues();

    // Every built-in kind not in disabledAgents(), in built-in order.
    std::vector<AgentKind> enabledAgents() const;
    std::set<std::string> disabledAgents() const;
    // Finite numbers only, each brought into 0..<360.
    std::map<std::string, double> agentHues() const;
    // Known themes per agent; a stored "mochi" is rewritten as "neko".
    std::map<std::string, KeypadTheme> agentKeypadThemes() const;
    ColourKeysBy colourKeysBy() const;
    // A stored "mochi" is rewritten as "neko"; an unknown name reads as frosted and is kept.
    KeypadTheme keypadTheme() const;
    LockedMode lockedMode() const;
    PressAction pressAction() const;
    TypefacePreset desktopMobileTypeface() const;
    TypefacePreset keypadTypeface() const;
    PopoverLayoutPreference popoverLayout() const;
    std::vector<std::string> remoteHosts() const;
    std::map<std::string, std::vector<std::string>> remoteCodexHomes() const;
    std::set<std::string> allowedExternalAgents() const;
    std::map<std::string, std::string> allowedExternalFingerprints() const;
    bool awayAllowedOnThisMac() const;
    int64_t awayHoldCeilingSeconds() const;    // 30...600, default 600
    int64_t awayEndOfTurnWaitSeconds() const;  // 0...600, default 600
    // In Away-agent order.
    std::vector<AgentKind> awayEnabledAgents() const;
    bool automaticUpdates() const;
    bool hideOnClickElsewhere() const;
    bool hasEmptyKeyAction() const;
    // Stores the trimmed text when it passes validation (empty included); a refused text
    // stores nothing. Returns the validation result.
    EmptyKeyURLResult setEmptyKeyURL(std::string_view text) const;
    std::set<std::string> nonEmptyStringSet(std::string_view key) const;
    // The recent-sessions choices in minutes (30, 60, 120, 240, 480, 1440), with `including`
    // added in ascending order when it is none of them.
    static std::vector<int64_t> recencyChoices(int64_t including);

    // String entries only, "mochi" as "neko". Entries naming a theme this version does not
    // know are kept for the version that wrote them; other entries are dropped.
    static std::map<std::string, std::string> normalisedAgentKeypadThemes(const JSON& dictionary);
    // 16 random bytes as 32 lower-case hex characters.
    static std::string newHookToken();

    // Registers both default dictionaries, runs the migrations and makes sure a hook token
    // exists. Run once at start-up before anything reads a preference.
    void registerDefaultsAndMigrate() const;

    // The settings snapshot usage telemetry sends.
    TelemetrySettings telemetrySettings() const;
};

}  // namespace vazadar
