// vazadar-keypad-sim: a simulated keypad on a Unix socket; writes a PNG of the panel on
// every committed frame.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "VazadarDevice/Sim/KeypadSim.hpp"
#include "VazadarDevice/Sim/KeypadSimServer.hpp"
#include "VazadarPlatform/Process/CurrentProcess.hpp"

using namespace vazadar;

namespace {
void usage() {
    std::fprintf(stderr, "usage: vazadar-keypad-sim --socket PATH [--png PATH]\n");
}
}  // namespace

int main(int argc, char** argv) {
    std::string socketPath, pngPath;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--socket" && i + 1 < argc) socketPath = argv[++i];
        else if (arg == "--png" && i + 1 < argc) pngPath = argv[++i];
        else {
            usage();
            return 2;
        }
    }
    if (socketPath.empty()) {
        usage();
        return 2;
    }
    if (pngPath.empty()) pngPath = socketPath + ".png";

    CurrentProcess::blockTerminationSignals();

    auto sim = std::make_shared<KeypadSim>();
    sim->onCommit = [pngPath](const std::array<KeypadSim::Key, 9>& keys) {
        if (!KeypadSim::writePanelPNG(keys, pngPath)) std::fprintf(stderr, "vazadar-keypad-sim: could not write %s\n", pngPath.c_str());
    };
    KeypadSimServer server(sim, socketPath);
    if (auto started = server.start(); !started) {
        std::fprintf(stderr, "vazadar-keypad-sim: %s\n", started.error().c_str());
        return 1;
    }
    std::fprintf(stderr, "vazadar-keypad-sim: listening on %s, panel at %s\n", socketPath.c_str(), pngPath.c_str());

    CurrentProcess::waitForTerminationSignal();
    server.stop();
    return 0;
}
