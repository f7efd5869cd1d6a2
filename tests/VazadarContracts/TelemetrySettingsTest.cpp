#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "VazadarContracts/Services/TelemetrySample.hpp"
#include "VazadarContracts/Settings/AppPrefs.hpp"
#include "VazadarContracts/Settings/TelemetrySettings.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"

using namespace vazadar;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

}  // namespace

TEST(TelemetrySettings, SanitizedBoundsEveryNumberAndFiltersAgentEntries) {
    struct Case {
        const char* description;
        std::function<void(TelemetrySettings&)> set;
        std::function<bool(const TelemetrySettings&)> holds;
    };
    using S = TelemetrySettings;
    const Case cases[] = {
        {"fps 0 -> 1", [](S& s) { s.targetFPS = 0; }, [](const S& s) { return s.targetFPS == 1; }},
        {"fps 90 -> 60", [](S& s) { s.targetFPS = 90; }, [](const S& s) { return s.targetFPS == 60; }},
        {"idle dim -5 -> 0", [](S& s) { s.idleDimMinutes = -5; }, [](const S& s) { return s.idleDimMinutes == 0; }},
        {"idle dim 2000 -> 1440", [](S& s) { s.idleDimMinutes = 2000; }, [](const S& s) { return s.idleDimMinutes == 1440; }},
        {"recency 20000 -> 10080", [](S& s) { s.recencyMinutes = 20000; }, [](const S& s) { return s.recencyMinutes == 10080; }},
        {"remote hosts 99 -> 50", [](S& s) { s.remoteHostCount = 99; }, [](const S& s) { return s.remoteHostCount == 50; }},
        {"brightness 1.5 -> 1", [](S& s) { s.brightness = 1.5; }, [](const S& s) { return s.brightness == 1; }},
        {"brightness -0.2 -> 0", [](S& s) { s.brightness = -0.2; }, [](const S& s) { return s.brightness == 0; }},
        {"brightness NaN -> 0", [](S& s) { s.brightness = notANumber; }, [](const S& s) { return s.brightness == 0; }},
        {"brightness 0.4 kept", [](S& s) { s.brightness = 0.4; }, [](const S& s) { return s.brightness == 0.4; }},
        {"orb 0.3 -> 0.5", [](S& s) { s.orbBrightness = 0.3; }, [](const S& s) { return s.orbBrightness == 0.5; }},
        {"orb inf -> 1", [](S& s) { s.orbBrightness = infinity; }, [](const S& s) { return s.orbBrightness == 1; }},
        {"text speed NaN -> 18", [](S& s) { s.textSpeed = notANumber; }, [](const S& s) { return s.textSpeed == 18; }},
        {"text speed 2 -> 5", [](S& s) { s.textSpeed = 2; }, [](const S& s) { return s.textSpeed == 5; }},
        {"text speed 500 -> 200", [](S& s) { s.textSpeed = 500; }, [](const S& s) { return s.textSpeed == 200; }},
        {"absent stays absent", [](S& s) { s.textSpeed.reset(); s.orbBrightness.reset(); s.colourKeysBy.reset(); },
         [](const S& s) { return !s.textSpeed && !s.orbBrightness && !s.colourKeysBy; }},
        {"colour keys by state kept", [](S& s) { s.colourKeysBy = "state"; }, [](const S& s) { return s.colourKeysBy == "state"; }},
        {"colour keys by Agent -> agent", [](S& s) { s.colourKeysBy = "Agent"; }, [](const S& s) { return s.colourKeysBy == "agent"; }},
        {"outside counts clamped", [](S& s) { s.allowedExternalCount = 70; s.disabledExternalCount = -1; },
         [](const S& s) { return s.allowedExternalCount == 50 && s.disabledExternalCount == 0; }},
        {"approve list", [](S& s) { s.approveFromKeypad = {"zcode", "codex", "zcode", "com.example.tool"}; },
         [](const S& s) { return s.approveFromKeypad == std::vector<std::string>{"codex", "zcode"}; }},
        {"hues wrapped and filtered",
         [](S& s) { s.agentHues = std::map<std::string, double>{{"codex", 400}, {"zcode", -30}, {"antigravity", notANumber}, {"kimi-code", infinity},
                                                                {"claude-code", -360}, {"com.example.tool", 10}}; },
         [](const S& s) {
             return s.agentHues == std::map<std::string, double>{{"codex", 40}, {"zcode", 330}, {"claude-code", 0}} &&
                    !std::signbit(s.agentHues->at("claude-code"));
         }},
        {"tiny negative hue stays below 360", [](S& s) { s.agentHues = std::map<std::string, double>{{"codex", -1e-20}}; },
         [](const S& s) { return s.agentHues->at("codex") >= 0 && s.agentHues->at("codex") < 360; }},
        {"themes", [](S& s) { s.agentKeypadThemes = std::map<std::string, std::string>{{"codex", "mochi"}, {"zcode", "Neko"}, {"claude-code", "puff"}, {"x.y", "bit"}}; },
         [](const S& s) { return s.agentKeypadThemes == std::map<std::string, std::string>{{"claude-code", "puff"}}; }},
        {"enabled agents", [](S& s) { s.enabledAgents = std::map<std::string, bool>{{"codex", false}, {"x.y", true}}; },
         [](const S& s) { return s.enabledAgents == std::map<std::string, bool>{{"codex", false}}; }},
    };
    for (const auto& c : cases) {
        TelemetrySettings s = TelemetrySettings::defaults();
        c.set(s);
        EXPECT_TRUE(c.holds(s.sanitized())) << c.description;
    }
    EXPECT_EQ(TelemetrySettings::defaults().sanitized(), TelemetrySettings::defaults());
}

TEST(TelemetrySettings, ASnapshotOfUntouchedSettingsDiffersFromTheDefaultSnapshotWhereTheyDisagree) {
    auto store = std::make_shared<PreferencesStore>();
    AppPrefs prefs{store};
    prefs.registerDefaultsAndMigrate();
    const TelemetrySettings snapshot = prefs.telemetrySettings();
    const TelemetrySettings& defaults = TelemetrySettings::defaults();
    EXPECT_TRUE(defaults.approveFromKeypad.empty());
    EXPECT_EQ(defaults.zcodeTaskFocus, false);
    EXPECT_EQ(snapshot.zcodeTaskFocus, true);
    EXPECT_EQ(defaults.focusTerminalTab, false);
    EXPECT_EQ(snapshot.focusTerminalTab, true);
    EXPECT_EQ(defaults.enabledAgents, (std::map<std::string, bool>{{"claude-code", true}, {"codex", true}, {"zcode", true}, {"antigravity", true}, {"kimi-code", true}}));
    EXPECT_EQ(defaults.agentHues, (std::map<std::string, double>{{"claude-code", 79.85}, {"codex", 270}, {"zcode", 165}, {"antigravity", 225}, {"kimi-code", 324}}));
    EXPECT_EQ(snapshot.agentHues, defaults.agentHues);
    // A new snapshot's optional fields start at the default snapshot's values.
    const TelemetrySettings fresh;
    EXPECT_EQ(fresh.menuBarWaitingDot, defaults.menuBarWaitingDot);
    EXPECT_EQ(fresh.agentKeypadThemes, defaults.agentKeypadThemes);
    EXPECT_EQ(TelemetrySample::empty(defaults).enabledAgents.size(), 5u);
}

TEST(TelemetrySettings, StoredFormLeavesAbsentFieldsOutAndReadsThemBackAbsent) {
    TelemetrySettings s = TelemetrySettings::defaults();
    s.menuBarWaitingDot.reset();
    s.agentHues.reset();
    const JSON json = toJSON(s);
    EXPECT_FALSE(json.contains("menuBarWaitingDot"));
    EXPECT_FALSE(json.contains("agentHues"));
    EXPECT_EQ(json.size(), 34u);
    const auto decoded = decodeJSON<TelemetrySettings>(*encodeJSON(json));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, s);
    EXPECT_EQ(decoded->menuBarWaitingDot, std::nullopt);

    JSON withNull = json;
    withNull["textSpeed"] = nullptr;
    EXPECT_EQ(decodeJSON<TelemetrySettings>(*encodeJSON(withNull))->textSpeed, std::nullopt);
    JSON missingRequired = json;
    missingRequired.erase("holdAction");
    EXPECT_FALSE(decodeJSON<TelemetrySettings>(*encodeJSON(missingRequired)).has_value());
    JSON wrongType = json;
    wrongType["targetFPS"] = "30";
    EXPECT_FALSE(decodeJSON<TelemetrySettings>(*encodeJSON(wrongType)).has_value());
}
