// vazadar-keypad-sim: a simulated keypad on a Unix socket; writes a PNG of the panel on
// every committed frame, and takes presses and holds on its control socket.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "VazadarDevice/Sim/KeypadSim.hpp"
#include "VazadarDevice/Sim/KeypadSimControl.hpp"
#include "VazadarDevice/Sim/KeypadSimPanel.hpp"
#include "VazadarDevice/Sim/KeypadSimServer.hpp"
#include "VazadarPlatform/Process/CurrentProcess.hpp"

using namespace vazadar;

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: vazadar-keypad-sim --socket PATH [--png PATH] [--control PATH]\n"
                 "       vazadar-keypad-sim press KEY [--hold SECONDS] [--control PATH]     (KEY 0-8)\n"
                 "       vazadar-keypad-sim page left|right [--hold SECONDS] [--control PATH]\n"
                 "       vazadar-keypad-sim status [--control PATH]\n"
                 "The control socket defaults to the simulator socket followed by \".control\"; without\n"
                 "--control the subcommands use $VAZADAR_KEYPAD_SIM followed by \".control\".\n");
}

int runClient(const std::vector<std::string>& arguments) {
    const std::string verb = arguments[0];
    std::string target, hold, control;
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--hold" && i + 1 < arguments.size()) hold = arguments[++i];
        else if (arguments[i] == "--control" && i + 1 < arguments.size()) control = arguments[++i];
        else if (target.empty() && verb != "status") target = arguments[i];
        else {
            usage();
            return 2;
        }
    }
    if (verb != "status" && target.empty()) {
        usage();
        return 2;
    }
    if (control.empty()) {
        const char* sim = std::getenv("VAZADAR_KEYPAD_SIM");
        if (!sim || !*sim) {
            std::fprintf(stderr, "vazadar-keypad-sim: give --control PATH or set VAZADAR_KEYPAD_SIM\n");
            return 2;
        }
        control = std::string(sim) + ".control";
    }
    std::string line = verb;
    if (!target.empty()) line += " " + target;
    if (!hold.empty()) line += " " + hold;
    auto answer = KeypadSimControl::request(control, line);
    if (!answer) {
        std::fprintf(stderr, "vazadar-keypad-sim: %s\n", answer.error().c_str());
        return 1;
    }
    if (answer->starts_with("error: ")) {
        std::fprintf(stderr, "vazadar-keypad-sim: %s\n", answer->c_str() + 7);
        return 1;
    }
    std::printf("%s\n", answer->c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (!arguments.empty() && (arguments[0] == "press" || arguments[0] == "page" || arguments[0] == "status"))
        return runClient(arguments);

    std::string socketPath, pngPath, controlPath;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const auto& arg = arguments[i];
        if (arg == "--socket" && i + 1 < arguments.size()) socketPath = arguments[++i];
        else if (arg == "--png" && i + 1 < arguments.size()) pngPath = arguments[++i];
        else if (arg == "--control" && i + 1 < arguments.size()) controlPath = arguments[++i];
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
    if (controlPath.empty()) controlPath = socketPath + ".control";

    CurrentProcess::blockTerminationSignals();

    auto sim = std::make_shared<KeypadSim>();
    auto panel = std::make_shared<KeypadSimPanel>([pngPath](const KeypadSimPanel::Keys& keys) {
        if (KeypadSim::writePanelPNG(keys, pngPath)) return true;
        std::fprintf(stderr, "vazadar-keypad-sim: could not write %s\n", pngPath.c_str());
        return false;
    });
    sim->onCommit = [panel](const KeypadSimPanel::Keys& keys) { panel->post(keys); };
    KeypadSimServer server(sim, socketPath);
    if (auto started = server.start(); !started) {
        std::fprintf(stderr, "vazadar-keypad-sim: %s\n", started.error().c_str());
        return 1;
    }
    KeypadSimControl control(sim, controlPath);
    if (auto started = control.start(); !started) {
        std::fprintf(stderr, "vazadar-keypad-sim: control socket: %s\n", started.error().c_str());
        return 1;
    }
    std::fprintf(stderr, "vazadar-keypad-sim: listening on %s, panel at %s, control at %s\n", socketPath.c_str(),
                 pngPath.c_str(), controlPath.c_str());

    CurrentProcess::waitForTerminationSignal();
    control.stop();
    server.stop();
    return 0;
}
