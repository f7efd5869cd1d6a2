#include "Vazadar/VazadarApp/Agents/AgentNotices.hpp"

#include "Vazadar/VazadarApp/Agents/AgentConfigFolders.hpp"
#include "VazadarContracts/Session/HookEventName.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"

namespace vazadar {

namespace {

using K = IntegrationStatus::Kind;

bool installedLike(const AgentPaneModel& pane) {
    return pane.status && (pane.status->kind() == K::installed || pane.status->kind() == K::needsReview ||
                           pane.status->kind() == K::needsRestartOfSessions);
}

AgentNotices::Notice callout(AgentNotices::Callout c) { return {AgentNotices::Kind::callout, std::move(c)}; }

// The shell's quoting of a path between single quotes.
std::string singleQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

}  // namespace

std::string AgentNotices::sessionFooter(const std::vector<SessionSnapshot>& sessions) {
    std::string out;
    for (size_t i = 0; i < sessions.size() && i < 4; ++i) {
        if (i) out += "  \u00B7  ";
        out += sessions[i].title;
    }
    return out;
}

std::string AgentNotices::hookTestCommand() {
    const auto config = AppPaths::applicationSupport() / "claude-plugin" / "vazadar" / "hooks" / "curl" / "UserPromptSubmit.rc";
    return "/usr/bin/curl -q -s -o /dev/null -w '%{http_code}\\n' --noproxy '*' -H 'Expect:' -m 2 "
           "-X POST --data-binary '{\"hook_event_name\":\"VazadarPing\"}' -K " +
           singleQuoted(config.string());
}

std::string AgentNotices::privacyNote(const AgentPaneModel& pane) {
    const auto& id = pane.id();
    if (id == AgentKind::claudeCode)
        return "The plugin sends session events over a private socket on this computer. Prompts, tool input and tool "
               "output are dropped on arrival and never stored.";
    if (id == AgentKind::codex)
        return "Optional hooks send session events over a private socket on this computer only when installed. Vazadar "
               "reads thread files and native status from an already running local Codex server. An explicit server "
               "address can use loopback WebSocket. It never starts or resumes work, changes Codex config.toml, or "
               "trusts hooks for you.";
    if (id == AgentKind::zcode)
        return "Vazadar reads ZCode's task files without changing them. Task text and titles stay on this computer. One "
               "hook in ~/.zcode/cli/config.json sends permission requests over a private socket on this computer.";
    if (id == AgentKind::kimiCode)
        return "To answer through Kimi's server, Vazadar reads the server's access token from your Kimi Code folder and "
               "uses it only for that connection on this computer. Vazadar never logs, copies or sends the token, and "
               "never puts it in a link. It never starts or stops a Kimi server and never changes the token.";
    if (pane.externalAccess)
        return pane.descriptor.displayName +
               " sends its sessions over a private socket on this computer. Regenerate the Adapter API token to cut off "
               "every adapter at once.";
    return "";
}

std::vector<AgentNotices::Notice> AgentNotices::make(const AgentPaneModel& pane, const AgentsModel& model, Date now) {
    std::vector<Notice> out;
    const auto& id = pane.id();
    if (id == AgentKind::claudeCode) {
        const auto [before, silent] = pane.unhookedLocalSessions();
        if (installedLike(pane) && !before.empty()) {
            Callout c;
            c.symbol = "arrow.clockwise.circle";
            c.highlighted = true;
            c.title = before.size() == 1 ? "Restart 1 session for live text"
                                         : "Restart " + std::to_string(before.size()) + " sessions for live text";
            c.text = "These sessions started before the plugin was installed. Their state is tracked, but live text "
                     "appears only after you restart them in Claude Code.";
            c.footer = sessionFooter(before);
            out.push_back(callout(std::move(c)));
        }
        if (installedLike(pane) && !silent.empty()) {
            Callout c;
            c.symbol = "wifi.slash";
            c.highlighted = true;
            c.title = "No hook events received";
            c.text = "These sessions started after the plugin was installed, but Vazadar has not received a hook event "
                     "from them. Their hooks run where Claude Code runs. In a sandbox or remote shell that cannot reach "
                     "Vazadar, the keys show their state but no live text, and restarting them does not help. To check, "
                     "copy the test command and run it where your agent runs (its shell, sandbox or remote machine). It "
                     "sends a harmless test event and prints 200 when the hooks can reach Vazadar. Any other result means "
                     "that environment cannot reach Vazadar: 000 means no connection, and a curl error usually means the "
                     "plugin's config file is not on that machine.";
            if (pane.lastHookError) c.text += " " + pane.lastHookError->lastErrorText(now) + ".";
            c.footer = sessionFooter(silent);
            c.button = Button::copyTestCommand;
            c.buttonTitle = "Copy test command";
            out.push_back(callout(std::move(c)));
        }
        out.push_back({Kind::backgroundSessions, std::nullopt});
        return out;
    }
    if (id == AgentKind::codex) {
        Callout c;
        const auto kind = pane.status ? std::optional(pane.status->kind()) : std::nullopt;
        if (kind == K::needsReview) {
            c = {"hand.raised", false, "Trust the Vazadar hooks in Codex",
                 "Hooks are optional: they add a compacting state and slightly earlier updates. Codex runs new or "
                 "changed hooks only after you review them. Session state and text already work without them.",
                 {"Open Codex \u203A Settings \u203A Hooks.",
                  "Review the " + std::to_string(HookEventName::codexEvents().size()) + " Vazadar hooks and trust them.",
                  "Send a prompt to check that the optional hooks are delivering."},
                 std::nullopt, Button::openCodex, "Open Codex", pane.toolFound};
        } else if ((kind == K::installed || kind == K::needsRestartOfSessions) && pane.hooksDelivering) {
            c = {"checkmark.seal", false, "Optional hooks trusted and delivering",
                 "The optional hooks add a compacting state and slightly earlier updates. If you edit or reinstall them, "
                 "Codex asks you to review them again."};
        } else if (kind == K::installed || kind == K::needsRestartOfSessions) {
            c = {"checkmark.circle", false, "Optional hooks installed",
                 "The optional hooks add a compacting state and slightly earlier updates. They report here with the next "
                 "Codex turn; review them in Codex if they have not been trusted."};
        } else {
            c = {"bolt.horizontal.circle", false, "Ready with nothing to install",
                 "Vazadar reads Codex thread files and Codex\u2019s own signals. Optional hooks add a compacting state "
                 "and slightly earlier updates; text comes from the thread files."};
        }
        out.push_back(callout(std::move(c)));
        return out;
    }
    if (id == AgentKind::zcode) {
        const auto folder = AgentConfigFolders::zcodeStorageDisplay(AgentConfigFolders::processEnvironment());
        out.push_back(callout({"doc.text.magnifyingglass", false, "Reads " + folder + ", one hook for keypad approvals",
                               "Vazadar follows ZCode tasks from their files. Nothing to set up: start a task in ZCode "
                               "and it gets a key."}));
        out.push_back({Kind::zcodeKeys, std::nullopt});
        return out;
    }
    if (id == AgentKind::kimiCode) {
        if (model.kimiServerRunning)
            out.push_back(callout({"checkmark.circle", false, "Kimi server",
                                   "Kimi server running. Its sessions can take keypad answers."}));
        else
            out.push_back(callout({"bolt.horizontal.circle", false, "Kimi server",
                                   "No Kimi server running. To answer from the keypad, start kimi web or kimi rc, or "
                                   "type /rc in a Kimi terminal session."}));
        out.push_back({Kind::kimiKeys, std::nullopt});
        out.push_back(callout({"info.circle", false, "Optional hooks",
                               "Hooks are optional: they add a compacting state and slightly earlier updates. They never "
                               "approve or deny anything. Session state and text already work without them."}));
        return out;
    }
    if (pane.externalAccess == ExternalAdapterAccess::awaitingUser) {
        Callout c{"hand.raised", true, "Wants to show sessions",
                  pane.descriptor.displayName +
                      " registered through the Adapter API. Its sessions stay off the keypad and out of the menu until "
                      "you allow it."};
        c.button = Button::allow;
        c.buttonTitle = "Allow";
        out.push_back(callout(std::move(c)));
    } else if (pane.externalAccess == ExternalAdapterAccess::denied) {
        out.push_back(callout({"nosign", false, "Denied", "Its sessions stay hidden. Switch it on in the list to show them."}));
    }
    return out;
}

}  // namespace vazadar
