#include "VazadarIntegration/Remote/RemoteZCodeHooksScript.hpp"

#include "VazadarIntegration/Remote/RemoteHookConfigScript.hpp"

namespace vazadar {

namespace {

// Vazadar's process handlers of ~/.zcode/cli/config.json are added or removed, hooks the user
// left switched off are never switched on, and what the removal leaves empty goes again.
constexpr std::string_view program = R"py(
HOOKS_KEYS = ("enabled", "timeoutMs", "maxOutputBytes", "events")


def flag(value, name):
    if value is not None and not isinstance(value, bool):
        raise ValueError("invalid " + name)


def positive(value, name):
    if value is not None and (isinstance(value, bool) or not isinstance(value, (int, float))
                              or not math.isfinite(value) or value <= 0):
        raise ValueError("invalid " + name)


def check_handler(handler):
    if not isinstance(handler, dict) or handler.get("type") not in ("process", "command") \
            or not isinstance(handler.get("command"), str) or not handler["command"]:
        raise ValueError("invalid hook handler")
    if "statusMessage" in handler and (not isinstance(handler["statusMessage"], str) or not handler["statusMessage"]):
        raise ValueError("invalid statusMessage")
    flag(handler.get("enabled"), "enabled")
    positive(handler.get("timeoutMs"), "timeoutMs")
    if handler["type"] == "process":
        args = handler.get("args")
        if args is not None and (not isinstance(args, list) or not all(isinstance(a, str) for a in args)):
            raise ValueError("invalid args")
    else:
        flag(handler.get("async"), "async")
        positive(handler.get("timeout"), "timeout")
        shell = handler.get("shell")
        if shell is not None and shell is not True and (not isinstance(shell, str) or not shell):
            raise ValueError("invalid shell")


def parse(text):
    root, end = decoder.raw_decode(text, skip(text, 0))
    if skip(text, end) != len(text):
        raise ValueError("extra data after JSON")
    if not isinstance(root, dict):
        raise ValueError("config.json must be an object")
    if "hooks" not in root:
        return root
    section = root["hooks"]
    if not isinstance(section, dict) or any(key not in HOOKS_KEYS for key in section):
        raise ValueError("invalid hooks keys")
    flag(section.get("enabled"), "enabled")
    positive(section.get("timeoutMs"), "timeoutMs")
    positive(section.get("maxOutputBytes"), "maxOutputBytes")
    if "events" not in section:
        return root
    if not isinstance(section["events"], dict) or any(key not in events for key in section["events"]):
        raise ValueError("invalid events")
    for groups in section["events"].values():
        if not isinstance(groups, list):
            raise ValueError("event hooks must be arrays")
        for group in groups:
            if not isinstance(group, dict) or any(key not in ("matcher", "hooks") for key in group):
                raise ValueError("invalid group keys")
            if "matcher" in group and (not isinstance(group["matcher"], str) or not group["matcher"]):
                raise ValueError("invalid matcher")
            if not isinstance(group.get("hooks"), list) or not group["hooks"]:
                raise ValueError("invalid hook group")
            for handler in group["hooks"]:
                check_handler(handler)
    return root


def installed(event):
    return {"type": "process", "command": commands[event], "args": [event, "zcode"], "timeoutMs": 3000,
            "vazadar_remote": "1"}


def own(handler, event):
    return isinstance(handler, dict) and event in commands and handler.get("vazadar_remote") == "1" \
        and handler.get("type") == "process" and handler.get("command") == commands[event] \
        and handler.get("args") == [event, "zcode"]


def group(event):
    return json.dumps({"hooks": [installed(event)]}, separators=(",", ":"), ensure_ascii=False)


def events_entry(text):
    section = member(root_members(text), "hooks")
    if section is None or not isinstance(section[4], dict):
        return section, None
    return section, member(entries(text, section[2]), "events")


def event_table(text):
    return events_entry(text)[1]


def set_member(text, start, key, value):
    members = entries(text, start)
    found = member(members, key)
    if found is not None:
        return text[:found[2]] + value + text[found[3]:]
    piece = json.dumps(key) + ":" + value
    if members:
        return text[:members[-1][3]] + "," + piece + text[members[-1][3]:]
    return text[:start + 1] + piece + text[start + 1:]


def remove_member(text, start, key):
    members = entries(text, start)
    return cut(text, deletion_ranges(members, {i for i, m in enumerate(members) if m[0] == key}))


def merge(text):
    root = parse(text)
    section = root.get("hooks") or {}
    enabled = section.get("enabled") is True
    configured = section.get("events") or {}
    for event, groups in configured.items():
        for value in groups:
            for handler in value["hooks"]:
                if not own(handler, event) and not enabled:
                    raise ValueError("dormant user hooks; enabling them was refused")
    if enabled and all([h for g in configured.get(e, []) for h in g["hooks"] if own(h, e)] == [installed(e)]
                       for e in events):
        return text
    text = strip(text)
    if member(root_members(text), "hooks") is None:
        text = set_member(text, skip(text, 0), "hooks", "{}")
    text = set_member(text, member(root_members(text), "hooks")[2], "enabled", "true")
    if events_entry(text)[1] is None:
        text = set_member(text, member(root_members(text), "hooks")[2], "events", "{}")
    for event in events:
        events_start = events_entry(text)[1][2]
        present = member(entries(text, events_start), event)
        if present is None:
            text = set_member(text, events_start, event, "[" + group(event) + "]")
            continue
        groups = entries(text, present[2])
        if groups:
            text = text[:groups[-1][3]] + "," + group(event) + text[groups[-1][3]:]
        else:
            text = text[:present[2] + 1] + group(event) + text[present[2] + 1:]
    parse(text)
    return text


def cleanup(text, recorded):
    before = parse(recorded)
    before_hooks = before.get("hooks") if isinstance(before.get("hooks"), dict) else None
    before_events = (before_hooks or {}).get("events")
    section, events_member = events_entry(text)
    if events_member is not None:
        for event, _, _, _, value in entries(text, events_member[2]):
            if value == [] and event not in (before_events or {}):
                text = remove_member(text, events_entry(text)[1][2], event)
        section, events_member = events_entry(text)
        if events_member[4] == {} and (before_hooks is None or "events" not in before_hooks):
            text = remove_member(text, section[2], "events")
    section, events_member = events_entry(text)
    if section is not None:
        current = parse(text)["hooks"]
        if current.get("enabled") is True and current.get("events") == before_events:
            if before_hooks is not None and "enabled" in before_hooks:
                text = set_member(text, section[2], "enabled", json.dumps(before_hooks["enabled"]))
            else:
                text = remove_member(text, section[2], "enabled")
        section = member(root_members(text), "hooks")
        if section[4] == {} and before_hooks is None:
            text = remove_member(text, skip(text, 0), "hooks")
    parse(text)
    return text


def main():
    current, saved, baseline = load()
    mode = mode_of(hooks) if current is not None else 0o600
    if current is not None and mode & 0o222 == 0:
        raise OSError("config.json is read-only; left unchanged")
    text = text_of(current)
    stripped = strip(text)
    present = stripped != text
    if install:
        merged = merged_bytes(text)
        record = None
        if not present:
            record = restoration_record(current, mode)
        if read(hooks, LIMIT) != current:
            raise OSError("config.json changed concurrently; retry")
        if record is not None:
            write(restore, record, 0o600)
        finish_install(current, merged, saved, present, mode)
        print("vazadar: ZCode display hooks installed; start a new CLI session on this host.")
    else:
        target = stripped.encode("utf-8") if present else current
        target_mode = mode
        if baseline is not None and present:
            if installs_into(baseline[0], text):
                target, target_mode = baseline
            else:
                target = cleanup(stripped, text_of(baseline[0])).encode("utf-8")
        elif saved is not None and present:
            if installs_into(saved, text):
                target = saved
        finish_removal(current, target, target_mode)
)py";

}  // namespace

const std::vector<std::string>& RemoteZCodeHooksScript::events() {
    static const std::vector<std::string> names{"SessionStart", "UserPromptSubmit",   "PreToolUse", "PermissionRequest",
                                                "PostToolUse",  "PostToolUseFailure", "Stop"};
    return names;
}

std::expected<std::string, RemoteHostError> RemoteZCodeHooksScript::text(const std::string& alias, bool install) {
    return RemoteHookConfigScript::text({.name = "ZCode",
                                         .configFile = ".zcode/cli/config.json",
                                         .helperName = "vazadar-zcode-hook",
                                         .events = events(),
                                         .commands = "{e:str(helper) for e in events}",
                                         .extraImports = ",math",
                                         .program = program},
                                        alias, install);
}

}  // namespace vazadar
