#pragma once
// The real vazadar-mcp as a child process with its standard input and output on pipes and its
// standard error in a file, in an environment of HOME and PATH only.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/BuildLocations.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"
#include "tests/vazadar-mcp/TimedLineReader.hpp"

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
        outputFD_ = output[0];
        output_ = TimedLineReader(outputFD_);
    }
    ~MCPProcess() {
        closeInput();
        if (outputFD_ >= 0) ::close(outputFD_);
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
    std::optional<std::string> readLine(double seconds = defaultWaitLimit) { return output_.readLine(seconds); }
    // Everything left on standard output until the program closes it.
    std::string readRest() { return output_.readRest(); }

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
    int outputFD_ = -1;
    TimedLineReader output_;
    std::optional<int> status_;
};

}  // namespace vazadar::testing
