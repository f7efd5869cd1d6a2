#pragma once
// The stored settings that decide whether an agent's hooks hold a request long enough for an
// Away answer.
#include <string_view>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/System/PreferencesStore.hpp"

namespace vazadar::AwayHookSettings {

inline constexpr std::string_view enabledKey = "vazadar.away.enabled";
inline constexpr std::string_view allowedOnThisMacKey = "vazadarAwayAllowedOnThisMac";
inline constexpr std::string_view enabledAgentsKey = "vazadar.away.enabledAgents";
inline constexpr std::string_view holdCeilingSecondsKey = "vazadar.away.holdCeilingSeconds";
inline constexpr int defaultHoldCeilingSeconds = 600;
inline constexpr int minimumHoldCeilingSeconds = 30;
inline constexpr int maximumHoldCeilingSeconds = 600;

bool isHoldEnabled(const AgentKind& kind, const PreferencesStore& defaults);

}  // namespace vazadar::AwayHookSettings
