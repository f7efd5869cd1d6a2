#pragma once
// The real vazadar-mcp as a child process with its standard input and output on pipes and its
// standard error in a file, in an environment of HOME and PATH only.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/BuildLocations.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar::testing {

class MCPProcess {
public:
    MCPProcess(const std::filesystem::path& home, std::vector<std::string> arguments,
               const std::filesystem::path& program = mcpProgram()) {
        int input[2], output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, errorPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> argv{program.string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<std::string> env{"HOME=" + home.string(), "PATH=/usr/bin:/bin"};
        std::vector<char*> argp, envp;
        for (auto& a : argv) argp.push_back(a.data());
        for (auto& e : env) envp.push_back(e.data());
        argp.push_back(nullptr);
        envp.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, argp.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        input_ = input[1];
        output_ = output[0];
    }
    ~MCPProcess() {
        closeInput();
        if (output_ >= 0) ::close(output_);
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    MCPProcess(const MCPProcess&) = delete;
    MCPProcess& operator=(const MCPProcess&) = delete;

    bool started() const { return pid_ > 0; }
    bool write(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t wrote = ::write(input_, bytes.data(), bytes.size());
            if (wrote <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(wrote));
        }
        return true;
    }
    bool writeLine(std::string_view line) { return write(std::string(line) + "\n"); }
    void closeInput() {
        if (input_ >= 0) ::close(input_);
        input_ = -1;
    }

    // One line of standard output; nothing at its end or when the wait's limit passes.
    std::optional<std::string> readLine(double seconds = defaultWaitLimit) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (true) {
            if (auto feed = pending_.find('\n'); feed != std::string::npos) {
                std::string line = pending_.substr(0, feed);
                pending_.erase(0, feed + 1);
                return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd entry{output_, POLLIN, 0};
            if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[65536];
            ssize_t got = ::read(output_, chunk, sizeof chunk);
            if (got <= 0) return std::nullopt;
            pending_.append(chunk, static_cast<std::size_t>(got));
        }
    }
    // Everything left on standard output until the program closes it.
    std::string readRest() {
        std::string rest = std::move(pending_);
        pending_.clear();
        char chunk[65536];
        ssize_t got;
        while ((got = ::read(output_, chunk, sizeof chunk)) > 0) rest.append(chunk, static_cast<std::size_t>(got));
        return rest;
    }

    // The exit status once the program ended; none when it was killed or the wait's limit passed.
    std::optional<int> exitStatus(double seconds = defaultWaitLimit) {
        if (!status_) {
            int status = 0;
            bool ended = waitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, seconds);
            if (!ended) return std::nullopt;
            status_ = status;
        }
        if (!WIFEXITED(*status_)) return std::nullopt;
        return WEXITSTATUS(*status_);
    }

    std::string standardError() const {
        return std::filesystem::exists(errorPath()) ? readFile(errorPath()) : std::string();
    }

private:
    std::filesystem::path errorPath() const { return temp_ / "stderr"; }

    TempFolder temp_{"vzmcp"};
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string pending_;
    std::optional<int> status_;
};

}  // namespace vazadar::testing
