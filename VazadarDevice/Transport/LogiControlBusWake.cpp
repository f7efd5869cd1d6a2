#include "VazadarDevice/Transport/LogiControlBusWake.hpp"

#include <chrono>
#include <cmath>
#include <thread>

#include "VazadarPlatform/Process/CurrentProcess.hpp"
#include "VazadarPlatform/Process/ProcessRunner.hpp"

namespace vazadar {

namespace {
bool allowedVerb(const std::string& verb) { return verb == "gotosleep" || verb == "wakeup"; }

std::string trimmed(const std::string& text) {
    const char* space = " \t\r\n\v\f";
    auto begin = text.find_first_not_of(space);
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(space) - begin + 1);
}
}  // namespace

LogiControlBusWake::LogiControlBusWake()
    : resolveToolPath([] {
          return std::string(
              "/Applications/Utilities/LogiPluginService.app/Contents/Resources/LogiPluginServiceTool.app/Contents/MacOS/"
              "LogiPluginServiceTool");
      }),
      // No code-signing service exists here: nothing passes the signer check.
      verifySignature([](const std::string&) { return Check{false, "signer check failed (no code signing on Linux)"}; }),
      runStep(&LogiControlBusWake::defaultRunStep),
      sleep([](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }) {}

void LogiControlBusWake::wake(const std::function<void(const std::string&)>& log) {
    auto say = [&](const std::string& line) {
        if (log) log(line);
    };
    const std::string path = resolveToolPath();
    if (trimmed(path).empty() || !CurrentProcess::canExecute(path)) {
        say("LOGI_HANDBACK controlbus skipped/failed: tool not found at '" + path + "'");
        return;
    }
    auto signature = verifySignature(path);
    if (!signature.first) {
        say("LOGI_HANDBACK controlbus skipped/failed: " + signature.second);
        return;
    }
    auto run = [&](const std::string& verb) -> Check {
        if (!allowedVerb(verb)) return {false, "disallowed verb '" + verb + "'"};
        return runStep(path, verb, stepTimeout);
    };
    auto sleepStep = run("gotosleep");
    if (!sleepStep.first) {
        say("LOGI_HANDBACK controlbus skipped/failed: gotosleep " + sleepStep.second);
        return;
    }
    if (gap > 0) sleep(gap);
    auto wakeStep = run("wakeup");
    if (!wakeStep.first) {
        say("LOGI_HANDBACK controlbus skipped/failed: wakeup " + wakeStep.second);
        return;
    }
    say("LOGI_HANDBACK controlbus sleep+wakeup ok");
}

LogiControlBusWake::Check LogiControlBusWake::defaultRunStep(const std::string& path, const std::string& verb, double timeout) {
    if (!allowedVerb(verb)) return {false, "disallowed verb '" + verb + "'"};
    // No environment, standard streams on /dev/null or dropped.
    const long waitMs = std::max(1L, std::lround(timeout * 1000));
    ProcessRunRequest request;
    request.executable = path;
    request.arguments = {verb};
    request.environment.emplace();
    request.timeout = static_cast<double>(waitMs) / 1000;
    request.maxOutputBytes = 0;
    auto ran = ProcessRunner::runBlocking(request);
    if (!ran) return {false, "process failed to start (" + ran.error().reason + ")"};
    if (ran->timedOut) return {false, "timed out after " + std::to_string(waitMs) + " ms"};
    if (ran->status == 0) return {true, "ok"};
    return {false, "exit code " + std::to_string(ran->status)};
}

}  // namespace vazadar
