#pragma once
// The sh script that installs or removes one agent's Vazadar hooks on a remote host: python3
// edits the agent's JSON configuration in place, span by span, keeps the file as it was before
// the install cycle to put back, and writes the spool hook the entries run. The file handling,
// the span editing and the install and removal steps are shared; the agent gives its paths, its
// events and the Python that reads, strips and merges its own format. Exit status 0 on success,
// 10 with a "vazadar: " line on standard error on any failure.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarIntegration/Remote/RemoteHostError.hpp"

namespace vazadar {

class RemoteHookConfigScript {
public:
    struct Agent {
        // "Codex": the script's comment and its removal line.
        std::string_view name;
        // The configuration file, relative to the home folder.
        std::string_view configFile;
        // The spool hook's file name under ~/.local/share/vazadar/remote-agents.
        std::string_view helperName;
        std::vector<std::string> events;
        // A Python expression: the command of each event's entry, by event.
        std::string_view commands;
        // Python modules beyond the shared ones.
        std::string_view extraImports;
        // The agent's Python: `parse(text)`, `event_table(text)` (the member holding the event
        // arrays, or None), `own(handler, event)` and `main()`, with whatever they need.
        std::string_view program;
    };

    RemoteHookConfigScript() = delete;

    // `invalidAlias` for an alias that breaks the rules, or "local" when installing.
    static std::expected<std::string, RemoteHostError> text(const Agent& agent, const std::string& alias, bool install);
};

}  // namespace vazadar
