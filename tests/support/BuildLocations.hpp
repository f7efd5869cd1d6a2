#pragma once
// Where the checkout and the helper programs a test runs are. The paths are compiled into one
// small file per test program, so every other file compiles to the same command in any clone
// and the compiler cache serves it from a build in another folder.
#include <filesystem>

namespace vazadar::testing {

// The checkout's root folder.
std::filesystem::path sourceDir();
// tests/fixtures.
std::filesystem::path fixturesDir();

// Helper programs built beside the tests. Each is defined only in the test programs that
// depend on it, so a test naming one elsewhere does not link.
std::filesystem::path vazadarProgram();
// The install layout the build fills (bin/, libexec/vazadar/, share/vazadar/).
std::filesystem::path stageDir();
std::filesystem::path keypadSimProgram();
std::filesystem::path accessibilityPeerProgram();
std::filesystem::path antigravityLanguageServerProgram();
std::filesystem::path overlayFocusProbeProgram();
std::filesystem::path mcpProgram();
std::filesystem::path servicesProgram();
// The joined domain core script in the stage.
std::filesystem::path coreScript();

}  // namespace vazadar::testing
