#pragma once
// Runs a generated hook script under /bin/sh with a small, fixed environment.
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "VazadarPlatform/Process/ProcessRunner.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar::testing {

struct ScriptRun {
    std::filesystem::path script;
    std::vector<std::string> arguments;
    std::string input;
    std::string home;
    std::map<std::string, std::string> extraEnvironment;

    ProcessRunRequest request() const {
        ProcessRunRequest r;
        r.executable = "/bin/sh";
        r.arguments = {script.string()};
        r.arguments.insert(r.arguments.end(), arguments.begin(), arguments.end());
        std::map<std::string, std::string> env = {{"PATH", "/usr/bin:/bin"}, {"HOME", home}};
        for (const auto& [k, v] : extraEnvironment) env[k] = v;
        r.environment = env;
        r.input = input;
        r.timeout = neverTimesOut;
        return r;
    }
    ProcessOutput run() const { return *ProcessRunner::runBlocking(request()); }
    std::future<std::expected<ProcessOutput, ProcessRunnerError>> start() const { return ProcessRunner::run(request()); }
};

}  // namespace vazadar::testing
