// vazadar-mcp: the stdio MCP server an agent starts; it bridges the agent's JSON-RPC lines to
// vazadar-services for one module and one registration.
#include <csignal>
#include <string>
#include <unistd.h>
#include <vector>

#include "vazadar-mcp/Facade.hpp"
#include "vazadar-mcp/StartUp.hpp"

int main(int argc, char** argv) {
    using namespace vazadar::mcp;
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    auto commandLine = StartUp::parseCommandLine(arguments);
    if (!commandLine) {
        std::string usage = std::string(StartUp::usageLine) + "\n";
        (void)writeAll(2, usage);
        return StartUp::usageExitStatus;
    }
    std::string services = StartUp::servicesFolder(StartUp::homeFolder());
    Facade facade({.module = commandLine->module,
                   .registration = commandLine->registration,
                   .socketPath = StartUp::socketPath(services),
                   .secretPath = StartUp::secretPath(services, commandLine->registration),
                   .productVersion = StartUp::productVersion(argc > 0 ? argv[0] : ""),
                   .inputFD = 0,
                   .outputFD = 1,
                   .errorFD = 2,
                   .handshakeWaitMs = 5000});
    facade.run();
    return 0;
}
