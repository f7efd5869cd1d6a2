// vazadar: the one-shot command-line modes, else the tray application.
#include <iostream>
#include <string>
#include <vector>

#include "Vazadar/VazadarApp/Shell/CommandLineModes.hpp"
#include "Vazadar/VazadarUI/Shell/ShellApplication.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv, argv + argc);
    if (auto status = vazadar::CommandLineModes::run(arguments, std::cout, std::cerr)) return *status;
    return vazadar::ShellApplication::run(argc, argv, arguments);
}
