#pragma once
// The spool hook of a remote host: run as `sh <script> <HookEvent> [agent]` with the hook input
// on standard input, it appends one record of allow-listed fields to
// ~/.local/state/vazadar/events.ndjson while the spool-enabled marker exists. Codex and ZCode
// input is checked and bounded by python3 first. It never fails its agent: every refusal
// exits 0 without output.
#include <string>

namespace vazadar {

class RemoteSpoolScript {
public:
    RemoteSpoolScript() = delete;

    // The script for a host alias; the alias is not checked here (the callers check it).
    static std::string text(const std::string& host);
};

// The free form of `RemoteSpoolScript::text`.
inline std::string spoolScriptText(const std::string& host) { return RemoteSpoolScript::text(host); }

}  // namespace vazadar
