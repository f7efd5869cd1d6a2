#pragma once
// Runs the exit-capture child program with its steps in a folder and reaps it.
#include <csignal>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <vector>

#include "tests/support/BuildLocations.hpp"

extern char** environ;

namespace vazadar::testing {

namespace fs = std::filesystem;

struct Ending {
    // The signal that ended the child, or none when it exited.
    std::optional<int> signal;
    int exitStatus = -1;
};

// Runs the child with `steps` in `folder` and reaps it. A traced child stops at every signal;
// each is passed on, as a debugger would.
inline Ending runChild(const fs::path& folder, std::vector<std::string> steps) {
    std::vector<std::string> arguments{exitCaptureChildProgram().string(), folder.string()};
    arguments.insert(arguments.end(), steps.begin(), steps.end());
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Under AddressSanitizer its own fault handlers would end the child with a report and a
    // status instead of the signal's default action.
    std::vector<std::string> environment;
    std::string sanitizerOptions = "ASAN_OPTIONS=";
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view variable(*entry);
        if (variable.starts_with("ASAN_OPTIONS=")) sanitizerOptions = std::string(variable) + ":";
        else environment.emplace_back(variable);
    }
    environment.push_back(sanitizerOptions + "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:detect_leaks=0");
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return {};
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return {};
        if (WIFSTOPPED(status)) {
            ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(WSTOPSIG(status))));
            continue;
        }
        if (WIFSIGNALED(status)) return {WTERMSIG(status), -1};
        return {std::nullopt, WEXITSTATUS(status)};
    }
}

}  // namespace vazadar::testing
