#pragma once
// Codex plugs into the tracker: a CodexAppSource follows the local threads, its outputs move to
// the state queue, and each publication pass shows the threads worth showing. Hook events of
// Codex feed the app source; acknowledging a thread clears its done state. Codex's native
// channels run beside it: the app-server approval sources (this computer and each connected
// remote host) and the desktop bus, started and stopped in a fixed order.
#include <map>
#include <memory>
#include <string>

#include "VazadarSessions/Records/SessionTimings.hpp"
#include "VazadarSessions/Sources/Codex/CodexAppSource.hpp"
#include "VazadarSessions/Sources/Codex/CodexApprovalSources.hpp"
#include "VazadarSessions/Sources/Codex/CodexDesktopTracking.hpp"
#include "VazadarSessions/Tracker/TrackerSource.hpp"

namespace vazadar {

class CodexSource final : public TrackerSource, public std::enable_shared_from_this<CodexSource> {
public:
    // Makes the source when the environment carries Codex app source options.
    static TrackerSourceFactory factory();
    // The same, keeping the approval sources' fences in `fences` across runs.
    static TrackerSourceFactory factory(std::shared_ptr<CodexApprovalFences> fences);

    void stop() override;
    void tick(Date now) override;
    bool acceptsHookEvent(const HookEvent& event) const override;
    void noteHookEvent(const HookEvent& event) override;
    void addSnapshots(std::vector<SessionSnapshot>& snapshots, Date now) override;
    void acknowledgeDone(const std::string& sessionID) override;
    void setHooksInstalled(bool installed) override;
    std::optional<Date> unhookedTurnSince() const override;
    std::vector<RequestHolder> holds() const override;
    std::optional<PendingApprovalInfo> pendingApproval(const std::string& requestID) const override;
    std::optional<PendingQuestionInfo> pendingQuestion(const std::string& requestID) const override;
    bool canDecide(const PendingApprovalInfo& info) override;
    void decide(const PendingApprovalInfo& info, bool allow, std::function<void(ApprovalDecisionOutcome)> completion) override;
    void answer(const std::string& requestID, const std::string& digest, const Answers& answers,
                std::function<void(QuestionAnswerOutcome)> completion) override;
    void setAnswersEnabled(bool enabled) override;
    void remoteHostsChanged() override;
    void remoteSessionsChanged() override;
    std::optional<PendingApprovalInfo> nativeApproval(const std::string& threadID, const std::string& host) const override;
    void correctRemoteActivity(const std::string& threadID, const std::string& host, bool hostDown,
                               DerivedActivity& activity) const override;
    std::optional<std::optional<PendingQuestionInfo>> remoteQuestion(const CodexThreadState& thread, SessionActivity activity,
                                                                     const std::string& host, Date since) const override;

    // The last output taken over on the state queue.
    const CodexAppSource::Output& output() const { return output_; }

private:
    friend struct CodexSourceTestAccess;
    CodexSource(const TrackerSourceContext& context, CodexAppSource::Options options,
                std::shared_ptr<CodexApprovalFences> fences);
    void start();
    void accept(CodexAppSource::Output output);
    void acceptApprovals(const std::string& host);
    void watchLocalApprovals();
    void watchRemoteApprovals();
    void syncRemoteApprovals();

    struct Since {
        SessionActivity activity;
        Date since;
    };

    // Constant after construction.
    std::shared_ptr<CodexAppSource> app_;
    std::shared_ptr<CodexApprovalSources> approvals_;
    // Present when the environment carries desktop bus options.
    std::shared_ptr<CodexDesktopTracking> desktop_;
    std::shared_ptr<SerialQueue> stateQueue_;
    TrackerSourceHost* host_ = nullptr;
    std::function<void(std::function<void()>)> post_;
    SessionTimings timings_;
    CodexAppSource::Options options_;
    std::function<Date()> now_;

    // State queue.
    CodexAppSource::Output output_;
    std::map<std::string, Since> since_;
    bool hooksExpected_ = false;
};

}  // namespace vazadar
