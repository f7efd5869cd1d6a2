#include "VazadarIntegration/Remote/RemoteCodexHooksScript.hpp"

#include "VazadarContracts/Session/HookEventName.hpp"
#include "VazadarIntegration/Remote/RemoteHosts.hpp"
#include "VazadarIntegration/Remote/RemoteSpoolScript.hpp"
#include "VazadarPlatform/Base/Base64.hpp"

namespace vazadar {

namespace {

constexpr std::string_view delimiter = "VAZADAR_REMOTE_CODEX_PY";

// Edits ~/.codex/hooks.json span by span: only Vazadar's own groups and handlers change,
// every other byte stays, and the file as it was before the install cycle is kept to put back.
constexpr std::string_view program = R"py(
LIMIT = 2 * 1024 * 1024
RECORD_LIMIT = 3 * 1024 * 1024
WHITE = " \t\r\n"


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


def own(handler, event):
    return isinstance(handler, dict) and handler.get("type") == "command" and event in commands \
        and handler.get("command") == commands[event]


def cut(text, ranges):
    for start, end in sorted(ranges, reverse=True):
        text = text[:start] + text[end:]
    return text


def strip(text):
    parse(text)
    hooks_entry = member(entries(text, skip(text, 0)), "hooks")
    if hooks_entry is None:
        return text
    ranges = []
    for event, _, groups_start, _, _ in entries(text, hooks_entry[2]):
        groups = entries(text, groups_start)
        whole = set()
        for index, (_, _, group_start, _, group) in enumerate(groups):
            mine = [own(handler, event) for handler in group["hooks"]]
            if all(mine):
                whole.add(index)
            elif any(mine):
                handlers = entries(text, member(entries(text, group_start), "hooks")[2])
                ranges += deletion_ranges(handlers, {i for i, m in enumerate(mine) if m})
        ranges += deletion_ranges(groups, whole)
    result = cut(text, ranges)
    parse(result)
    return result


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


def check_links(path):
    if path.is_symlink():
        raise OSError(str(path) + " is a symlink; left unchanged")
    for parent in path.parents:
        if parent.is_symlink():
            raise OSError(str(path) + " has a symlink parent; left unchanged")
        if parent == home:
            break


def read(path, limit):
    check_links(path)
    try:
        fd = os.open(str(path), os.O_RDONLY | getattr(os, "O_NOFOLLOW", 0))
    except FileNotFoundError:
        return None
    with os.fdopen(fd, "rb") as handle:
        if not stat.S_ISREG(os.fstat(handle.fileno()).st_mode):
            raise OSError(str(path) + " is not a regular file")
        data = handle.read(limit + 1)
    if len(data) > limit:
        raise OSError(str(path) + " is too large")
    return data


def mode_of(path):
    return stat.S_IMODE(os.lstat(str(path)).st_mode)


def write(path, data, mode):
    check_links(path)
    if not path.parent.exists():
        path.parent.mkdir(parents=True, mode=0o700, exist_ok=True)
    check_links(path)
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
    check_links(path)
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
    text = text_of(current)
    stripped = strip(text)
    present = stripped != text
    mode = mode_of(hooks) if current is not None else 0o600
    if install:
        merged = merge(text).encode("utf-8")
        if len(merged) > LIMIT:
            raise ValueError("merged hooks.json is too large; left unchanged")
        if not present:
            record = {"original": base64.b64encode(current).decode("ascii") if current is not None else None, "mode": mode}
            write(restore, json.dumps(record, separators=(",", ":")).encode("utf-8"), 0o600)
        write(helper,base64.b64decode('@HELPER@'),0o700)
        state.mkdir(parents=True, mode=0o700, exist_ok=True)
        os.chmod(str(state), 0o700)
        if not os.path.lexists(str(marker)):
            write(marker, b"", 0o600)
        if read(hooks, LIMIT) != current:
            raise OSError("hooks.json changed concurrently; retry")
        if current is not None and not present and saved is None:
            write(backup, current, mode)
        if merged != current:
            write(hooks, merged, mode)
        print("vazadar: Codex hooks installed; on this host, open interactive Codex and review/trust them with /hooks. config.toml was not changed.")
    else:
        target = stripped.encode("utf-8") if present else current
        target_mode = mode
        if baseline is not None and present:
            try:
                if merge(text_of(baseline[0])) == text:
                    target, target_mode = baseline
            except (ValueError, UnicodeError):
                pass
        elif baseline is None and saved is not None and present:
            try:
                if merge(text_of(saved)) == text:
                    target = saved
            except (ValueError, UnicodeError):
                pass
        if read(hooks, LIMIT) != current:
            raise OSError("hooks.json changed concurrently; retry")
        if current is not None and target != current:
            if target is None:
                remove(hooks)
            else:
                write(hooks, target, target_mode)
        remove(restore)
        remove(helper)
        print("vazadar: Codex hooks removed; shared Claude spool and marker kept.")


try:
    main()
except (ValueError, TypeError, UnicodeError, OSError, RecursionError) as error:
    print("vazadar: " + str(error), file=sys.stderr)
    sys.exit(10)
)py";

}  // namespace

std::expected<std::string, RemoteHostError> RemoteCodexHooksScript::text(const std::string& alias, bool install) {
    if (!RemoteHosts::isValidAlias(alias) || (install && RemoteHosts::isLocalAlias(alias)))
        return std::unexpected(RemoteHostError::invalidAlias(alias));
    std::string events;
    for (const auto& event : HookEventName::codexEvents()) events += (events.empty() ? "\"" : ",\"") + event.rawValue + "\"";
    std::string body(program.substr(1));
    const std::string placeholder = "@HELPER@";
    body.replace(body.find(placeholder), placeholder.size(), base64Encode(spoolScriptText(alias)));
    std::string out;
    out += "# Vazadar remote Codex hooks; script arrives on SSH stdin, no ports or credentials.\n";
    out += "command -v python3 >/dev/null 2>&1 || { echo 'vazadar: python3 is required on this host' >&2; exit 10; }\n";
    out += "python3 - <<'" + std::string(delimiter) + "'\n";
    out += "import base64,json,os,pathlib,shlex,stat,sys,tempfile\n";
    out += std::string("install=") + (install ? "True" : "False") + "\n";
    out += "home=pathlib.Path.home().resolve()\n";
    out += "hooks=home/'.codex/hooks.json'\n";
    out += "backup=home/'.codex/hooks.json.vazadar-bak'\n";
    out += "restore=home/'.codex/hooks.json.vazadar-restore'\n";
    out += "helper=home/'.local/share/vazadar/remote-agents/vazadar-codex-hook'\n";
    out += "state=home/'.local/state/vazadar'\n";
    out += "marker=state/'spool-enabled'\n";
    out += "events=[" + events + "]\n";
    out += "commands={e:shlex.quote(str(helper))+' '+e+' codex' for e in events}\n";
    out += body;
    // The body must never end the here-document early.
    for (size_t start = 0; start < body.size();) {
        auto end = body.find('\n', start);
        if (body.substr(start, end - start) == delimiter)
            return std::unexpected(RemoteHostError::remoteStepFailed("script build", "the program holds its own delimiter"));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    out += std::string(delimiter) + "\n";
    return out;
}

}  // namespace vazadar
