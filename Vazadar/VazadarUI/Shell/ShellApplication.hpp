#pragma once
// A normal launch: the Qt application object, the main queue on its loop, the application
// delegate and the event loop.
#include <string>
#include <vector>

namespace vazadar {

struct ShellApplication {
    ShellApplication() = delete;
    // Runs the event loop; returns the exit status. With VAZADAR_KEYPAD_SIM set, the keypad is
    // the simulator listening on that socket. Without a display, Qt runs offscreen.
    static int run(int argc, char** argv, const std::vector<std::string>& arguments);
};

}  // namespace vazadar
