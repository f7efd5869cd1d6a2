#pragma once
// Everything the popover can do, as one table of closures; main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Vazadar/VazadarApp/Settings/SettingsDeviceFocus.hpp"
#include "VazadarUpdates/Progress/WhatsNewOffer.hpp"
#include "VazadarUpdates/State/UpdateState.hpp"
#include "VazadarUpdates/Status/BetaUpdateNotice.hpp"
#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarPlatform/Net/URL.hpp"
#include "VazadarSessions/HookServer/DecisionOutcomes.hpp"

namespace vazadar {

struct PopoverActions {
    using Picks = std::vector<std::vector<int>>;
    using DeviceFocus = SettingsDeviceFocus;

    std::function<bool(const SessionSnapshot&, bool allow)> decide;
    std::function<void(const SessionSnapshot&, bool allow, std::function<void(ApprovalDecisionOutcome)>)> decideAsync;
    std::function<bool(const SessionSnapshot&, const Picks&)> answer;
    std::function<void(int64_t key)> tapKey;
    std::function<bool(int64_t key)> beginKeyPress;
    std::function<void(int64_t key)> endKeyPress;
    std::function<void(int64_t key)> cancelKeyPress;
    std::function<void(const SessionSnapshot&, bool pinned)> setPinned;
    std::function<void(int64_t steps)> page;
    std::function<void()> topics;
    std::function<void(bool active)> scrollGesture;
    std::function<void(bool on)> setTakeover;
    std::function<void(const SessionSnapshot&)> open;
    std::function<void(std::optional<std::string> tab, std::optional<AgentKind> agent)> settings;
    std::function<void(DeviceFocus)> openDeviceSettings;
    std::function<void()> quit;
    std::function<void()> dismissPadOffload;
    std::function<void(const URL&)> download;
    std::function<void()> dismissProblem;
    std::function<void()> dismissWhatsNew;
    std::function<void()> showWhatsNew;
    std::function<void(const WhatsNewOffer&)> showUpdateWhatsNew;
    std::function<void()> feedback;
    std::function<void()> reportBug;
    std::function<void(const URL&)> openSettingsURL;
    std::optional<std::function<void()>> snapshot;

    // Refuses every decision and press, does nothing else; no snapshot.
    static PopoverActions inert();
};

}  // namespace vazadar
