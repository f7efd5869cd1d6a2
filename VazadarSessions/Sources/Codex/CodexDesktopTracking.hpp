#pragma once
// The tracker's side of the Codex desktop bus, on the tracker's state queue: it runs the bus
// source, chooses the threads it follows, keeps its last output, corrects what a covered thread
// shows from the bus state, and routes keypad decisions and answers to the bus.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "VazadarContracts/Session/PendingApprovalInfo.hpp"
#include "VazadarContracts/Session/PendingQuestionInfo.hpp"
#include "VazadarContracts/Session/SessionSnapshot.hpp"
#include "VazadarSessions/HookServer/DecisionOutcomes.hpp"
#include "VazadarSessions/Records/DerivedActivity.hpp"
#include "VazadarSessions/Sources/Codex/CodexDesktopBusSource.hpp"
#include "VazadarSessions/Sources/Codex/CodexThreadState.hpp"

namespace vazadar {

class SerialQueue;

class CodexDesktopTracking : public std::enable_shared_from_this<CodexDesktopTracking> {
public:
    using Post = std::function<void(std::function<void()>)>;
    using Answers = std::vector<std::vector<int>>;

    static constexpr double approvalMaxAge = 120;
    static constexpr double questionMaxAge = 600;
    static constexpr const char* answerInCodex = "Answer in Codex";

    struct Hooks {
        std::shared_ptr<SerialQueue> stateQueue;
        // Runs work on the state queue (dropped once the tracker's run is over).
        Post post;
        std::function<void()> schedulePublish;
        std::function<Date()> now;
        std::function<double()> recencyWindow;
        // The local Codex threads as the tracker last took them (state queue).
        std::function<const std::vector<CodexThreadState>&()> localThreads;
        // Diagnostic lines ("desktop bus: ..."); may be empty.
        std::function<void(const std::string&)> log;
        // Codex threads of connected remote hosts, as (alias, thread) (state queue); may be empty.
        std::function<std::vector<std::pair<std::string, CodexThreadState>>()> remoteThreads;
    };

    static std::shared_ptr<CodexDesktopTracking> create(CodexDesktopBusSource::Options options, Hooks hooks);

    void start();
    // Stops the bus source through a synchronous hop onto its queue.
    void stop();

    // State queue from here on.
    void setAnswersEnabled(bool enabled);
    // Chooses the targets from the local threads and hands changes to the bus.
    void refreshTargets();

    // The bus connected, follows the thread for that host, has covered it, and its state names that host.
    bool covers(const std::string& threadID, const std::string& hostID) const;
    // Whether a desktop request waits on the thread, whatever its kind.
    bool hasPendingRequest(const std::string& threadID) const;
    // Activity of a thread the bus covers: its request decides, or nothing waits.
    void correctActivity(const std::string& threadID, const std::string& hostID, DerivedActivity& activity) const;
    // Request text, approval and question of a local thread's snapshot.
    void decorate(SessionSnapshot& snapshot, const CodexThreadState& thread, Date now) const;

    std::optional<PendingApprovalInfo> approval(const std::string& threadID, Date now) const;
    std::optional<PendingQuestionInfo> question(const CodexThreadState& thread, SessionActivity activity,
                                                const std::string& host, Date since, Date now) const;
    std::optional<PendingApprovalInfo> pendingApproval(const std::string& requestID) const;
    std::optional<PendingQuestionInfo> pendingQuestion(const std::string& requestID) const;
    void decide(const PendingApprovalInfo& info, bool allow, std::function<void(ApprovalDecisionOutcome)> completion);
    void answer(const std::string& requestID, const std::string& digest, const Answers& answers,
                std::function<void(QuestionAnswerOutcome)> completion);

    const CodexDesktopBusSource::Output& output() const { return output_; }
    const std::map<std::string, std::string>& targets() const { return targets_; }
    const std::shared_ptr<CodexDesktopBusSource>& bus() const { return bus_; }

private:
    CodexDesktopTracking(CodexDesktopBusSource::Options options, Hooks hooks);
    void accept(CodexDesktopBusSource::Output output);
    const CodexDesktopBusSource::ThreadState* state(const std::string& threadID) const;

    const CodexDesktopBusSource::Options options_;
    const Hooks hooks_;
    std::shared_ptr<CodexDesktopBusSource> bus_;

    // State queue.
    CodexDesktopBusSource::Output output_;
    std::map<std::string, std::string> targets_;
    std::map<std::string, Date> activities_;
    bool answersEnabled_ = false;
};

// The request's command, reason and folder, those present, separated by a blank line.
std::string codexDesktopRequestText(const CodexDesktopBusSource::Request& request);

}  // namespace vazadar
