// The page's file work: desktop entries, fake executables, an Electron package version and the
// hook delivery log's tail.
#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Agents/AgentsRefresher.hpp"
#include "VazadarPlatform/Tasks/RunLoopMainQueue.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

namespace fs = std::filesystem;

// Finds nothing itself; reports a fixed tool.
class FixedIntegration final : public AgentIntegrating {
public:
    FixedIntegration(AgentKind kind, std::optional<fs::path> tool) : kind_(std::move(kind)), tool_(std::move(tool)) {}
    AgentKind kind() const override { return kind_; }
    std::optional<fs::path> locate() const override { return tool_; }
    IntegrationStatus status() override { return IntegrationStatus::notInstalled(); }
    std::expected<IntegrationStatus, IntegrationFailure> install(const HookEndpoint&, const std::string&) override {
        return IntegrationStatus::notInstalled();
    }
    std::expected<void, IntegrationFailure> uninstall() override { return {}; }

private:
    AgentKind kind_;
    std::optional<fs::path> tool_;
};

}  // namespace

TEST(AgentsRefresher, FindsAppsThroughDesktopEntriesAndReadsAnElectronVersionBesideThem) {
    TempFolder folder;
    const auto personal = folder.path() / "home/applications", system = folder.path() / "usr/applications";
    const auto bin = folder.path() / "bin";
    // Codex: a system entry naming a program on the search path, an Electron app behind a link.
    writeFile(folder.path() / "opt/Codex/codex", "#!/bin/sh\n", fs::perms(0755));
    writeFile(folder.path() / "opt/Codex/resources/app/package.json", R"({"name":"codex","version":"26.1.3"})");
    fs::create_directories(bin);
    fs::create_symlink(folder.path() / "opt/Codex/codex", bin / "codex-desktop");
    writeFile(system / "codex-desktop.desktop", "[Desktop Entry]\nName=Codex\nExec=codex-desktop %U\n");
    // ZCode: a quoted absolute path; the personal entry wins over the system one.
    writeFile(folder.path() / "Z Code/zcode", "#!/bin/sh\n", fs::perms(0755));
    writeFile(personal / "zcode.desktop", "[Desktop Entry]\nExec=\"" + (folder.path() / "Z Code/zcode").string() + "\"\n");
    writeFile(system / "zcode.desktop", "[Desktop Entry]\nExec=/nowhere/zcode\n");
    // Antigravity: an entry whose program does not exist.
    writeFile(system / "antigravity.desktop", "[Desktop Entry]\nExec=antigravity\n");

    AgentAppLocator locator({personal, system}, {bin});
    auto codex = locator.find("com.openai.codex");
    ASSERT_TRUE(codex);
    EXPECT_EQ(codex->desktopID, "codex-desktop.desktop");
    EXPECT_EQ(codex->location, bin / "codex-desktop");
    EXPECT_EQ(AgentAppLocator::version(codex->location), "26.1.3");
    EXPECT_EQ(locator.find("dev.zcode.app")->location, folder.path() / "Z Code/zcode");
    EXPECT_FALSE(AgentAppLocator::version(folder.path() / "Z Code/zcode"));
    EXPECT_FALSE(locator.find("com.google.antigravity"));
    EXPECT_FALSE(locator.find("com.example.unknown"));

    // The pass: a located command line wins over the app and has no version.
    auto main = std::make_shared<RunLoopMainQueue>();
    auto refresher = AgentsRefresher::create(main, {locator, 0}, {});
    std::optional<std::vector<AgentsRefresher::Located>> results;
    refresher->locate({{AgentKind::codex, nullptr},
                       {AgentKind::zcode, std::make_shared<FixedIntegration>(AgentKind::zcode, bin / "zcode-cli")},
                       {AgentKind::antigravity, nullptr}},
                      [&](std::vector<AgentsRefresher::Located> found) { results = std::move(found); });
    ASSERT_TRUE(main->runUntil([&] { return results.has_value(); }, defaultWaitLimit));
    ASSERT_EQ(results->size(), 3u);
    EXPECT_EQ((*results)[0].location, bin / "codex-desktop");
    EXPECT_EQ((*results)[0].version, "26.1.3");
    EXPECT_EQ((*results)[1].location, bin / "zcode-cli");
    EXPECT_FALSE((*results)[1].version);
    EXPECT_FALSE((*results)[2].location);
}

TEST(AgentsRefresher, ReadsOnlyTheTailOfALongHookErrorLogAndCachesItByRevision) {
    TempFolder folder;
    const auto log = folder.path() / "hook-errors.log";
    std::string text;
    // Far more than the tail, with a line cut across the tail's start.
    while (text.size() < 200 * 1024) text += "1700000000 curl exit 7\n";
    text += "1700000100 curl exit 28\n";
    writeFile(log, text);
    auto entry = AgentsRefresher::lastHookError(log);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->curlExit, 28);
    EXPECT_EQ(entry->at, Date::fromUnix(1700000100));

    // A tail holding one cut line and no whole one gives nothing rather than a wrong date.
    writeFile(log, std::string(AgentsRefresher::hookLogTail, '1') + " curl exit 7\n");
    EXPECT_FALSE(AgentsRefresher::lastHookError(log));
    EXPECT_FALSE(AgentsRefresher::lastHookError(folder.path() / "missing.log"));

    auto main = std::make_shared<RunLoopMainQueue>();
    AgentsRefresher::FactSources sources;
    sources.hookErrorLog = log;
    sources.runningApps = [](const std::string& id) { return id == "com.openai.codex" ? 2 : 0; };
    auto refresher = AgentsRefresher::create(main, {AgentAppLocator({}, {}), 0}, sources);
    auto gather = [&] {
        std::optional<AgentsPageFacts> facts;
        refresher->requestFacts([&](const AgentsPageFacts& f) { facts = f; });
        EXPECT_TRUE(main->runUntil([&] { return facts.has_value(); }, defaultWaitLimit));
        return facts.value_or(AgentsPageFacts{});
    };
    writeFile(log, "1700000000 curl exit 6\n");
    auto facts = gather();
    EXPECT_EQ(facts.lastHookError, (HookDeliveryLog::Entry{6, Date::fromUnix(1700000000)}));
    EXPECT_EQ(facts.runningApps.at(AgentKind::codex), 2);
    EXPECT_EQ(facts.runningApps.at(AgentKind::zcode), 0);
    writeFile(log, "1700000000 curl exit 6\n1700000200 curl exit 52\n");
    EXPECT_EQ(gather().lastHookError->curlExit, 52);
}
