#include "VazadarServiceHost/Spawn/SpawnSupervisorDriver.hpp"

#include <algorithm>
#include <chrono>
#include <future>

#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Files/BoundedFileRead.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"
#include "VazadarServiceHost/Dispatch/DispatcherJSON.hpp"
#include "VazadarServiceHost/Runtime/CoreRuntime.hpp"
#include "VazadarServiceHost/Spawn/BoundedOutput.hpp"
#include "VazadarServiceHost/Spawn/SpawnDispatchAction.hpp"
#include "VazadarServiceHost/Spawn/SpawnRecovery.hpp"
#include "VazadarServiceHost/Spawn/WorkspaceReport.hpp"

namespace vazadar {

namespace fs = std::filesystem;

namespace {

constexpr int launchesPerPass = 4;
constexpr int64_t ticksPerLaunchPass = 15;
constexpr int64_t outputReadLimit = 65536;
constexpr int applyStepBudget = 10000;
constexpr double exitWaitSeconds = 1;
// Parallel terminations while the helper stops.
constexpr size_t stopParallelism = 8;

std::optional<std::string> text(const JSONValue* value) {
    auto found = value ? value->stringValue() : std::nullopt;
    return found ? std::optional<std::string>(*found) : std::nullopt;
}
std::string textOr(const std::optional<JSONValue>& reply, const char* name, const char* fallback) {
    return (reply ? text(reply->member(name)) : std::nullopt).value_or(fallback);
}
bool isTrue(const JSONValue* value) { return value && value->boolValue() == true; }

JSONValue actionObject(const SpawnDispatchAction& action) {
    return JSONValue(JSONValue::Object{{"action_id", JSONValue(action.actionId)},
                                       {"run_id", JSONValue(action.runId)},
                                       {"attempt_id", JSONValue(action.attemptId)},
                                       {"operation", JSONValue(action.operation)},
                                       {"policy_epoch", JSONValue(action.policyEpoch)},
                                       {"authorization_binding", JSONValue(action.authorizationBinding)}});
}

std::optional<std::string> consumeArguments(const SpawnDispatchAction& action) {
    auto encoded = jsonArrayText({JSONValue("consume_action"), JSONValue(JSONValue::Object{{"action", actionObject(action)}})});
    return encoded ? std::optional<std::string>(std::move(*encoded)) : std::nullopt;
}

bool allowed(const std::string& resultText) {
    auto reply = jsonObject(resultText);
    return reply && isTrue(reply->member("ok")) && isTrue(reply->member("execute"));
}

JSONValue exitCodeValue(std::optional<int32_t> code) { return code ? JSONValue(*code) : JSONValue(); }

}  // namespace

SpawnSupervisorDriver::SupervisorCall SpawnSupervisorDriver::supervisorCallFor(CoreRuntime& runtime) {
    return [&runtime](const std::string& operation, const std::string& payload) -> std::optional<JSONValue> {
        auto name = jsonArrayText({JSONValue(operation)});
        if (!name) return std::nullopt;
        // "[" + the operation + "," + the payload + "]"
        const std::string arguments = name->substr(0, name->size() - 1) + "," + payload + "]";
        auto result = runtime.callSynchronized("service.spawnSupervisor", arguments);
        return result ? jsonObject(*result) : std::nullopt;
    };
}

SpawnSupervisorDriver::AttemptCall SpawnSupervisorDriver::attemptCallFor(CoreRuntime& runtime) {
    return [&runtime](const std::string& credential, const std::string& method, const JSONValue& params) -> std::optional<JSONValue> {
        JSONValue peer(JSONValue::Object{{"kind", JSONValue("attempt")}, {"attempt", JSONValue(credential)}});
        JSONValue request(JSONValue::Object{
            {"jsonrpc", JSONValue("2.0")}, {"id", JSONValue(1)}, {"method", JSONValue(method)}, {"params", params}});
        auto arguments = jsonArrayText({peer, request});
        if (!arguments) return std::nullopt;
        auto result = runtime.callSynchronized("dispatch", *arguments);
        return result ? jsonObject(*result) : std::nullopt;
    };
}

SpawnSupervisorDriver::AuthorizeAndSpawn SpawnSupervisorDriver::authorizeAndSpawnFor(CoreRuntime& runtime) {
    return [&runtime](const SpawnLaunch& launch, const PreparedSpawn& prepared) {
        return consumeAction(runtime, launch, [&]() -> std::expected<SpawnRecord, SpawnLaunchFailure> {
            auto record = ProcessHost::spawn(prepared.request);
            if (!record) return std::unexpected(SpawnLaunchFailure{"spawn_error"});
            return *record;
        });
    };
}

std::expected<SpawnRecord, SpawnLaunchFailure> SpawnSupervisorDriver::consumeAction(
    CoreRuntime& runtime, const SpawnLaunch& launch, const std::function<std::expected<SpawnRecord, SpawnLaunchFailure>()>& body) {
    const auto& action = launch.dispatchAction;
    if (!action || action->operation != "start" || action->runId != launch.runId || action->attemptId != launch.attemptId)
        return std::unexpected(SpawnLaunchFailure{"launch_authorization_unavailable"});
    auto arguments = consumeArguments(*action);
    if (!arguments) return std::unexpected(SpawnLaunchFailure{"launch_authorization_unavailable"});
    auto outcome = runtime.call("service.spawnSupervisor", *arguments,
                                [&](const std::string& result) -> std::expected<SpawnRecord, SpawnLaunchFailure> {
                                    if (!allowed(result)) return std::unexpected(SpawnLaunchFailure{"launch_access_refused"});
                                    return body();
                                });
    if (!outcome) return std::unexpected(SpawnLaunchFailure{"launch_core_call_failed"});
    return *outcome;
}

std::expected<std::optional<ProcessHost::TerminationRequest>, std::string> SpawnSupervisorDriver::consumeAbortAction(
    const SpawnDispatchAction& action, CoreRuntime& runtime, const SpawnRecord& record) {
    if (action.operation != "abort") return std::nullopt;
    auto arguments = consumeArguments(action);
    if (!arguments) return std::unexpected(std::string("the action cannot be written"));
    // Only the TERM goes out while the core is held; the grace periods are waited out after it.
    auto outcome = runtime.call("service.spawnSupervisor", *arguments,
                                [&](const std::string& result) -> std::optional<ProcessHost::TerminationRequest> {
                                    if (!allowed(result)) return std::nullopt;
                                    return ProcessHost::requestTermination(record);
                                });
    if (!outcome) return std::unexpected(std::string("the core call failed"));
    return *outcome;
}

std::shared_ptr<SpawnSupervisorDriver> SpawnSupervisorDriver::create(Settings settings) {
    return std::shared_ptr<SpawnSupervisorDriver>(new SpawnSupervisorDriver(std::move(settings)));
}

SpawnSupervisorDriver::SpawnSupervisorDriver(Settings settings) : settings_(std::move(settings)) {
    if (settings_.queueLabel.empty()) settings_.queueLabel = std::string(kApplicationIdentifierPrefix) + ".services.spawn";
    if (!settings_.discover)
        settings_.discover = [home = settings_.realHome] { return SpawnLauncher::discoverProviders(home); };
    if (!settings_.log) settings_.log = [](const std::string&) {};
    queue_ = std::make_unique<SerialQueue>(settings_.queueLabel);
}

SpawnSupervisorDriver::~SpawnSupervisorDriver() {
    if (timer_) timer_->cancel();
    queue_.reset();
}

int64_t SpawnSupervisorDriver::wallNow() const {
    if (settings_.wallMs) return settings_.wallMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::optional<JSONValue> SpawnSupervisorDriver::supervise(const std::string& operation, const JSONValue& payload) {
    auto encoded = payload.sortedJSONData();
    if (!encoded || !settings_.supervisorCall) return std::nullopt;
    return settings_.supervisorCall(operation, *encoded);
}

void SpawnSupervisorDriver::start() {
    queue_->async([self = shared_from_this()] {
        self->recover();
        if (!self->recoveryComplete_) return;
        std::weak_ptr<SpawnSupervisorDriver> weak = self;
        self->timer_ = self->queue_->repeating(self->settings_.tickSeconds, [weak] {
            if (auto driver = weak.lock()) driver->tick();
        });
        self->tick();
    });
}

void SpawnSupervisorDriver::recover() {
    VAZADAR_DCHECK_ON(*queue_);
    if (recoveryComplete_) return;
    SpawnRecovery ledger(ledgerDirectory());
    bool quarantined = false;
    auto reconciled = ledger.reconcile(
        [this](const std::string& attemptId, const SpawnRecord& record) {
            return terminateAfterRestart(attemptId, record) ? SpawnRecovery::Verdict::done : SpawnRecovery::Verdict::keep;
        },
        [&](const fs::path& file, const SpawnRecoveryError& error) {
            settings_.log("spawn: recovery entry " + file.filename().string() + " quarantined: " + error.description());
            quarantined = true;
        });
    if (quarantined) (void)supervise("health", JSONValue(JSONValue::Object{{"state", JSONValue("degraded")}}));
    if (!reconciled) {
        settings_.log("spawn: recovery ledger unavailable; launches blocked");
        return;
    }
    recoveryComplete_ = true;
}

bool SpawnSupervisorDriver::terminateAfterRestart(const std::string& attemptId, const SpawnRecord& record) {
    const OwnedProcessState state = ProcessHost::processState(record);
    const TerminationOutcome outcome = ProcessHost::terminate(record, settings_.terminationPolicy);
    (void)supervise("exited", JSONValue(JSONValue::Object{{"attempt_id", JSONValue(attemptId)}, {"exit_code", JSONValue()}}));
    // A run whose processes are all gone (ended before, or a reused id that is not ours) is
    // done with as well: nothing of it is left to end, and its entry would be reported forever.
    const bool confirmed = outcome.kind == TerminationOutcome::Kind::terminated &&
                           (state == OwnedProcessState::stillOurs || outcome.identities.empty());
    settings_.log("spawn: " + attemptId + " helper_restarted termination " + (confirmed ? "confirmed" : "unconfirmed"));
    return confirmed;
}

void SpawnSupervisorDriver::requestLaunch() {
    queue_->async([self = shared_from_this()] {
        self->wantsLaunch_ = true;
        self->tick();
    });
}

void SpawnSupervisorDriver::recoverAndRequestLaunch() {
    queue_->sync([&] {
        recover();
        if (!recoveryComplete_) return;
        wantsLaunch_ = true;
        tick();
    });
}

std::vector<std::string> SpawnSupervisorDriver::liveAttemptIds() {
    return queue_->sync([&] {
        std::vector<std::string> ids;
        for (const auto& [id, run] : live_) ids.push_back(id);
        return ids;
    });
}

void SpawnSupervisorDriver::tick() {
    VAZADAR_DCHECK_ON(*queue_);
    superviseLiveRuns();
    ++ticks_;
    if (wantsLaunch_ || ticks_ % ticksPerLaunchPass == 0) {
        wantsLaunch_ = false;
        launchNext();
    }
}

void SpawnSupervisorDriver::superviseLiveRuns() {
    const int64_t at = wallNow();
    const auto snapshot = live_;
    for (const auto& [attemptId, run] : snapshot) {
        if (ProcessHost::processState(run.record) == OwnedProcessState::stillOurs) {
            if (at < run.deadlineMs) continue;
            settings_.log("spawn: " + attemptId + " reached its time limit; terminating");
            const TerminationOutcome outcome = ProcessHost::terminate(run.record, settings_.terminationPolicy);
            const auto code = ProcessHost::waitForExit(run.record, exitWaitSeconds);
            finishRun(attemptId, run, code, "time_limit_exceeded", outcome.kind == TerminationOutcome::Kind::terminationUnconfirmed);
            continue;
        }
        bool unconfirmed = false;
        for (const auto& identity : ProcessHost::ownedProcesses(run.record)) {
            if (identity.pid == run.record.pid) continue;
            SpawnRecord survivor{identity.pid, identity.pid, identity.startTimeNanos, false, run.record.sandboxed, ""};
            if (ProcessHost::terminate(survivor, settings_.terminationPolicy).kind == TerminationOutcome::Kind::terminationUnconfirmed)
                unconfirmed = true;
        }
        const auto code = ProcessHost::waitForExit(run.record, exitWaitSeconds);
        finishRun(attemptId, run, code, std::nullopt, unconfirmed);
    }
}

void SpawnSupervisorDriver::finishRun(const std::string& attemptId, const LiveRun& run, std::optional<int32_t> exitCode,
                                      const std::optional<std::string>& outcome, bool terminationUnconfirmed) {
    live_.erase(attemptId);
    if (!terminationUnconfirmed) (void)SpawnRecovery(ledgerDirectory()).remove(attemptId);
    const std::string output = BoundedOutput::read(run.outputPath, outputReadLimit).text;
    if (!terminationUnconfirmed) {
        std::optional<SpawnRunOutcome> result;
        if (outcome && *outcome != "cancelled") {
            result = SpawnRunOutcome{"failed", *outcome,
                                     *outcome == "time_limit_exceeded" ? "The run reached its time limit and was stopped."
                                                                       : "The services helper stopped the run."};
        } else if (!outcome && exitCode) {
            result = SpawnLauncher::classify(run.launch.provider, *exitCode, output);
        }
        if (result && settings_.attempt) {
            JSONValue::Object params{{"idempotency_key", JSONValue("helper-result-" + attemptId)},
                                     {"outcome", JSONValue(result->outcome)},
                                     {"summary", JSONValue(result->summary)}};
            if (result->reason) params["reason"] = JSONValue(*result->reason);
            auto reply = settings_.attempt(run.launch.credential, "run_result", JSONValue(std::move(params)));
            if (reply && reply->member("error")) settings_.log("spawn: " + attemptId + " run_result refused");
        }
        reportWorkspace(attemptId, run);
    }
    const std::optional<int32_t> reported = terminationUnconfirmed ? std::nullopt : exitCode;
    auto reply = supervise("exited", JSONValue(JSONValue::Object{{"attempt_id", JSONValue(attemptId)}, {"exit_code", exitCodeValue(reported)}}));
    settings_.log("spawn: " + attemptId + " exited code=" + (exitCode ? std::to_string(*exitCode) : std::string("unknown")) +
                  (terminationUnconfirmed ? " termination unconfirmed" : "") + " state=" + textOr(reply, "state", "?"));
    wantsLaunch_ = true;
}

void SpawnSupervisorDriver::reportWorkspace(const std::string& attemptId, const LiveRun& run) {
    const fs::path directory = fs::path(run.workspace).parent_path();
    auto manifestText = readBoundedRegularFile(directory / "base-manifest.json", 64 * 1024 * 1024);
    std::optional<JSONValue> manifest = manifestText ? jsonObject(manifestText->bytes) : std::nullopt;
    std::map<std::string, std::string> base;
    bool valid = manifest.has_value();
    if (manifest)
        for (const auto& [path, digest] : *manifest->objectValue()) {
            auto value = digest.stringValue();
            if (!value) valid = false;
            else base.emplace(path, std::string(*value));
        }
    if (!valid) {
        settings_.log("spawn: " + attemptId + " has no base manifest; no workspace report");
        return;
    }
    JSONValue report = WorkspaceReport::build(attemptId, run.workspace, run.launch.workspaceBase, (directory / "staging").string(), base,
                                              (directory / "tmp").string());
    auto reply = supervise("workspace", report);
    const JSONValue::Array* files = report.member("files") ? report.member("files")->arrayValue() : nullptr;
    settings_.log("spawn: " + attemptId + " workspace report files=" + std::to_string(files ? files->size() : 0) +
                  " ok=" + (reply && isTrue(reply->member("ok")) ? "true" : "false"));
}

void SpawnSupervisorDriver::launchNext() {
    VAZADAR_DCHECK_ON(*queue_);
    if (!recoveryComplete_) return;
    const std::vector<ProviderInstall> installs = settings_.discover();
    JSONValue::Object versions;
    for (const auto& install : installs) versions[install.provider] = JSONValue(install.version);
    std::error_code error;
    fs::create_directories(settings_.runRoot, error);
    if (!error) fs::permissions(settings_.runRoot, fs::perms::owner_all, error);
    if (error) {
        settings_.log("spawn: cannot create the run root");
        return;
    }
    for (int i = 0; i < launchesPerPass; ++i) {
        auto reply = supervise("next_launch", JSONValue(JSONValue::Object{{"provider_versions", JSONValue(versions)},
                                                                          {"run_root", JSONValue(settings_.runRoot.string())},
                                                                          {"user", JSONValue(settings_.user)}}));
        if (!reply) return;
        if (const JSONValue* offered = reply->member("launch"); offered && offered->objectValue()) {
            if (auto decoded = SpawnLaunch::decode(*offered)) launch(*decoded, installs);
            else if (auto id = text(offered->member("attempt_id"))) reportLaunchFailed(*id, "launch_unreadable");
            continue;
        }
        if (const JSONValue* blocked = reply->member("blocked"); blocked && blocked->objectValue())
            settings_.log("spawn: next run blocked: " + text(blocked->member("reason")).value_or("?"));
        return;
    }
}

void SpawnSupervisorDriver::launch(const SpawnLaunch& launch, const std::vector<ProviderInstall>& installs) {
    std::optional<ProviderInstall> install;
    for (const auto& candidate : installs)
        if (candidate.provider == launch.provider) {
            install = candidate;
            break;
        }
    auto prepared = SpawnLauncher::prepare(launch, install, settings_.runRoot, settings_.inheritedEnvironment, settings_.sandbox);
    if (!prepared) {
        reportLaunchFailed(launch.attemptId, prepared.error().reason);
        return;
    }
    auto record = settings_.authorizeAndSpawn ? settings_.authorizeAndSpawn(launch, *prepared)
                                              : std::expected<SpawnRecord, SpawnLaunchFailure>(std::unexpected(SpawnLaunchFailure{}));
    if (!record) {
        reportLaunchFailed(launch.attemptId, "spawn_failed");
        return;
    }
    if (!record->disclaimApplied) {
        (void)ProcessHost::terminate(*record, settings_.terminationPolicy);
        (void)ProcessHost::waitForExit(*record, exitWaitSeconds);
        reportLaunchFailed(launch.attemptId, "disclaim_unavailable");
        return;
    }
    if (!SpawnRecovery(ledgerDirectory()).record(launch.attemptId, *record)) {
        (void)ProcessHost::terminate(*record, settings_.terminationPolicy);
        reportLaunchFailed(launch.attemptId, "recovery_record_failed");
        return;
    }
    auto reply = supervise("launched", JSONValue(JSONValue::Object{{"attempt_id", JSONValue(launch.attemptId)}}));
    if (reply && isTrue(reply->member("ok"))) {
        const int64_t limit = std::max<int64_t>(1, launch.timeLimitSec);
        live_[launch.attemptId] = LiveRun{launch, *record, prepared->outputPath, prepared->workspace, wallNow() + limit * 1000};
        settings_.log("spawn: " + launch.attemptId + " launched " + launch.provider + " tier=" + launch.tier +
                      " pid=" + std::to_string(record->pid));
        return;
    }
    (void)ProcessHost::terminate(*record, settings_.terminationPolicy);
    const auto code = ProcessHost::waitForExit(*record, exitWaitSeconds);
    (void)supervise("exited", JSONValue(JSONValue::Object{{"attempt_id", JSONValue(launch.attemptId)}, {"exit_code", exitCodeValue(code)}}));
    settings_.log("spawn: " + launch.attemptId + " launch acknowledgement refused (" + textOr(reply, "code", "?") + "); stopped");
}

void SpawnSupervisorDriver::reportLaunchFailed(const std::string& attemptId, const std::string& reason) {
    auto reply = supervise("launch_failed", JSONValue(JSONValue::Object{{"attempt_id", JSONValue(attemptId)}, {"reason", JSONValue(reason)}}));
    settings_.log("spawn: " + attemptId + " launch_failed " + reason + " state=" + textOr(reply, "state", "?"));
}

void SpawnSupervisorDriver::abortLiveRun(const SpawnDispatchAction& action, CoreRuntime& runtime) {
    queue_->async([self = shared_from_this(), action, &runtime] {
        auto found = self->live_.find(action.attemptId);
        if (found == self->live_.end() || found->second.launch.runId != action.runId) return;
        const LiveRun run = found->second;
        auto consumed = consumeAbortAction(action, runtime, run.record);
        if (!consumed) {
            self->settings_.log("spawn: cancellation authority refused");
            return;
        }
        if (!*consumed) return;
        // The core is free again; the grace periods are waited out here.
        const TerminationOutcome outcome = ProcessHost::completeTermination(run.record, **consumed, self->settings_.terminationPolicy);
        const auto code = ProcessHost::waitForExit(run.record, exitWaitSeconds);
        self->finishRun(action.attemptId, run, code, "cancelled", outcome.kind == TerminationOutcome::Kind::terminationUnconfirmed);
    });
}

void SpawnSupervisorDriver::applySteps(const std::string& applyId, const JSONValue& first) {
    queue_->async([self = shared_from_this(), applyId, first] { self->relaySteps(applyId, first); });
}

void SpawnSupervisorDriver::relaySteps(const std::string& applyId, JSONValue step) {
    VAZADAR_DCHECK_ON(*queue_);
    auto kindOf = [](const JSONValue& value) { return text(value.member("kind")); };
    auto ended = [&](const JSONValue& at) { settings_.log("spawn: apply " + applyId + " ended at " + kindOf(at).value_or("none")); };
    auto refused = [&] { settings_.log("spawn: apply " + applyId + " step refused"); };
    // The folders the apply may touch, as the core names them for this apply.
    auto rootsReply = supervise("apply_roots", JSONValue(JSONValue::Object{{"apply_id", JSONValue(applyId)}}));
    WorkspaceReport::ApplyRoots roots;
    if (rootsReply) {
        roots.workspaceRoot = text(rootsReply->member("workspace_root")).value_or("");
        roots.targetRoot = text(rootsReply->member("target_root")).value_or("");
        roots.stagingRoot = text(rootsReply->member("staging_root")).value_or("");
    }
    auto applyIdText = WorkspaceReport::jsonFragmentText(JSONValue(applyId));
    for (int done = 0;;) {
        const auto kind = kindOf(step);
        if (!kind || *kind == "complete" || *kind == "recoverable") return ended(step);
        const bool executed = !roots.targetRoot.empty() && WorkspaceReport::performStep(step, roots);
        auto actionText = WorkspaceReport::canonicalStepText(step);
        if (!actionText || !applyIdText) return refused();
        // The outcome goes with the step, so the core never plans on top of a step that failed.
        const std::string request = "{\"apply_id\":" + *applyIdText + ",\"action\":" + *actionText +
                                    ",\"executed\":" + (executed ? "true" : "false") + "}";
        auto reply = settings_.supervisorCall ? settings_.supervisorCall("apply_step", request) : std::nullopt;
        const JSONValue* ok = reply ? reply->member("ok") : nullptr;
        if (!ok || !ok->boolValue() || !*ok->boolValue()) return refused();
        ++done;
        if (!executed) {
            settings_.log("spawn: apply " + applyId + " " + *kind + " could not be executed; stopped");
            const JSONValue* next = reply->member("next");
            return ended(next && next->objectValue() ? *next : step);
        }
        const JSONValue* next = reply->member("next");
        if (!next || !next->objectValue()) return ended(step);
        step = *next;
        if (done >= applyStepBudget) return ended(step);
    }
}

void SpawnSupervisorDriver::stopAllRuns() {
    queue_->sync([&] {
        const auto snapshot = live_;
        if (snapshot.empty()) return;
        // Each run is terminated on a thread of its own, a few at a time; the reports follow in order.
        std::vector<std::pair<std::string, LiveRun>> runs(snapshot.begin(), snapshot.end());
        std::vector<std::pair<TerminationOutcome, std::optional<int32_t>>> ends(runs.size());
        for (size_t begin = 0; begin < runs.size(); begin += stopParallelism) {
            std::vector<std::future<void>> batch;
            for (size_t i = begin; i < std::min(runs.size(), begin + stopParallelism); ++i)
                batch.push_back(std::async(std::launch::async, [&, i] {
                    ends[i].first = ProcessHost::terminate(runs[i].second.record, settings_.terminationPolicy);
                    ends[i].second = ProcessHost::waitForExit(runs[i].second.record, exitWaitSeconds);
                }));
            for (auto& done : batch) done.get();
        }
        for (size_t i = 0; i < runs.size(); ++i)
            finishRun(runs[i].first, runs[i].second, ends[i].second, "helper_stopping",
                      ends[i].first.kind == TerminationOutcome::Kind::terminationUnconfirmed);
    });
}

}  // namespace vazadar
