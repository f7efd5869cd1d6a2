#include "VazadarIntegration/Remote/RemoteCodexHooksScript.hpp"

#include "VazadarContracts/Session/HookEventName.hpp"
#include "VazadarIntegration/Remote/RemoteHookConfigScript.hpp"

namespace vazadar {

namespace {

// Only Vazadar's own groups and handlers of ~/.codex/hooks.json change.
constexpr std::string_view program = R"py(

def parse(text):
    root, end = decoder.raw_decode(text, skip(text, 0))
    if skip(text, end) != len(text):
        raise ValueError("extra data after JSON")
    if not isinstance(root, dict):
        raise ValueError("hooks.json must be an object")
    hooks_value = root.get("hooks")
    if "hooks" in root and not isinstance(hooks_value, dict):
        raise ValueError("hooks must be an object")
    for groups in (hooks_value or {}).values():
        if not isinstance(groups, list):
            raise ValueError("event hooks must be arrays")
        for group in groups:
            if not isinstance(group, dict) or not isinstance(group.get("hooks"), list) or not group["hooks"]:
                raise ValueError("invalid hook group")
            for handler in group["hooks"]:
                if not isinstance(handler, dict):
                    raise ValueError("invalid hook handler")
    return root


def event_table(text):
    return member(root_members(text), "hooks")


def own(handler, event):
    return isinstance(handler, dict) and handler.get("type") == "command" and event in commands \
        and handler.get("command") == commands[event]


def group(event):
    return json.dumps({"hooks": [{"type": "command", "command": commands[event], "timeout": 3, "async": True}]},
                      separators=(",", ":"), ensure_ascii=False)


def event_members(names):
    return ",".join(json.dumps(name) + ":[" + group(name) + "]" for name in names)


def merge(text):
    text = strip(text)
    root = skip(text, 0)
    members = entries(text, root)
    hooks_entry = member(members, "hooks")
    inserts = []
    if hooks_entry is None:
        body = '"hooks":{' + event_members(events) + "}"
        inserts.append((members[-1][3], "," + body) if members else (root + 1, body))
    else:
        present = entries(text, hooks_entry[2])
        missing = []
        for event in events:
            entry = member(present, event)
            if entry is None:
                missing.append(event)
                continue
            groups = entries(text, entry[2])
            inserts.append((groups[-1][3], "," + group(event)) if groups else (entry[2] + 1, group(event)))
        if missing:
            body = event_members(missing)
            inserts.append((present[-1][3], "," + body) if present else (hooks_entry[2] + 1, body))
    for position, piece in sorted(inserts, key=lambda item: item[0], reverse=True):
        text = text[:position] + piece + text[position:]
    parse(text)
    return text


def main():
    current, saved, baseline = load()
    text = text_of(current)
    stripped = strip(text)
    present = stripped != text
    mode = mode_of(hooks) if current is not None else 0o600
    if install:
        merged = merged_bytes(text)
        if not present:
            write(restore, restoration_record(current, mode), 0o600)
        finish_install(current, merged, saved, present, mode)
        print("vazadar: Codex hooks installed; on this host, open interactive Codex and review/trust them with /hooks. config.toml was not changed.")
    else:
        target = stripped.encode("utf-8") if present else current
        target_mode = mode
        if baseline is not None and present:
            if installs_into(baseline[0], text):
                target, target_mode = baseline
        elif baseline is None and saved is not None and present:
            if installs_into(saved, text):
                target = saved
        finish_removal(current, target, target_mode)
)py";

}  // namespace

std::expected<std::string, RemoteHostError> RemoteCodexHooksScript::text(const std::string& alias, bool install) {
    std::vector<std::string> events;
    for (const auto& event : HookEventName::codexEvents()) events.push_back(event.rawValue);
    return RemoteHookConfigScript::text({.name = "Codex",
                                         .configFile = ".codex/hooks.json",
                                         .helperName = "vazadar-codex-hook",
                                         .events = std::move(events),
                                         .commands = "{e:shlex.quote(str(helper))+' '+e+' codex' for e in events}",
                                         .extraImports = "",
                                         .program = program},
                                        alias, install);
}

}  // namespace vazadar
