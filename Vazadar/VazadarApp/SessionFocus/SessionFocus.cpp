#include "Vazadar/VazadarApp/SessionFocus/SessionFocus.hpp"

#include "Vazadar/VazadarApp/SessionFocus/ClaudeSessionRegistry.hpp"
#include "Vazadar/VazadarApp/SessionFocus/SessionLinkPolicy.hpp"
#include "Vazadar/VazadarApp/SessionFocus/TerminalFocusRequest.hpp"
#include "Vazadar/VazadarApp/SessionFocus/ZCodeTaskRowSelection.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityConversationFocus.hpp"
#include "VazadarContracts/Session/AgentKind.hpp"
#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

namespace {

constexpr double zcodeBudget = 0.5;
constexpr double kimiBudget = 6.0;
constexpr double kimiSettle = 3.0;
constexpr double antigravityTimeout = 1.5;

std::string lastPathComponent(const std::string& path) {
    auto trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    auto slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

}  // namespace

std::optional<std::string> SessionFocus::hostAppBundleIdentifier(const AgentKind& agent) {
    if (agent == AgentKind::codex) return "com.openai.codex";
    if (agent == AgentKind::zcode) return "dev.zcode.app";
    if (agent == AgentKind::antigravity) return "com.google.antigravity";
    if (agent == AgentKind::kimiCode) return "com.kimi.code.desktop";
    return std::nullopt;
}

SessionFocus::SessionFocus(Dependencies deps)
    : deps_(std::move(deps)),
      zcodeWorker_(deps_.clock),
      kimiWorker_(deps_.clock),
      terminalQueue_(std::string(kApplicationIdentifierPrefix) + ".app.terminal-focus"),
      antigravityQueue_(std::string(kApplicationIdentifierPrefix) + ".app.antigravity-focus") {}

SessionFocus::~SessionFocus() { shutdown(); }

void SessionFocus::cancelTerminalTask() {
    if (terminalCancelled_) terminalCancelled_->store(true);
    terminalCancelled_.reset();
}

void SessionFocus::cancelAntigravityTask() {
    if (antigravityCancelled_) antigravityCancelled_->cancel();
    antigravityCancelled_.reset();
}

void SessionFocus::shutdown() {
    cancelTerminalTask();
    cancelAntigravityTask();
    zcodeWorker_.cancel();
    kimiWorker_.cancel();
}

void SessionFocus::noteKeyInput() {
    zcodeWorker_.cancel();
    kimiWorker_.cancel();
    if (deps_.stampInputTime) deps_.stampInputTime();
    if (deps_.notePadInput) deps_.notePadInput();
}

void SessionFocus::focusSession(const SessionSnapshot& session) {
    if (deps_.demoScenePlaying && deps_.demoScenePlaying()) return;
    if (!session.agent.isExternal() && !session.isLocal()) return;
    zcodeWorker_.cancel();
    kimiWorker_.cancel();
    if (deps_.acknowledgeSession) deps_.acknowledgeSession(session.uid());
    cancelTerminalTask();
    cancelAntigravityTask();
    auto request = TerminalFocusRequest::fromSnapshot(session);
    if (!request || !deps_.terminalTabFocus) {
        focusSessionHost(session);
        return;
    }
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    terminalCancelled_ = cancelled;
    std::weak_ptr<SessionFocus> weak = weak_from_this();
    auto focuser = deps_.terminalTabFocus;
    auto* main = deps_.main;
    terminalQueue_.async([weak, focuser, main, cancelled, request = *request, session] {
        auto outcome = focuser->focus(request, [cancelled] { return cancelled->load(); });
        if (cancelled->load()) return;
        main->post([weak, cancelled, outcome, session] {
            auto self = weak.lock();
            if (!self || cancelled->load()) return;
            auto uid = session.uid();
            if (outcome == TerminalFocusOutcome::focused) {
                self->deps_.log("tap " + uid + ": terminal tab selected");
                return;
            }
            self->deps_.log("tap " + uid + ": exact tab " + std::string(rawValue(outcome)) + "; activating the app");
            if (outcome == TerminalFocusOutcome::denied && !self->automationDeniedNoticeShown_) {
                self->automationDeniedNoticeShown_ = true;
                if (self->deps_.setLastError) self->deps_.setLastError(std::string(terminalDeniedNotice));
            }
            self->focusSessionHost(session);
        });
    });
}

void SessionFocus::focusSessionHost(const SessionSnapshot& session) {
    bool local = session.isLocal();
    if (!session.agent.isExternal() && !local) return;
    auto uid = session.uid();
    bool inCmux = local && session.cmuxWorkspaceID && session.cmuxPanelID;
    std::optional<URL> link;
    std::string source = "-";
    if (!inCmux && session.openURL) {
        link = session.openURL;
        source = "tracker";
    }
    if (!inCmux && local && !link && session.agent == AgentKind::claudeCode && session.pid) {
        link = ClaudeSessionRegistry::sessionLink(*session.pid, session.id, deps_.claudeConfigDirectory);
        source = "sessions/" + std::to_string(*session.pid) + ".json";
    }
    std::string openResult;
    if (!link) {
        openResult = "no link";
    } else if (SessionLinkPolicy::isStateChangingRoute(*link)) {
        openResult = "refused (state-changing route)";
    } else if (!SessionLinkPolicy::hasOpenableScheme(*link)) {
        openResult = "refused (scheme not allowed)";
    } else {
        openResult = deps_.openSessionURL && deps_.openSessionURL(*link) ? "opened" : "open failed";
    }

    std::string activation;
    auto activateApp = [&](const std::string& bundle) -> std::optional<int32_t> {
        return deps_.activateApp ? deps_.activateApp(bundle) : std::nullopt;
    };
    auto activateHost = [&](int32_t pid) { return deps_.activateHostOfPID && deps_.activateHostOfPID(pid); };
    if (!local) {
        activation = "not local";
    } else {
        bool done = false;
        if (inCmux) {
            if (session.pid && activateHost(*session.pid)) {
                activation = "terminal host of pid " + std::to_string(*session.pid);
                done = true;
            } else if (activateApp(std::string(cmuxBundleIdentifier))) {
                activation = "terminal " + std::string(cmuxBundleIdentifier) + " activated";
                done = true;
            }
        }
        if (!done) {
            auto bundle = hostAppBundleIdentifier(session.agent);
            std::optional<int32_t> appPID = bundle ? activateApp(*bundle) : std::nullopt;
            if (appPID) {
                activation = *bundle + " activated";
                if (session.agent == AgentKind::zcode) {
                    auto title = deps_.zcodeTaskTitle ? deps_.zcodeTaskTitle(session.id) : std::nullopt;
                    auto access = deps_.accessibility;
                    int32_t pid = *appPID;
                    std::string taskID = session.id;
                    zcodeWorker_.start(zcodeBudget, [access, pid, taskID, title](ZCodeFocusBudget& budget) {
                        ZCodeAccessibilityTree tree(access, false);
                        selectZCodeTaskRow(pid, taskID, title, tree, budget);
                    });
                } else if (session.agent == AgentKind::kimiCode) {
                    startKimiFocus(session, *appPID);
                } else if (session.agent == AgentKind::antigravity) {
                    startAntigravityFocus(session);
                }
            } else if (session.pid) {
                activation = "host of pid " + std::to_string(*session.pid) + " -> " +
                             (activateHost(*session.pid) ? "true" : "false");
            } else {
                activation = "no host";
            }
        }
    }
    deps_.log("tap " + uid + ": link " + (link ? link->absoluteString : std::string("none")) + " (" + source +
              ") -> " + openResult + "; activate " + activation);
}

void SessionFocus::startAntigravityFocus(const SessionSnapshot& session) {
    auto route = AntigravityConversationRoute::make(session.agent, session.id);
    if (!route) return;
    cancelAntigravityTask();
    auto cancelled = std::make_shared<AntigravityCancellationFlag>();
    antigravityCancelled_ = cancelled;
    if (!antigravityFocus_) {
        antigravityFocus_ = deps_.focusAntigravityConversation;
        if (!antigravityFocus_) {
            // One environment for every press, so its app lookup keeps what it learnt.
            auto environment = std::make_shared<const AntigravityConversationFocus::Environment>(
                AntigravityConversationFocus::Environment::makeDefault());
            antigravityFocus_ = [environment](const AntigravityConversationRoute& r,
                                              const AntigravityCancellationFlag& flag) {
                return AntigravityConversationFocus::select(r, antigravityTimeout, flag, *environment);
            };
        }
    }
    auto focus = antigravityFocus_;
    std::weak_ptr<SessionFocus> weak = weak_from_this();
    auto* main = deps_.main;
    auto uid = session.uid();
    antigravityQueue_.async([weak, main, focus, cancelled, route = *route, uid] {
        auto outcome = focus(route, *cancelled);
        if (cancelled->isCancelled()) return;
        main->post([weak, cancelled, outcome, route, uid] {
            auto self = weak.lock();
            if (!self || cancelled->isCancelled()) return;
            self->deps_.log("tap " + uid + ": antigravity route " + route.path() + " -> " +
                            std::string(toString(outcome)));
        });
    });
}

void SessionFocus::startKimiFocus(const SessionSnapshot& session, int32_t appPID) {
    auto uid = session.uid();
    auto title = deps_.kimiSessionTitle ? deps_.kimiSessionTitle(session.id) : std::nullopt;
    if (!title) {
        deps_.log("tap " + uid + ": kimi sidebar row -> no Kimi title");
        return;
    }
    KimiSessionFocusRequest request{appPID, *title, std::nullopt};
    if (session.cwd) request.workspace = lastPathComponent(*session.cwd);
    auto focus = deps_.focusKimiSession;
    if (!focus) {
        auto access = deps_.accessibility;
        auto log = deps_.log;
        auto clock = deps_.clock;
        KimiReloadGate* gate = &gate_;
        focus = [access, log, clock, gate, uid](const KimiSessionFocusRequest& r, const ZCodeFocusBudget& budget) {
            auto environment = KimiCodeSessionFocus::Environment::standard();
            environment.log = log;
            if (clock) environment.now = clock;
            return KimiCodeSessionFocus::reloadPage(r, budget, *gate, uid, kimiSettle, access, environment);
        };
    }
    auto log = deps_.log;
    kimiWorker_.start(kimiBudget, [focus, log, uid, request](ZCodeFocusBudget& budget) {
        auto outcome = focus(request, budget);
        log("tap " + uid + ": kimi sidebar row -> " + std::string(KimiCodeSessionFocus::rawValue(outcome)));
    });
}

}  // namespace vazadar
