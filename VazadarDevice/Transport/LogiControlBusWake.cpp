#include "VazadarDevice/Transport/LogiControlBusWake.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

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
    if (trimmed(path).empty() || ::access(path.c_str(), X_OK) != 0) {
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
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    std::string arg0 = path, arg1 = verb;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    char* envp[] = {nullptr};
    pid_t pid = 0;
    int err = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) return {false, std::string("process failed to start (") + std::strerror(err) + ")"};
    const long waitMs = std::max(1L, std::lround(timeout * 1000));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    int status = 0;
    for (;;) {
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGTERM);
            auto grace = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
            while (::waitpid(pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < grace)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return {false, "timed out after " + std::to_string(waitMs) + " ms"};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {true, "ok"};
    return {false, "exit code " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status))};
}

}  // namespace vazadar
