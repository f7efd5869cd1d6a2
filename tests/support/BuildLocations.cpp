// Compiled once per test program, with that program's paths (see vazadar_test_locations).
#include "tests/support/BuildLocations.hpp"

namespace vazadar::testing {

std::filesystem::path sourceDir() { return VAZADAR_SOURCE_DIR; }
std::filesystem::path fixturesDir() { return VAZADAR_FIXTURES_DIR; }

#ifdef VAZADAR_PROGRAM
std::filesystem::path vazadarProgram() { return VAZADAR_PROGRAM; }
#endif
#ifdef VAZADAR_STAGE
std::filesystem::path stageDir() { return VAZADAR_STAGE; }
#endif
#ifdef VAZADAR_KEYPAD_SIM_PROGRAM
std::filesystem::path keypadSimProgram() { return VAZADAR_KEYPAD_SIM_PROGRAM; }
#endif
#ifdef VAZADAR_ACCESSIBILITY_PEER
std::filesystem::path accessibilityPeerProgram() { return VAZADAR_ACCESSIBILITY_PEER; }
#endif
#ifdef VAZADAR_ANTIGRAVITY_LANGUAGE_SERVER
std::filesystem::path antigravityLanguageServerProgram() { return VAZADAR_ANTIGRAVITY_LANGUAGE_SERVER; }
#endif
#ifdef VAZADAR_OVERLAY_FOCUS_PROBE
std::filesystem::path overlayFocusProbeProgram() { return VAZADAR_OVERLAY_FOCUS_PROBE; }
#endif
#ifdef VAZADAR_MCP_PROGRAM
std::filesystem::path mcpProgram() { return VAZADAR_MCP_PROGRAM; }
#endif
#ifdef VAZADAR_SERVICES_PROGRAM
std::filesystem::path servicesProgram() { return VAZADAR_SERVICES_PROGRAM; }
#endif
#ifdef VAZADAR_CORE_SCRIPT
std::filesystem::path coreScript() { return VAZADAR_CORE_SCRIPT; }
#endif

}  // namespace vazadar::testing
