#include "Vazadar/VazadarApp/Settings/SettingsSelection.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vazadar/VazadarApp/Settings/SettingsTab.hpp"

namespace vazadar {
namespace {

using Field = SettingsSelection::Field;
using Device = SettingsDeviceFocus;

std::string fieldName(Field field) {
    switch (field) {
        case Field::tab: return "tab";
        case Field::deviceFocus: return "device";
        case Field::deviceFocusRequestID: return "request";
        case Field::agent: return "agent";
    }
    return "?";
}

struct Request {
    std::optional<SettingsTab> tab{};
    std::optional<AgentKind> agent{};
    std::optional<Device> device{};
    bool accountAvailable = true;
};

struct Case {
    std::string name;
    bool syncAvailable = true;
    std::vector<Request> before;  // applied first, unobserved
    Request request;
    SettingsTab tab;
    std::optional<Device> device;
    uint64_t requestID;
    std::string agent;
    std::vector<std::string> published;
};

TEST(SettingsSelection, RequestsMoveTabDeviceCounterAndAgentInOrder) {
    const std::vector<Case> cases = {
        {"a fresh selection's first request for nothing", true, {}, {}, SettingsTab::general, std::nullopt, 0,
         "claude-code", {}},
        {"keypad with the phone, no account service: the Account page, no device", true, {},
         {SettingsTab::keypad, std::nullopt, Device::phone, false}, SettingsTab::account, std::nullopt, 0, "claude-code",
         {"tab", "device"}},
        {"keypad with the phone and the account service", true, {}, {SettingsTab::keypad, std::nullopt, Device::phone, true},
         SettingsTab::keypad, Device::phone, 1, "claude-code", {"tab", "device", "request"}},
        {"keypad with the keypad card, no account service", true, {},
         {SettingsTab::keypad, std::nullopt, Device::keypad, false}, SettingsTab::keypad, Device::keypad, 1,
         "claude-code", {"tab", "device", "request"}},
        {"sync opens Account where sync is offered", true, {}, {SettingsTab::sync}, SettingsTab::account, std::nullopt, 0,
         "claude-code", {"tab", "device"}},
        {"sync opens General where it is not", false, {}, {SettingsTab::sync}, SettingsTab::general, std::nullopt, 0,
         "claude-code", {"tab", "device"}},
        {"a second keypad request raises the counter again", true, {{SettingsTab::keypad, std::nullopt, Device::keypad}},
         {SettingsTab::keypad, std::nullopt, Device::keypad}, SettingsTab::keypad, Device::keypad, 2, "claude-code",
         {"tab", "device", "request"}},
        {"a device without a tab keeps the tab and raises the counter", true, {{SettingsTab::appearance}},
         {std::nullopt, std::nullopt, Device::phone}, SettingsTab::appearance, Device::phone, 1, "claude-code",
         {"device", "request"}},
        {"a tab without a device clears the device", true, {{SettingsTab::keypad, std::nullopt, Device::phone}},
         {SettingsTab::general}, SettingsTab::general, std::nullopt, 1, "claude-code", {"tab", "device"}},
        {"an agent alone keeps tab and device", true, {{SettingsTab::keypad, std::nullopt, Device::keypad}},
         {std::nullopt, AgentKind("codex"), std::nullopt}, SettingsTab::keypad, Device::keypad, 1, "codex", {"agent"}},
        {"tab, device and agent publish in that order", true, {},
         {SettingsTab::keypad, AgentKind("com.example.tool"), Device::keypad}, SettingsTab::keypad, Device::keypad, 1,
         "com.example.tool", {"tab", "device", "request", "agent"}},
        {"a hidden tab can still be selected", true, {}, {SettingsTab::developer}, SettingsTab::developer, std::nullopt, 0,
         "claude-code", {"tab", "device"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsSelection selection(c.syncAvailable);
        for (const auto& r : c.before) selection.select(r.tab, r.agent, r.device, r.accountAvailable);
        std::vector<std::string> published;
        selection.addObserver([&](Field field) { published.push_back(fieldName(field)); });
        selection.select(c.request.tab, c.request.agent, c.request.device, c.request.accountAvailable);
        EXPECT_EQ(selection.tab(), c.tab);
        EXPECT_EQ(selection.deviceFocus(), c.device);
        EXPECT_EQ(selection.deviceFocusRequestID(), c.requestID);
        EXPECT_EQ(selection.agent().rawValue, c.agent);
        EXPECT_EQ(published, c.published);
    }
}

TEST(SettingsSelection, DeviceFocusHasItsRawValues) {
    EXPECT_EQ(toString(Device::keypad), "keypad");
    EXPECT_EQ(toString(Device::phone), "phone");
    EXPECT_EQ(fromString<Device>("phone"), Device::phone);
    EXPECT_FALSE(fromString<Device>("Phone").has_value());
}

TEST(SettingsTab, TitlesSubtitlesAndTheSidebarListByFlags) {
    std::vector<std::string> titles;
    for (auto tab : allCases<SettingsTab>) titles.emplace_back(SettingsTabs::title(tab));
    EXPECT_EQ(titles, (std::vector<std::string>{"General", "Check setup", "Keypad", "Appearance", "Agents",
                                                "Remote Hosts", "Account", "Sync", "Developer", "About"}));
    EXPECT_EQ(fromString<SettingsTab>("Remote Hosts"), SettingsTab::remote);
    EXPECT_FALSE(fromString<SettingsTab>("remote").has_value()) << "the raw value is the title";
    EXPECT_EQ(SettingsTabs::named("checkSetup"), SettingsTab::checkSetup);
    EXPECT_FALSE(SettingsTabs::named("Check setup").has_value());
    for (auto tab : allCases<SettingsTab>) {
        EXPECT_EQ(SettingsTabs::subtitle(tab).has_value(), tab != SettingsTab::about) << SettingsTabs::title(tab);
        EXPECT_FALSE(SettingsTabs::symbol(tab).empty());
    }

    using T = SettingsTab;
    struct Flags {
        bool remote, developer, demo;
        std::vector<T> tabs;
    };
    const std::vector<Flags> cases = {
        {true, true, true, {T::general, T::checkSetup, T::keypad, T::appearance, T::agents, T::remote, T::account,
                            T::developer, T::about}},
        {true, false, false, {T::general, T::checkSetup, T::keypad, T::appearance, T::agents, T::remote, T::account,
                              T::about}},
        {false, false, true, {T::general, T::checkSetup, T::keypad, T::appearance, T::agents, T::account, T::developer,
                              T::about}},
        {false, true, false, {T::general, T::checkSetup, T::keypad, T::appearance, T::agents, T::account, T::developer,
                              T::about}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsTabs::sidebarTabs(c.remote, c.developer, c.demo), c.tabs)
            << c.remote << c.developer << c.demo;
}

}  // namespace
}  // namespace vazadar
