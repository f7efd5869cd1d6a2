#pragma once
// The tracker's Codex app-server approval sources: one for this computer and one per connected
// remote host alias. Only outputs of the instance currently held (its token) are taken; the
// fingerprints of stopped instances seed the next one of the same place; each source is told
// which threads to watch; keypad decisions and the native approval route go through here.
// Outputs and tokens are guarded by a lock; the remote set changes on the tracker's state queue.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarSessions/HookServer/DecisionOutcomes.hpp"
#include "VazadarSessions/Records/DerivedActivity.hpp"
#include "VazadarSessions/Sources/Codex/CodexApprovalFences.hpp"
#include "VazadarSessions/Sources/Codex/CodexApprovalSource.hpp"
#include "VazadarSessions/Sources/Codex/CodexThreadState.hpp"

namespace vazadar {

class CodexApprovalSources : public std::enable_shared_from_this<CodexApprovalSources> {
public:
    using Options = CodexApprovalSource::Options;
    using RemoteOptions = std::function<std::optional<Options>(const std::string& alias)>;
    struct Watch {
        std::set<std::string> tracked;
        std::set<std::string> active;
        bool operator==(const Watch&) const = default;
    };

    struct Settings {
        std::optional<Options> local;
        RemoteOptions remote;
        std::shared_ptr<CodexApprovalFences> fences;
        // Posts work to the state queue of the current run (dropped when stale).
        std::function<void(std::function<void()>)> post;
        // On the state queue, after an output was taken.
        std::function<void(const std::string& host)> changed;
        // The tracker's diagnostic sink; may be called on any queue.
        std::function<void(const std::string&)> log;
        // Whether Codex is enabled and its requests are answered natively.
        std::function<bool()> actionsEnabled;
    };

    explicit CodexApprovalSources(Settings settings);
    // Set before any output can arrive (before the first start).
    void setChanged(std::function<void(const std::string& host)> changed) { settings_.changed = std::move(changed); }

    // The local source, with `home` as its Codex home, started when options were given.
    void startLocal(const std::filesystem::path& home);
    // Stops the local source and keeps its fingerprints. Not on the source's queue.
    void stopLocal();
    // State queue: one source per wanted alias, started or stopped to match.
    void syncRemote(const std::set<std::string>& wanted);
    void stopRemote();
    void watchLocal(Watch watch);
    void watchRemote(const std::map<std::string, Watch>& watches);

    // The one approval of the thread on the host, when its source supports answers.
    std::optional<PendingApprovalInfo> route(const std::string& threadID, const std::string& host) const;
    std::optional<PendingApprovalInfo> pendingApproval(const std::string& requestID) const;
    bool canDecide(const PendingApprovalInfo& info) const;
    void decide(const PendingApprovalInfo& info, bool allow, std::function<void(ApprovalDecisionOutcome)> completion) const;
    // The host's last output, shared and never changed: a new output replaces it whole.
    std::shared_ptr<const CodexApprovalSource::Output> output(const std::string& host) const;
    // The app-server's correction of a thread's shown activity: its wait decides, on this
    // computer while connected, on a remote host while that host is up.
    void correctActivity(const std::string& threadID, const std::string& host, bool hostDown,
                         DerivedActivity& activity) const;
    // The aliases that have a source.
    std::set<std::string> remoteHosts() const;

    // Threads worth watching: open turns, open tools, hook permissions, or recent records.
    static Watch localWatch(const std::vector<CodexThreadState>& threads, Date now, double recencyWindow);

private:
    friend struct CodexApprovalSourcesTestAccess;

    struct Slot {
        std::shared_ptr<CodexApprovalSource> source;
        std::string token;
        std::shared_ptr<const CodexApprovalSource::Output> output;
    };
    void accept(const std::string& host, const std::string& token, CodexApprovalSource::Output output);
    std::shared_ptr<CodexApprovalSource> make(Options options, const std::string& host, const std::string& token,
                                              const std::string& prefix);
    std::shared_ptr<CodexApprovalSource> sourceFor(const std::string& host) const;
    void log(const std::string& line) const;

    Settings settings_;
    mutable std::mutex lock_;
    // By host: "local" or the alias.
    std::map<std::string, Slot> slots_;
};

}  // namespace vazadar
