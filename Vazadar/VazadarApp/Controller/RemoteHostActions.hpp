#pragma once
// Installs and removals of the agents' hooks on remote hosts, at most one at a time per host;
// hosts run side by side. Each outcome becomes the host's message. Main queue only; the ssh
// runs happen on a worker queue of the host and answer back on the main queue.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace vazadar {

class MainQueue;
class SerialQueue;

class RemoteHostActions {
public:
    enum class Action { installClaudePlugin, removeClaudePlugin, installCodexHooks, removeCodexHooks, installZCodeHooks,
                        removeZCodeHooks };

    // `changed` runs on the main queue after the busy hosts or the messages changed.
    RemoteHostActions(std::shared_ptr<MainQueue> main, std::filesystem::path ssh, std::function<void()> changed);
    ~RemoteHostActions();
    RemoteHostActions(const RemoteHostActions&) = delete;
    RemoteHostActions& operator=(const RemoteHostActions&) = delete;

    // Runs the action against `host` as given; `ssh` replaces the default program. A host with
    // an action in flight is left alone (false) and `completion` runs at once.
    bool run(Action action, const std::string& host, std::function<void()> completion = {},
             std::optional<std::filesystem::path> ssh = std::nullopt);

    const std::set<std::string>& busy() const { return busy_; }
    const std::map<std::string, std::string>& messages() const { return messages_; }
    // A message from elsewhere (a stream that could not be made).
    void setMessage(const std::string& host, std::string message);

    // Seconds an install or a removal may take.
    static double timeout(Action action);

private:
    std::shared_ptr<SerialQueue> worker(const std::string& host);

    std::shared_ptr<MainQueue> main_;
    std::filesystem::path ssh_;
    std::function<void()> changed_;
    std::set<std::string> busy_;
    std::map<std::string, std::string> messages_;
    // A run holds its queue, so a queue busy with a slow host outlives this object and ends on
    // its own when the run does.
    std::map<std::string, std::shared_ptr<SerialQueue>> workers_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vazadar
