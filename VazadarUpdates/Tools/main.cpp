// vazadar-release-tool: see ReleaseTool.hpp.
#include <iostream>

#include "VazadarUpdates/Tools/ReleaseTool.hpp"

int main(int argc, char** argv) {
    return vazadar::ReleaseTool::run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
