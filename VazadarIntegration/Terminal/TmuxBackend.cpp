#include "VazadarIntegration/Terminal/TmuxBackend.hpp"

#include <charconv>
#include <string_view>

#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

namespace {

struct Client {
    uint64_t activity = 0;
    int32_t pid = 0;
    std::string name;
};

// Lines of "<activity> <pid> <name>".
std::optional<Client> mostRecentClient(std::string_view text) {
    std::optional<Client> best;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        Client client;
        auto first = line.find(' ');
        auto second = first == std::string_view::npos ? first : line.find(' ', first + 1);
        if (second == std::string_view::npos) continue;
        auto activity = line.substr(0, first);
        auto pid = line.substr(first + 1, second - first - 1);
        if (std::from_chars(activity.data(), activity.data() + activity.size(), client.activity).ec != std::errc{}) continue;
        if (std::from_chars(pid.data(), pid.data() + pid.size(), client.pid).ec != std::errc{}) continue;
        client.name = std::string(line.substr(second + 1));
        if (client.name.empty() || client.pid < 2) continue;
        if (!best || client.activity >= best->activity) best = std::move(client);
    }
    return best;
}

}  // namespace

TmuxBackend::TmuxBackend(std::filesystem::path tool, TerminalPane pane, double timeout)
    : tool_(std::move(tool)), pane_(std::move(pane)), timeout_(timeout) {}

std::optional<ProcessOutput> TmuxBackend::tmux(std::vector<std::string> arguments, const Cancelled& cancelled) {
    arguments.insert(arguments.begin(), {"-S", pane_.address});
    return run(tool_, Call{std::move(arguments)}, timeout_, cancelled);
}

TerminalPaneSelection TmuxBackend::select(const Cancelled& cancelled) {
    if (!tmux({"select-window", "-t", pane_.pane}, cancelled)) return {};
    if (!tmux({"select-pane", "-t", pane_.pane}, cancelled)) return {};
    auto clients = tmux({"list-clients", "-F", "#{client_activity} #{client_pid} #{client_name}"}, cancelled);
    if (!clients) return {};
    auto client = mostRecentClient(clients->stdout);
    if (!client) return {};
    if (!tmux({"switch-client", "-c", client->name, "-t", pane_.pane}, cancelled)) return {};
    return {TerminalFocusOutcome::focused, client->pid};
}

TerminalInstructionOutcome TmuxBackend::type(const std::string& line, const Cancelled& cancelled) {
    if (!tmux({"send-keys", "-t", pane_.pane, "-l", "--", line}, cancelled)) return TerminalInstructionOutcome::failed;
    if (!tmux({"send-keys", "-t", pane_.pane, "Enter"}, cancelled)) return TerminalInstructionOutcome::failed;
    return TerminalInstructionOutcome::delivered;
}

std::optional<std::string> TmuxBackend::paneTTY(const Cancelled& cancelled) {
    auto output = tmux({"display-message", "-p", "-t", pane_.pane, "#{pane_tty}"}, cancelled);
    if (!output) return std::nullopt;
    auto path = unicode::trimWhitespaceAndNewlines(output->stdout);
    if (path.empty()) return std::nullopt;
    return std::string(path);
}

}  // namespace vazadar
