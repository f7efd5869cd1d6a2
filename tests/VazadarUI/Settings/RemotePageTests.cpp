// The Remote Hosts page over the real controller and a stand-in `ssh` in a temporary folder
// (it records every argument list and runs the remote side here): adding, reconnecting,
// installing and removing the Claude Code plugin with its confirmation, removing a host, an
// alias that could read as an option, and remote output shown as plain text.
#include <gtest/gtest.h>

#include <QAction>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <sstream>

#include "Vazadar/VazadarApp/Controller/ControllerRemotePageHost.hpp"
#include "Vazadar/VazadarUI/Kit/BusyIndicator.hpp"
#include "Vazadar/VazadarUI/Kit/ConsoleField.hpp"
#include "Vazadar/VazadarUI/Kit/KitText.hpp"
#include "Vazadar/VazadarUI/Kit/SectionHeading.hpp"
#include "Vazadar/VazadarUI/Kit/Section_.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsButton.hpp"
#include "Vazadar/VazadarUI/Kit/SettingsDisclosure.hpp"
#include "Vazadar/VazadarUI/Kit/SymbolMenuButton.hpp"
#include "Vazadar/VazadarUI/Kit/Theme.hpp"
#include "Vazadar/VazadarUI/Settings/Remote/HostRow.hpp"
#include "Vazadar/VazadarUI/Settings/Remote/RemoteTab.hpp"
#include "tests/VazadarApp/Controller/ControllerRig.hpp"
#include "tests/VazadarUI/QtTestApplication.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using testing::ControllerRig;
using testing::ControllerRigOptions;
using Action = RemotePageHost::Action;

// Logs each argument list, then refuses any call without "--" before the host. Scripts ("sh
// -s"): "held" waits for the release file, "broken" fails with markup on its error output,
// every other one reports the plugin 2.0.1. Streams stay up.
void writeStandInSSH(const fs::path& folder) {
    const auto log = (folder / "ssh.log").string();
    const auto release = (folder / "release").string();
    testing::writeFile(folder / "ssh",
                       "#!/bin/sh\n"
                       "echo \"$*\" >> '" + log + "'\n"
                       "while [ \"$1\" = -o ]; do shift 2; done\n"
                       "[ \"$1\" = -T ] && shift\n"
                       "[ \"$1\" = -- ] || exit 255\n"
                       "shift\n"
                       "host=\"$1\"; command=\"$2\"\n"
                       "if [ \"$command\" = 'sh -s' ]; then\n"
                       "  echo \"script $host\" >> '" + log + ".scripts'\n"
                       "  cat > /dev/null\n"
                       "  case \"$host\" in\n"
                       "    held) while [ ! -e '" + release + "' ]; do sleep 0.02; done ;;\n"
                       "    broken) echo '<b>x</b>' >&2; exit 1 ;;\n"
                       "  esac\n"
                       "  echo 'VAZADAR-PLUGIN-LIST [{\"id\":\"vazadar@vazadar\",\"version\":\"2.0.1\",\"enabled\":true}]'\n"
                       "  exit 0\n"
                       "fi\n"
                       "echo '{}'\n"
                       "exec sleep 600\n",
                       fs::perms(0755));
}

template <class F>
bool settle(ControllerRig& rig, F done) {
    return rig.runUntil([&] {
        QCoreApplication::processEvents();
        return done();
    });
}

struct RemotePage {
    explicit RemotePage(std::vector<std::string> stored = {})
        : rig([this] {
              ControllerRigOptions options{.autoTakeOver = false};
              options.configure = [this](AppController::TestConfiguration& test) { test.remoteSSH = folder.path() / "ssh"; };
              return options;
          }()) {
        writeStandInSSH(folder.path());
        if (!stored.empty()) rig.defaults->set(VazadarSettingsKey::remoteHosts, JSON(stored));
        rig.make();
        rig.controller->start();
        Theme::set(&window, Theme::dark());
        window.setAttribute(Qt::WA_DontShowOnScreen);
        window.resize(760, 900);
        page = new RemoteTab(std::make_shared<ControllerRemotePageHost>(rig.controller), &window);
        page->resize(760, 900);
        window.show();
    }
    std::string log() const { return fs::exists(folder.path() / "ssh.log") ? testing::readFile(folder.path() / "ssh.log") : ""; }
    size_t scripts() const {
        const auto file = folder.path() / "ssh.log.scripts";
        if (!fs::exists(file)) return 0;
        const auto text = testing::readFile(file);
        return size_t(std::count(text.begin(), text.end(), '\n'));
    }
    std::vector<std::string> listed() const { return AppPrefs(rig.defaults).remoteHosts(); }
    QString trailing() const { return page->hostsSection()->heading()->trailing()->text(); }
    bool connected(const std::string& alias) {
        return settle(rig, [&] {
            auto* row = page->row(alias);
            return row && row->stateWord()->text() == "Connected";
        });
    }

    testing::TempFolder folder;
    ControllerRig rig;
    QApplication& app = testing::qtTestApplication();
    QWidget window;
    RemoteTab* page = nullptr;
};

TEST(RemotePage, AddingAHostAndTheAddField) {
    RemotePage p;
    auto& page = *p.page;
    EXPECT_EQ(p.trailing(), "0");
    EXPECT_TRUE(page.rows().empty());
    EXPECT_FALSE(page.addButton()->isEnabled());
    EXPECT_EQ(page.field()->placeholderText(), "ssh alias, e.g. devbox");
    EXPECT_FALSE(page.codexDisclosure()->isOpen());
    EXPECT_FALSE(page.zcodeDisclosure()->isOpen());

    QTest::keyClicks(page.field(), " \t ");
    EXPECT_FALSE(page.addButton()->isEnabled()) << "blanks only";
    QTest::keyClick(page.field(), Qt::Key_Return);
    EXPECT_EQ(page.field()->text(), "") << "emptied even when nothing was added";
    EXPECT_TRUE(p.listed().empty());

    QTest::keyClicks(page.field(), "  box ");
    EXPECT_TRUE(page.addButton()->isEnabled());
    QTest::keyClick(page.field(), Qt::Key_Return);
    EXPECT_EQ(page.field()->text(), "");
    EXPECT_EQ(p.listed(), std::vector<std::string>{"box"});
    ASSERT_EQ(page.rows().size(), 1u);
    EXPECT_EQ(p.trailing(), "1");
    auto* row = page.row("box");
    EXPECT_EQ(row->secondLine()->text(), "ssh box");
    ASSERT_TRUE(p.connected("box"));
    EXPECT_EQ(row->detailText(), "0 sessions");
    EXPECT_EQ(row->actionsButton()->accessibleName(), "Actions for box");

    // Again, and in another letter case.
    QTest::keyClicks(page.field(), "box");
    QTest::mouseClick(page.addButton(), Qt::LeftButton);
    QTest::keyClicks(page.field(), "Box");
    QTest::mouseClick(page.addButton(), Qt::LeftButton);
    EXPECT_EQ(p.listed(), (std::vector<std::string>{"box", "Box"}));
    EXPECT_EQ(page.rows().size(), 2u);
    EXPECT_EQ(page.row("box"), row) << "the listed host keeps its row";
    EXPECT_FALSE(page.addError()->isVisibleTo(&p.window));

    // An alias that could read as an option: refused, said why, never handed to ssh.
    QTest::keyClicks(page.field(), "-oProxyCommand=touch x");
    QTest::keyClick(page.field(), Qt::Key_Return);
    EXPECT_EQ(p.listed(), (std::vector<std::string>{"box", "Box"}));
    EXPECT_TRUE(page.addError()->isVisibleTo(&p.window));
    EXPECT_NE(page.addError()->text().indexOf("is not a valid ssh host alias"), -1);
    ASSERT_TRUE(p.connected("Box"));
    EXPECT_EQ(p.log().find("ProxyCommand"), std::string::npos);

    // Reconnect starts a fresh stream; Remove Host asks nothing.
    const auto streams = [&] {
        std::istringstream lines(p.log());
        int n = 0;
        for (std::string line; std::getline(lines, line);) n += line.find("-- box ") != std::string::npos;
        return n;
    };
    const int before = streams();
    row->action(Action::reconnect)->trigger();
    ASSERT_TRUE(settle(p.rig, [&] { return streams() == before + 1; }));
    ASSERT_TRUE(p.connected("box"));
    row->action(Action::remove)->trigger();
    ASSERT_TRUE(settle(p.rig, [&] { return page.rows().size() == 1; }));
    EXPECT_EQ(p.listed(), std::vector<std::string>{"Box"});
    EXPECT_EQ(p.trailing(), "1");
}

TEST(RemotePage, InstallingAndRemovingTheClaudeCodePlugin) {
    RemotePage p({"held", "box"});
    auto& page = *p.page;
    ASSERT_TRUE(p.connected("held"));
    auto* row = page.row("held");
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->busyIndicator()->isVisibleTo(&p.window));

    row->action(Action::installClaude)->trigger();
    ASSERT_TRUE(settle(p.rig, [&] { return row->busyIndicator()->isVisibleTo(&p.window); }));
    EXPECT_FALSE(row->action(Action::uninstallClaude)->isEnabled());
    EXPECT_TRUE(row->action(Action::installCodex)->isEnabled());
    // A second install while busy does nothing.
    row->action(Action::installCodex)->trigger();
    testing::writeFile(p.folder.path() / "release", "");
    ASSERT_TRUE(settle(p.rig, [&] { return !row->busyIndicator()->isVisibleTo(&p.window); }));
    EXPECT_EQ(row->secondLine()->text(), "Plugin 2.0.1 installed");
    EXPECT_EQ(p.scripts(), 1u);
    EXPECT_TRUE(row->action(Action::uninstallClaude)->isEnabled());

    // Removal asks first; cancelling runs nothing.
    row->action(Action::uninstallClaude)->trigger();
    ASSERT_TRUE(row->confirmClaudeRemoval());
    auto* box = row->confirmation();
    EXPECT_EQ(box->text(), "Remove Claude Code Plugin from held?");
    EXPECT_EQ(box->informativeText(), "This uninstalls Vazadar's Claude Code plugin on the remote host.");
    EXPECT_EQ(box->buttonRole(row->confirmButton()), QMessageBox::DestructiveRole);
    box->button(QMessageBox::Cancel)->click();
    EXPECT_FALSE(row->confirmClaudeRemoval());
    ASSERT_TRUE(settle(p.rig, [&] { return true; }));
    EXPECT_EQ(p.scripts(), 1u);

    row->action(Action::uninstallClaude)->trigger();
    row->confirmButton()->click();
    EXPECT_FALSE(row->confirmClaudeRemoval());
    ASSERT_TRUE(settle(p.rig, [&] { return row->secondLine()->text() == "Claude Code plugin removed"; }));
    EXPECT_EQ(p.scripts(), 2u);

    // Codex: the success message takes the place of the ssh line.
    page.row("box")->action(Action::installCodex)->trigger();
    ASSERT_TRUE(settle(p.rig, [&] {
        return page.row("box")->secondLine()->text() ==
               "Codex hooks installed; review/trust them with /hooks on the host, then start a new session";
    }));

    // Every ssh run ended its options before the host.
    std::istringstream lines(p.log());
    for (std::string line; std::getline(lines, line);) EXPECT_NE(line.find("-- "), std::string::npos) << line;
}

TEST(RemotePage, AnAliasFromTheFileThatCouldReadAsAnOptionStartsNothing) {
    RemotePage p({"-oProxyCommand=touch pwned", "box"});
    auto& page = *p.page;
    ASSERT_TRUE(p.connected("box"));
    auto* refused = page.row("-oProxyCommand=touch pwned");
    ASSERT_NE(refused, nullptr) << "listed as stored";
    EXPECT_EQ(refused->stateWord()->text(), "Stopped");
    EXPECT_EQ(refused->detailText(), "");
    EXPECT_EQ(refused->secondLine()->text(), "\"-oProxyCommand=touch pwned\" is not a valid ssh host alias");
    refused->action(Action::installClaude)->trigger();
    refused->action(Action::reconnect)->trigger();
    ASSERT_TRUE(settle(p.rig, [&] { return p.rig.controller->remoteBusy().empty(); }));
    EXPECT_EQ(p.log().find("ProxyCommand"), std::string::npos);
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
    EXPECT_EQ(refused->secondLine()->text().indexOf("is not a valid ssh host alias") >= 0, true);
}

TEST(RemotePage, RemoteOutputIsShownAsPlainText) {
    RemotePage p({"broken"});
    auto& page = *p.page;
    ASSERT_TRUE(p.connected("broken"));
    auto* row = page.row("broken");
    row->action(Action::installCodex)->trigger();
    ASSERT_TRUE(settle(p.rig, [&] { return row->secondLine()->text().contains("<b>x</b>"); }));
    EXPECT_EQ(row->secondLine()->textFormat(), Qt::PlainText);
    EXPECT_EQ(row->aliasText()->textFormat(), Qt::PlainText);
}

}  // namespace
}  // namespace vazadar
