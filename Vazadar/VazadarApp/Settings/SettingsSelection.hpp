#pragma once
// The settings window's shared selection: the tab, the agent the Agents page shows and the
// device card the Keypad page is asked to show. One instance lives as long as the process;
// every opening of the window applies its request to it. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "Vazadar/VazadarApp/Settings/SettingsDeviceFocus.hpp"
#include "Vazadar/VazadarApp/Settings/SettingsTab.hpp"
#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Base/RawValueNames.hpp"
#include "VazadarPlatform/Tasks/ObserverList.hpp"

namespace vazadar {

template <>
struct RawValueNames<SettingsDeviceFocus> {
    static constexpr std::string_view typeName = "SettingsSelection.DeviceFocus";
    static constexpr RawValueTable<SettingsDeviceFocus, 2> table{
        {{SettingsDeviceFocus::keypad, "keypad"}, {SettingsDeviceFocus::phone, "phone"}}};
};

class SettingsSelection {
public:
    using DeviceFocus = SettingsDeviceFocus;
    // Which field an assignment set; every assignment is published, in the order made.
    enum class Field { tab, deviceFocus, deviceFocusRequestID, agent };

    explicit SettingsSelection(bool syncAvailable) : syncAvailable_(syncAvailable) {}
    SettingsSelection(const SettingsSelection&) = delete;
    SettingsSelection& operator=(const SettingsSelection&) = delete;

    // Applies an opening request: a tab (none keeps it), an agent (none keeps it), a device
    // card (none: no device asked for) and whether the account service is offered here.
    void select(std::optional<SettingsTab> tab, std::optional<AgentKind> agent, std::optional<DeviceFocus> device,
                bool accountAvailable);

    // The sidebar's writes and the root's reactions.
    void setTab(SettingsTab tab);
    void clearDeviceFocus();

    bool syncAvailable() const { return syncAvailable_; }
    SettingsTab tab() const { return tab_; }
    const AgentKind& agent() const { return agent_; }
    std::optional<DeviceFocus> deviceFocus() const { return deviceFocus_; }
    uint64_t deviceFocusRequestID() const { return deviceFocusRequestID_; }

    ObserverID addObserver(std::function<void(Field)> observer) { return observers_.add(std::move(observer)); }
    void removeObserver(ObserverID id) { observers_.remove(id); }

private:
    void assignDevice(DeviceFocus device);

    const bool syncAvailable_;
    SettingsTab tab_ = SettingsTab::general;
    AgentKind agent_ = AgentKind::claudeCode;
    std::optional<DeviceFocus> deviceFocus_;
    uint64_t deviceFocusRequestID_ = 0;
    ObserverList<Field> observers_;
};

}  // namespace vazadar
