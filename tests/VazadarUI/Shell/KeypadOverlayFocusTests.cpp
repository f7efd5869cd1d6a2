#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "VazadarPlatform/Process/ProcessRunner.hpp"
#include "tests/support/BuildLocations.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/WaitFor.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

std::optional<std::string> findXvfb() {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        auto candidate = std::filesystem::path(folder) / "Xvfb";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return std::nullopt;
}

// A private X server; its display name once it accepts clients.
struct PrivateX {
    explicit PrivateX(const std::string& server) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        process = std::make_unique<ChildProcess>(
            server,
            std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-screen", "0",
                                     "1024x768x24"},
            std::vector<std::string>{"PATH=/usr/bin:/bin"});
        ::close(fds[1]);
        std::string number;
        pollfd item{fds[0], POLLIN, 0};
        char c;
        while (::poll(&item, 1, 20000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (!number.empty()) name = ":" + number;
    }
    std::unique_ptr<ChildProcess> process;
    std::string name;
};

}  // namespace

TEST(KeypadOverlayFocus, ShowingTheOverlayLeavesOurFocusedWindowFocusedAndClicksElsewhereAreSeen) {
    auto server = findXvfb();
    if (!server) GTEST_SKIP() << "Xvfb is not installed";
    PrivateX display(*server);
    ASSERT_FALSE(display.name.empty());
    ProcessRunRequest request;
    request.executable = vazadar::testing::overlayFocusProbeProgram();
    request.environment = std::map<std::string, std::string>{
        {"DISPLAY", display.name}, {"QT_QPA_PLATFORM", "xcb"}, {"PATH", "/usr/bin:/bin"}, {"HOME", "/tmp"}};
    request.timeout = neverTimesOut;
    auto output = ProcessRunner::runBlocking(request);
    ASSERT_TRUE(output.has_value());
    EXPECT_EQ(output->status, 0) << output->stderr;
}
