#pragma once
// A tmux server on a private socket in a temp folder, killed when the value goes.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/Process/ProcessRunner.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

namespace vazadar::testing {

class TmuxServer {
public:
    static constexpr const char* tool = "/usr/bin/tmux";

    explicit TmuxServer(const std::string& command) {
        ok_ = run({"new-session", "-d", "-s", "main", "-c", folder_.string(), "-x", "80", "-y", "24", command}).has_value();
    }
    ~TmuxServer() { run({"kill-server"}); }
    TmuxServer(const TmuxServer&) = delete;
    TmuxServer& operator=(const TmuxServer&) = delete;

    static bool available() { return std::filesystem::exists(tool); }
    bool ok() const { return ok_; }
    std::string socket() const { return (folder_ / "s").string(); }
    const TempFolder& folder() const { return folder_; }

    // Standard output of a tmux command, when it succeeded.
    std::optional<std::string> run(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {"-S", socket(), "-f", "/dev/null"});
        ProcessRunRequest request;
        request.executable = tool;
        request.arguments = std::move(arguments);
        request.timeout = neverTimesOut;
        auto result = ProcessRunner::runBlocking(request);
        if (!result || result->status != 0) return std::nullopt;
        auto out = result->stdout;
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    std::string format(const std::string& target, const std::string& format) const {
        return run({"display-message", "-p", "-t", target, format}).value_or("");
    }
    int paneProcess(const std::string& target) const { return std::stoi("0" + format(target, "#{pane_pid}")); }
    std::string screen(const std::string& target) const { return run({"capture-pane", "-p", "-t", target}).value_or(""); }

private:
    TempFolder folder_{"vzt"};
    bool ok_ = false;
};

}  // namespace vazadar::testing
