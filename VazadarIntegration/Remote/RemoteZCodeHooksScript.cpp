#include "VazadarIntegration/Remote/RemoteZCodeHooksScript.hpp"

#include "VazadarIntegration/Remote/RemoteHosts.hpp"
#include "VazadarIntegration/Remote/RemoteSpoolScript.hpp"
#include "VazadarPlatform/Base/Base64.hpp"

namespace vazadar {

namespace {

constexpr std::string_view delimiter = "VAZADAR_REMOTE_CODEX_PY";

// Edits ~/.zcode/cli/config.json span by span: Vazadar's process handlers are added or
// removed, hooks the user left switched off are never switched on, and the configuration the
// install cycle started from is kept to put back.
constexpr std::string_view program = R"py(
LIMIT = 2 * 1024 * 1024
RECORD_LIMIT = 3 * 1024 * 1024
WHITE = " \t\r\n"
HOOKS_KEYS = ("enabled", "timeoutMs", "maxOutputBytes", "events")


def refuse_constant(name):
    raise ValueError("nonfinite JSON")


def unique_pairs(pairs):
    seen = {}
    for key, value in pairs:
        if key in seen:
            raise ValueError("duplicate JSON key: " + key)
        seen[key] = value
    return seen


decoder = json.JSONDecoder(object_pairs_hook=unique_pairs, parse_constant=refuse_constant)


def skip(text, i):
    while i < len(text) and text[i] in WHITE:
        i += 1
    return i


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


def entries(text, start):
    opener = text[start]
    closer = "}" if opener == "{" else "]"
    kind = "invalid object" if opener == "{" else "invalid array"
    found = []
    i = skip(text, start + 1)
    if i < len(text) and text[i] == closer:
        return found
    while True:
        begin = i
        key = None
        if opener == "{":
            key, i = decoder.raw_decode(text, i)
            if not isinstance(key, str):
                raise ValueError(kind)
            i = skip(text, i)
            if i >= len(text) or text[i] != ":":
                raise ValueError(kind)
            i = skip(text, i + 1)
        value_start = i
        value, i = decoder.raw_decode(text, i)
        found.append((key, begin, value_start, i, value))
        i = skip(text, i)
        if i < len(text) and text[i] == ",":
            i = skip(text, i + 1)
            continue
        if i < len(text) and text[i] == closer:
            return found
        raise ValueError(kind)


def deletion_ranges(members, remove):
    if not remove:
        return []
    if len(remove) == len(members):
        return [(members[0][1], members[-1][3])]
    ranges = []
    kept = 0
    while kept in remove:
        kept += 1
    if kept:
        ranges.append((members[0][1], members[kept][1]))
    for index in sorted(remove):
        if index > kept:
            ranges.append((members[index - 1][3], members[index][3]))
    return ranges


def member(members, name):
    for entry in members:
        if entry[0] == name:
            return entry
    return None


def cut(text, ranges):
    for start, end in sorted(ranges, reverse=True):
        text = text[:start] + text[end:]
    return text


def installed(event):
    return {"type": "process", "command": commands[event], "args": [event, "zcode"], "timeoutMs": 3000,
            "vazadar_remote": "1"}


def own(handler, event):
    return isinstance(handler, dict) and event in commands and handler.get("vazadar_remote") == "1" \
        and handler.get("type") == "process" and handler.get("command") == commands[event] \
        and handler.get("args") == [event, "zcode"]


def group(event):
    return json.dumps({"hooks": [installed(event)]}, separators=(",", ":"), ensure_ascii=False)


def root_members(text):
    return entries(text, skip(text, 0))


def events_entry(text):
    section = member(root_members(text), "hooks")
    if section is None or not isinstance(section[4], dict):
        return section, None
    return section, member(entries(text, section[2]), "events")


def strip(text):
    parse(text)
    _, events_member = events_entry(text)
    if events_member is None:
        return text
    ranges = []
    for event, _, groups_start, _, _ in entries(text, events_member[2]):
        groups = entries(text, groups_start)
        whole = set()
        for index, (_, _, group_start, _, value) in enumerate(groups):
            mine = [own(handler, event) for handler in value["hooks"]]
            if all(mine):
                whole.add(index)
            elif any(mine):
                handlers = entries(text, member(entries(text, group_start), "hooks")[2])
                ranges += deletion_ranges(handlers, {i for i, m in enumerate(mine) if m})
        ranges += deletion_ranges(groups, whole)
    result = cut(text, ranges)
    parse(result)
    return result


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


def check_links(path):
    for candidate in [path] + list(path.parents):
        if candidate == home.parent:
            break
        if candidate.is_symlink():
            raise OSError(str(path) + " has a symlink parent; left unchanged")


def read(path, limit):
    if path.is_symlink():
        raise OSError(str(path) + " is a symlink; left unchanged")
    try:
        fd = os.open(str(path), os.O_RDONLY | getattr(os, "O_NOFOLLOW", 0))
    except FileNotFoundError:
        return None
    with os.fdopen(fd, "rb") as handle:
        data = handle.read(limit + 1)
    if len(data) > limit:
        raise OSError(str(path) + " is too large")
    return data


def mode_of(path):
    return stat.S_IMODE(os.lstat(str(path)).st_mode)


def write(path, data, mode):
    check_links(path)
    path.parent.mkdir(parents=True, mode=0o700, exist_ok=True)
    fd, temporary = tempfile.mkstemp(prefix=".vazadar-", dir=str(path.parent))
    try:
        with os.fdopen(fd, "wb") as handle:
            handle.write(data)
            handle.flush()
            os.fchmod(handle.fileno(), mode)
            os.fsync(handle.fileno())
        os.replace(temporary, str(path))
    finally:
        if os.path.lexists(temporary):
            os.unlink(temporary)
    print("vazadar: wrote " + str(path))


def remove(path):
    if os.path.lexists(str(path)):
        os.unlink(str(path))
        print("vazadar: removed " + str(path))


def text_of(data):
    if data is None or not data.decode("utf-8").strip(WHITE):
        return "{}"
    return data.decode("utf-8")


def restoration(data):
    if data is None:
        return None
    record = json.loads(data.decode("utf-8"), object_pairs_hook=unique_pairs, parse_constant=refuse_constant)
    if not isinstance(record, dict) or sorted(record) != ["mode", "original"]:
        raise ValueError("invalid Vazadar restoration record")
    original = record["original"]
    if original is not None:
        if not isinstance(original, str):
            raise ValueError("invalid Vazadar restoration record")
        try:
            original = base64.b64decode(original.encode("ascii"), validate=True)
        except Exception:
            raise ValueError("invalid Vazadar restoration record")
    mode = record["mode"]
    if not isinstance(mode, int) or isinstance(mode, bool) or not 0 <= mode <= 0o7777:
        raise ValueError("invalid restoration mode")
    return original, mode


def main():
    for path in (hooks, backup, restore, helper, marker, state / "events.ndjson"):
        check_links(path)
    current = read(hooks, LIMIT)
    saved = read(backup, LIMIT)
    baseline = restoration(read(restore, RECORD_LIMIT))
    mode = mode_of(hooks) if current is not None else 0o600
    if current is not None and mode & 0o222 == 0:
        raise OSError("config.json is read-only; left unchanged")
    text = text_of(current)
    stripped = strip(text)
    present = stripped != text
    if install:
        merged = merge(text).encode("utf-8")
        if len(merged) > LIMIT:
            raise ValueError("merged config.json is too large; left unchanged")
        record = None
        if not present:
            record = {"original": base64.b64encode(current).decode("ascii") if current is not None else None, "mode": mode}
        if read(hooks, LIMIT) != current:
            raise OSError("config.json changed concurrently; retry")
        if record is not None:
            write(restore, json.dumps(record, separators=(",", ":")).encode("utf-8"), 0o600)
        write(helper,base64.b64decode('@HELPER@'),0o700)
        state.mkdir(parents=True, mode=0o700, exist_ok=True)
        os.chmod(str(state), 0o700)
        if not os.path.lexists(str(marker)):
            write(marker, b"", 0o600)
        if read(hooks, LIMIT) != current:
            raise OSError("config.json changed concurrently; retry")
        if current is not None and not present and saved is None:
            write(backup, current, mode)
        if merged != current:
            write(hooks, merged, mode)
        print("vazadar: ZCode display hooks installed; start a new CLI session on this host.")
    else:
        target = stripped.encode("utf-8") if present else current
        target_mode = mode
        if baseline is not None and present:
            recorded = text_of(baseline[0])
            try:
                restorable = merge(recorded) == text
            except ValueError:
                restorable = False
            if restorable:
                target, target_mode = baseline
            else:
                target = cleanup(stripped, recorded).encode("utf-8")
        elif saved is not None and present:
            try:
                if merge(text_of(saved)) == text:
                    target = saved
            except (ValueError, UnicodeError):
                pass
        if read(hooks, LIMIT) != current:
            raise OSError("config.json changed concurrently; retry")
        if current is not None and target != current:
            if target is None:
                remove(hooks)
            else:
                write(hooks, target, target_mode)
        remove(restore)
        remove(helper)
        print("vazadar: ZCode hooks removed; shared Claude spool and marker kept.")


try:
    main()
except (ValueError, TypeError, UnicodeError, OSError, RecursionError) as error:
    print("vazadar: " + str(error), file=sys.stderr)
    sys.exit(10)
)py";

}  // namespace

const std::vector<std::string>& RemoteZCodeHooksScript::events() {
    static const std::vector<std::string> names{"SessionStart", "UserPromptSubmit",   "PreToolUse", "PermissionRequest",
                                                "PostToolUse",  "PostToolUseFailure", "Stop"};
    return names;
}

std::expected<std::string, RemoteHostError> RemoteZCodeHooksScript::text(const std::string& alias, bool install) {
    if (!RemoteHosts::isValidAlias(alias) || (install && RemoteHosts::isLocalAlias(alias)))
        return std::unexpected(RemoteHostError::invalidAlias(alias));
    std::string names;
    for (const auto& event : events()) names += (names.empty() ? "\"" : ",\"") + event + "\"";
    std::string body(program.substr(1));
    const std::string placeholder = "@HELPER@";
    body.replace(body.find(placeholder), placeholder.size(), base64Encode(spoolScriptText(alias)));
    for (size_t start = 0; start < body.size();) {
        auto end = body.find('\n', start);
        if (body.substr(start, end - start) == delimiter)
            return std::unexpected(RemoteHostError::remoteStepFailed("script build", "the program holds its own delimiter"));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::string out;
    out += "# Vazadar remote ZCode hooks; script arrives on SSH stdin, no ports or credentials.\n";
    out += "command -v python3 >/dev/null 2>&1 || { echo 'vazadar: python3 is required on this host' >&2; exit 10; }\n";
    out += "python3 - <<'" + std::string(delimiter) + "'\n";
    out += "import base64,json,math,os,pathlib,shlex,stat,sys,tempfile\n";
    out += std::string("install=") + (install ? "True" : "False") + "\n";
    out += "home=pathlib.Path.home().resolve()\n";
    out += "hooks=home/'.zcode/cli/config.json'\n";
    out += "backup=home/'.zcode/cli/config.json.vazadar-bak'\n";
    out += "restore=home/'.zcode/cli/config.json.vazadar-restore'\n";
    out += "helper=home/'.local/share/vazadar/remote-agents/vazadar-zcode-hook'\n";
    out += "state=home/'.local/state/vazadar'\n";
    out += "marker=state/'spool-enabled'\n";
    out += "events=[" + names + "]\n";
    out += "commands={e:str(helper) for e in events}\n";
    out += body;
    out += std::string(delimiter) + "\n";
    return out;
}

}  // namespace vazadar
