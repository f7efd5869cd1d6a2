// vazadar-services: the services helper the application starts from <prefix>/libexec/vazadar/.
#include <string>
#include <vector>

#include "VazadarServiceHost/Program/ServicesHelper.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return vazadar::ServicesHelper::run(arguments);
}
