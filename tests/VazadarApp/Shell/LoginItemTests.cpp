#include <gtest/gtest.h>

#include <sstream>

#include "Vazadar/VazadarApp/Shell/CommandLineModes.hpp"
#include "Vazadar/VazadarApp/Shell/DesktopEntry.hpp"
#include "Vazadar/VazadarApp/Shell/LoginItem.hpp"
#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;
using namespace vazadar::testing;
namespace fs = std::filesystem;
using Status = LoginItem::Status;

namespace {

constexpr const char* statusTail = " (0 notRegistered, 1 enabled, 2 requiresApproval, 3 notFound)\n";

struct Outcome {
    int exit;
    std::string out;
    std::string err;
};

Outcome runSwitch(const LoginItem& item, PreferencesStore& defaults, std::vector<std::string> tail) {
    std::vector<std::string> arguments{"vazadar"};
    arguments.insert(arguments.end(), tail.begin(), tail.end());
    std::ostringstream out, err;
    int exit = CommandLineModes::launchAtLogin(arguments, item, defaults, out, err);
    return {exit, out.str(), err.str()};
}

}  // namespace

TEST(LoginItem, StatusReadsTheAutostartEntry) {
    TempFolder temp("login");
    const fs::path exe = "/opt/Vazadar $HOME/bin/vazadar";
    LoginItem item(temp / "autostart", exe);
    const auto quoted = DesktopEntry::quoteExecArgument(exe.string());
    const std::vector<std::pair<std::string, Status>> cases = {
        {"", Status::notRegistered},
        {"[Desktop Entry]\nExec=" + quoted + "\n", Status::enabled},
        {"[Desktop Entry]\nExec=" + quoted + "\nHidden=true\n", Status::notRegistered},
        {"[Desktop Entry]\nExec=" + quoted + "\nX-GNOME-Autostart-enabled=false\n", Status::requiresApproval},
        {"[Desktop Entry]\nExec=/usr/bin/other\n", Status::notFound},
        {"[Other]\nExec=" + quoted + "\n", Status::notFound},
    };
    for (const auto& [text, expected] : cases) {
        fs::remove(item.file());
        if (!text.empty()) writeFile(item.file(), text);
        EXPECT_EQ(item.status(), expected) << text;
    }
    EXPECT_EQ(LoginItem(temp / "autostart", {}).status(), Status::notFound);
}

TEST(LoginItem, SwitchingOnAndOffStoresTheSettingAndPrintsTheStatus) {
    TempFolder temp("login");
    LoginItem item(temp / "autostart", "/opt/vazadar/bin/vazadar");
    PreferencesStore defaults;
    struct SwitchCase {
        std::vector<std::string> tail;
        int exit;
        std::string out;
        std::string err;
        std::optional<bool> stored;
    };
    const std::vector<SwitchCase> cases = {
        {{"--launch-at-login"}, 0, std::string("vazadar: launch-at-login status=0") + statusTail, "", std::nullopt},
        {{"--launch-at-login", "on"}, 0, std::string("vazadar: launch-at-login status=1") + statusTail, "", true},
        {{"--launch-at-login", "status"}, 0, std::string("vazadar: launch-at-login status=1") + statusTail, "", true},
        {{"--launch-at-login", "ON"}, 2, "", "usage: Vazadar --launch-at-login on|off|status\n", true},
        {{"--launch-at-login", "off"}, 0, std::string("vazadar: launch-at-login status=0") + statusTail, "", false},
        {{"--launch-at-login", "off"}, 0, std::string("vazadar: launch-at-login status=0") + statusTail, "", false},
    };
    for (const auto& c : cases) {
        auto outcome = runSwitch(item, defaults, c.tail);
        const auto label = c.tail.size() > 1 ? c.tail[1] : "(none)";
        EXPECT_EQ(outcome.exit, c.exit) << label;
        EXPECT_EQ(outcome.out, c.out) << label;
        EXPECT_EQ(outcome.err, c.err) << label;
        EXPECT_EQ(defaults.boolean(VazadarSettingsKey::launchAtLogin), c.stored) << label;
    }
}

TEST(LoginItem, AFailedSwitchLeavesTheSettingAlone) {
    TempFolder temp("login");
    PreferencesStore defaults;
    defaults.set(VazadarSettingsKey::launchAtLogin, false);
    writeFile(temp / "autostart", "a file where the folder should be");
    LoginItem blocked(temp / "autostart", "/opt/vazadar/bin/vazadar");
    auto on = runSwitch(blocked, defaults, {"--launch-at-login", "on"});
    EXPECT_EQ(on.exit, 1);
    EXPECT_TRUE(on.err.starts_with("vazadar: launch-at-login on failed: ")) << on.err;
    EXPECT_TRUE(on.out.empty());
    EXPECT_EQ(defaults.boolean(VazadarSettingsKey::launchAtLogin), false);

    fs::remove(temp / "autostart");
    LoginItem item(temp / "autostart", "/opt/vazadar/bin/vazadar");
    fs::create_directories(item.file() / "inside");
    defaults.set(VazadarSettingsKey::launchAtLogin, true);
    auto off = runSwitch(item, defaults, {"--launch-at-login", "off"});
    EXPECT_EQ(off.exit, 1);
    EXPECT_TRUE(off.err.starts_with("vazadar: launch-at-login off failed: ")) << off.err;
    EXPECT_EQ(defaults.boolean(VazadarSettingsKey::launchAtLogin), true);
}

TEST(DesktopEntry, ExecArgumentsSurviveQuotingAndParsing) {
    for (const std::string path : {"/usr/bin/vazadar", "/opt/my apps/vazadar", "/x/\"q\"/$v/`b`/\\s/100%"}) {
        const auto exec = DesktopEntry::quoteExecArgument(path) + " %u";
        DesktopEntry entry;
        entry.values = {{"Exec", exec}, {"Name", "Vazadar"}};
        const auto parsed = DesktopEntry::parse("# comment\n" + entry.text() + "[Desktop Action x]\nExec=/other\n");
        EXPECT_EQ(parsed.value("Exec"), exec);
        EXPECT_EQ(DesktopEntry::execProgram(*parsed.value("Exec")), path);
    }
    EXPECT_EQ(DesktopEntry::quoteExecArgument("/a\\b"), R"("/a\\\\b")") << "Exec quoting, then the value's own escape";
    EXPECT_EQ(DesktopEntry::execProgram(R"("/opt/my\sapps/\"v\"" %u)"), "/opt/my apps/\"v\"");
    EXPECT_EQ(DesktopEntry::execProgram("/usr/bin/vazadar --flag"), "/usr/bin/vazadar");
    EXPECT_EQ(DesktopEntry::execProgram("  "), std::nullopt);
}
