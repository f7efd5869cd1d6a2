#include "VazadarIntegration/Remote/RemoteHookConfigScript.hpp"

#include "VazadarIntegration/Remote/RemoteHosts.hpp"
#include "VazadarIntegration/Remote/RemoteSpoolScript.hpp"
#include "VazadarPlatform/Base/Base64.hpp"

namespace vazadar {

namespace {

constexpr std::string_view delimiter = "VAZADAR_REMOTE_CODEX_PY";

// JSON read strictly (no duplicate keys, no non-finite numbers) and edited span by span, so
// every byte outside Vazadar's own entries stays; files read and written without following links.
constexpr std::string_view shared = R"py(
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


def root_members(text):
    return entries(text, skip(text, 0))


def strip(text):
    parse(text)
    table = event_table(text)
    if table is None:
        return text
    ranges = []
    for event, _, groups_start, _, _ in entries(text, table[2]):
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


def restoration_record(current, mode):
    record = {"original": base64.b64encode(current).decode("ascii") if current is not None else None, "mode": mode}
    return json.dumps(record, separators=(",", ":")).encode("utf-8")


def merged_bytes(text):
    merged = merge(text).encode("utf-8")
    if len(merged) > LIMIT:
        raise ValueError("merged " + hooks.name + " is too large; left unchanged")
    return merged


def installs_into(data, text):
    try:
        return merge(text_of(data)) == text
    except (ValueError, UnicodeError):
        return False


def load():
    for path in (hooks, backup, restore, helper, marker, state / "events.ndjson"):
        check_links(path)
    return read(hooks, LIMIT), read(backup, LIMIT), restoration(read(restore, RECORD_LIMIT))


def finish_install(current, merged, saved, present, mode):
    write(helper, base64.b64decode(helper_script), 0o700)
    state.mkdir(parents=True, mode=0o700, exist_ok=True)
    os.chmod(str(state), 0o700)
    if not os.path.lexists(str(marker)):
        write(marker, b"", 0o600)
    if read(hooks, LIMIT) != current:
        raise OSError(hooks.name + " changed concurrently; retry")
    if current is not None and not present and saved is None:
        write(backup, current, mode)
    if merged != current:
        write(hooks, merged, mode)


def finish_removal(current, target, target_mode):
    if read(hooks, LIMIT) != current:
        raise OSError(hooks.name + " changed concurrently; retry")
    if current is not None and target != current:
        if target is None:
            remove(hooks)
        else:
            write(hooks, target, target_mode)
    remove(restore)
    remove(helper)
    print("vazadar: " + agent + " hooks removed; shared Claude spool and marker kept.")
)py";

constexpr std::string_view trailer = R"py(

try:
    main()
except (ValueError, TypeError, UnicodeError, OSError, RecursionError) as error:
    print("vazadar: " + str(error), file=sys.stderr)
    sys.exit(10)
)py";

bool holdsLine(std::string_view text, std::string_view line) {
    for (size_t start = 0; start < text.size();) {
        auto end = text.find('\n', start);
        if (text.substr(start, end - start) == line) return true;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return false;
}

}  // namespace

std::expected<std::string, RemoteHostError> RemoteHookConfigScript::text(const Agent& agent, const std::string& alias,
                                                                         bool install) {
    if (!RemoteHosts::isValidAlias(alias) || (install && RemoteHosts::isLocalAlias(alias)))
        return std::unexpected(RemoteHostError::invalidAlias(alias));
    std::string events;
    for (const auto& event : agent.events) events += (events.empty() ? "\"" : ",\"") + event + "\"";
    const std::string config(agent.configFile);
    std::string body;
    body += "import base64,json";
    body += agent.extraImports;
    body += ",os,pathlib,shlex,stat,sys,tempfile\n";
    body += std::string("install=") + (install ? "True" : "False") + "\n";
    body += "agent='" + std::string(agent.name) + "'\n";
    body += "home=pathlib.Path.home().resolve()\n";
    body += "hooks=home/'" + config + "'\n";
    body += "backup=home/'" + config + ".vazadar-bak'\n";
    body += "restore=home/'" + config + ".vazadar-restore'\n";
    body += "helper=home/'.local/share/vazadar/remote-agents/" + std::string(agent.helperName) + "'\n";
    body += "helper_script='" + base64Encode(spoolScriptText(alias)) + "'\n";
    body += "state=home/'.local/state/vazadar'\n";
    body += "marker=state/'spool-enabled'\n";
    body += "events=[" + events + "]\n";
    body += "commands=" + std::string(agent.commands) + "\n";
    body += shared;
    body += agent.program;
    body += trailer;
    // The body must never end the here-document early.
    if (holdsLine(body, delimiter))
        return std::unexpected(RemoteHostError::remoteStepFailed("script build", "the program holds its own delimiter"));
    std::string out;
    out += "# Vazadar remote " + std::string(agent.name) + " hooks; script arrives on SSH stdin, no ports or credentials.\n";
    out += "command -v python3 >/dev/null 2>&1 || { echo 'vazadar: python3 is required on this host' >&2; exit 10; }\n";
    out += "python3 - <<'" + std::string(delimiter) + "'\n";
    out += body;
    out += std::string(delimiter) + "\n";
    return out;
}

}  // namespace vazadar
