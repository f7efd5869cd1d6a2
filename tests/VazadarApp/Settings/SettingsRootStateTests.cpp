#include "Vazadar/VazadarApp/Settings/SettingsRootState.hpp"

#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Settings/FixedSettingsHost.hpp"

namespace vazadar {
namespace {

using Flags = FixedSettingsHost::Flags;
using Device = SettingsDeviceFocus;

struct Rig {
    explicit Rig(Flags flags = {}) : host(std::make_shared<FixedSettingsHost>(flags)) {}
    std::shared_ptr<SettingsSelection> selection = std::make_shared<SettingsSelection>(true);
    std::shared_ptr<FixedSettingsHost> host;
};

TEST(SettingsRootState, LeavingTheKeypadTabForgetsTheDevice) {
    Rig rig;
    rig.selection->select(SettingsTab::keypad, std::nullopt, Device::phone, true);
    SettingsRootState state(rig.selection, rig.host);
    int redraws = 0;
    state.addObserver([&] { ++redraws; });

    rig.selection->select(std::nullopt, std::nullopt, Device::keypad, true);
    EXPECT_EQ(rig.selection->deviceFocus(), Device::keypad) << "staying on Keypad keeps it";
    rig.selection->setTab(SettingsTab::keypad);
    EXPECT_EQ(rig.selection->deviceFocus(), Device::keypad) << "the same tab again is no change";
    rig.selection->setTab(SettingsTab::appearance);
    EXPECT_FALSE(rig.selection->deviceFocus().has_value());
    rig.selection->setTab(SettingsTab::keypad);
    EXPECT_FALSE(rig.selection->deviceFocus().has_value()) << "returning later does not scroll again";
    EXPECT_GT(redraws, 0);
}

TEST(SettingsRootState, PolicyFlagsMoveHiddenPagesToGeneralOnlyWhenTheyChange) {
    struct Case {
        std::string name;
        Flags before;
        SettingsTab tab;
        Flags after;
        SettingsTab expected;
    };
    const std::vector<Case> cases = {
        {"remote hosts turned off on Remote Hosts", {true}, SettingsTab::remote, {false}, SettingsTab::general},
        {"remote hosts turned off elsewhere", {true}, SettingsTab::about, {false}, SettingsTab::about},
        {"remote hosts turned on again stays", {false}, SettingsTab::general, {true}, SettingsTab::general},
        {"developer mode off while demos stay allowed", {true, true, true}, SettingsTab::developer, {true, false, true},
         SettingsTab::developer},
        {"developer mode and demos both off", {true, true, true}, SettingsTab::developer, {true, false, false},
         SettingsTab::general},
        {"developer mode on while on a hidden Developer tab", {true, false, false}, SettingsTab::developer,
         {true, true, false}, SettingsTab::developer},
        {"an unrelated change on a hidden Developer tab", {true, false, false}, SettingsTab::developer,
         {false, false, false}, SettingsTab::developer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.before);
        rig.selection->setTab(c.tab);
        SettingsRootState state(rig.selection, rig.host);
        rig.host->set(c.after);
        EXPECT_EQ(rig.selection->tab(), c.expected);
        EXPECT_EQ(state.flags(), (SettingsRootState::Flags{c.after.remoteHostsAllowed, c.after.ownerDeveloperMode,
                                                           c.after.demoAllowed}));
    }
}

TEST(SettingsRootState, FirstValuesAreNotReactedTo) {
    Rig rig(Flags{false, false, false});
    rig.selection->setTab(SettingsTab::remote);
    SettingsRootState state(rig.selection, rig.host);
    EXPECT_EQ(rig.selection->tab(), SettingsTab::remote) << "a hidden tab selected before stays selected";
    EXPECT_EQ(state.page(), SettingsPage::general) << "and shows the General page under its own header";
    rig.selection->setTab(SettingsTab::developer);
    EXPECT_EQ(state.page(), SettingsPage::general);
    rig.selection->setTab(SettingsTab::sync);
    EXPECT_EQ(state.page(), SettingsPage::accountAndSync);
    EXPECT_EQ(state.sidebarTabs().size(), 7u);
}

}  // namespace
}  // namespace vazadar
