#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "VazadarIntegration/Core/AwayHookSettings.hpp"
#include "VazadarIntegration/Core/HookDeliveryLog.hpp"
#include "VazadarIntegration/Core/IntegrationOutdated.hpp"
#include "VazadarIntegration/Core/IntegrationVariant.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempFolder.hpp"

#include <ctime>

using namespace vazadar;
using namespace vazadar::testing;

TEST(IntegrationVariant, SiblingCommandsAndPluginIDs) {
    const auto& standard = IntegrationVariant::standard();
    struct Case {
        std::string command;
        bool sibling;
    };
    const Case cases[] = {
        {"\"/home/a/.local/share/Vazadar Enterprise/bin/vazadar-codex-hook\" Stop", true},
        {"/home/a/.local/share/Vazadar/bin/vazadar-codex-hook Stop", false},
        {"/home/a/vazadar-enterprise/bin/vazadar-codex-hook Stop", false},
        {"Vazadar Enterprise/bin", false},
    };
    for (const auto& c : cases) EXPECT_EQ(standard.isSiblingCommand(c.command), c.sibling) << c.command;
    EXPECT_TRUE(IntegrationVariant::enterprise().isSiblingCommand("/x/Vazadar/bin/vazadar-codex-hook Stop"));
    EXPECT_EQ(standard.pluginID(), "vazadar@vazadar");
    EXPECT_EQ(IntegrationVariant::enterprise().pluginID(), "vazadar-enterprise@vazadar-enterprise");
}

TEST(IntegrationOutdated, WordsPerAgent) {
    EXPECT_EQ(IntegrationOutdated::status(AgentKind::codex).reason(),
              "The Vazadar hooks in Codex are incomplete or from another version; reinstall them");
    EXPECT_EQ(IntegrationOutdated::status("other").reason(),
              "The Claude Code plugin was installed by an older Vazadar version; reinstall it");
    EXPECT_TRUE(IntegrationOutdated::isOutdated(IntegrationOutdated::status(AgentKind::zcode)));
    EXPECT_FALSE(IntegrationOutdated::isOutdated(IntegrationStatus::notInstalled()));
}

TEST(AwayHookSettings, HoldEnabledPerAgent) {
    struct Case {
        const char* name;
        nlohmann::json stored;
        std::vector<std::pair<const char*, bool>> answers;
    };
    const Case cases[] = {
        {"away on, defaults",
         {{"vazadar.away.enabled", true}},
         {{"claude-code", true}, {"zcode", true}, {"codex", false}, {"kimi-code", false}}},
        {"not allowed here",
         {{"vazadar.away.enabled", true}, {"vazadarAwayAllowedOnThisMac", false}},
         {{"claude-code", false}, {"zcode", false}}},
        {"allowed is not a Bool", {{"vazadar.away.enabled", true}, {"vazadarAwayAllowedOnThisMac", "no"}}, {{"claude-code", true}}},
        {"away off", nlohmann::json::object(), {{"claude-code", false}}},
        {"agents listed", {{"vazadar.away.enabled", true}, {"vazadar.away.enabledAgents", {"zcode"}}},
         {{"claude-code", false}, {"zcode", true}}},
    };
    for (const auto& c : cases) {
        TempFolder folder("vzaw");
        writeFile(folder / "prefs.json", c.stored.dump());
        PreferencesStore store(folder / "prefs.json");
        for (const auto& [kind, answer] : c.answers) {
            EXPECT_EQ(AwayHookSettings::isHoldEnabled(AgentKind(kind), store), answer) << c.name << " " << kind;
        }
    }
}

TEST(HookDeliveryLog, LastWellFormedEntry) {
    struct Case {
        std::string text;
        std::optional<HookDeliveryLog::Entry> entry;
    };
    const Case cases[] = {
        {"100 curl exit 7\n", HookDeliveryLog::Entry{7, Date::fromUnix(100)}},
        {"100 curl exit 7\nbroken\n", HookDeliveryLog::Entry{7, Date::fromUnix(100)}},
        {"100  curl exit  28\n", HookDeliveryLog::Entry{28, Date::fromUnix(100)}},
        {"0 curl exit 7\n", {}},
        {"1.5 curl exit +22", HookDeliveryLog::Entry{22, Date::fromUnix(1.5)}},
        {"100 curl exit x\n", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        TempFolder folder("vzlg");
        writeFile(HookDeliveryLog::fileURL(folder.path()), c.text);
        EXPECT_EQ(HookDeliveryLog::lastEntry(HookDeliveryLog::fileURL(folder.path())), c.entry) << c.text;
    }
    EXPECT_FALSE(HookDeliveryLog::lastEntry("/nonexistent/hook-errors.log"));
}

TEST(HookDeliveryLog, WordsTheLastError) {
    ScopedEnvironment tz("TZ", "UTC");
    tzset();
    const HookDeliveryLog::Entry entry{7, Date::fromUnix(86400 * 3 + 3600 * 9 + 60 * 5)};
    EXPECT_EQ(entry.lastErrorText(Date::fromUnix(86400 * 3 + 3600 * 20)), "Last hook error: curl exit 7 at 09:05");
    EXPECT_EQ(entry.lastErrorText(Date::fromUnix(86400 * 4 + 60)), "Last hook error: curl exit 7 at 4 Jan, 09:05");
}
