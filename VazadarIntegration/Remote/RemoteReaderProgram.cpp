#include "VazadarIntegration/Remote/RemoteReaderProgram.hpp"

#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

namespace {

constexpr std::string_view program = R"py(
import json, os, stat, sys, time

try:
    import sqlite3
except Exception:
    sqlite3 = None

MAX_LINE = 128 * 1024
MAX_READ = 1024 * 1024
MAX_FILES = 32
MAX_LINES = 256
MAX_OUTPUT_LINES = 128
MAX_ENTRIES = 4096
MAX_DIRECTORIES = 128
MAX_DB_BYTES = 64 * 1024 * 1024
MAX_SIDE_BYTES = 256 * 1024
MAX_HOMES = 4
LOOKBACK = 24 * 60 * 60
MAX_HEADERS = 64
TAIL_BYTES = 256 * 1024
SPOOL_LINE = 2 * 1024 * 1024
MAX_ENVELOPE = 16 * 1024
MAX_TICK_OUTPUT = 4 * 1024 * 1024
DISCOVERY_EVERY = 5
MAX_ORDINAL = 9007199254740991
SOURCES = ("cli", "exec", "vscode")
FILE_FLAGS = os.O_RDONLY | os.O_NONBLOCK | getattr(os, "O_NOFOLLOW", 0) | getattr(os, "O_CLOEXEC", 0)
DIR_FLAGS = FILE_FLAGS | getattr(os, "O_DIRECTORY", 0)
EVENT_TYPES = ("task_started", "task_complete", "turn_aborted", "item_completed")


def text(value, cap, tail=False):
    if not isinstance(value, str) or not value:
        return None
    data = value.encode("utf-8", "ignore")
    data = data[-cap:] if tail else data[:cap]
    return data.decode("utf-8", "ignore")


def put(target, key, value):
    if value:
        target[key] = value


def failure_class(error):
    if isinstance(error, dict):
        value = error.get("type")
        if value is None:
            value = error.get("codex_error_info")
        if value is None:
            value = "error"
    elif isinstance(error, str):
        value = error
    else:
        value = "error"
    if not isinstance(value, str):
        return "error"
    cut = text(value, 197)
    if cut and all(c.isascii() and (c.isalnum() or c in "_-") for c in cut):
        return cut
    return "error"


def selected(record):
    if not isinstance(record, dict) or not isinstance(record.get("payload"), dict):
        return None
    kind = record.get("type")
    payload = record["payload"]
    out = {}
    if kind == "session_meta":
        for key, cap in (("id", 1024), ("cwd", 4096), ("originator", 197), ("source", 197), ("cli_version", 197)):
            put(out, key, text(payload.get(key), cap))
        if "id" not in out or "source" not in out:
            return None
    elif kind == "turn_context":
        put(out, "cwd", text(payload.get("cwd"), 4096))
        put(out, "model", text(payload.get("model"), 197))
    elif kind == "event_msg":
        event = payload.get("type")
        if event not in EVENT_TYPES:
            return None
        out["type"] = event
        if event == "item_completed":
            item = payload.get("item")
            if not isinstance(item, dict) or item.get("type") != "AgentMessage":
                return None
            content = item.get("content")
            if not isinstance(content, list) or len(content) > 32:
                return None
            message = "".join(part["text"] for part in content
                              if isinstance(part, dict) and isinstance(part.get("text"), str))
            message = text(message, 2045, True)
            if not message:
                return None
            kept = {"type": "AgentMessage", "content": [{"text": message}]}
            put(kept, "id", text(item.get("id"), 1024))
            put(out, "turn_id", text(payload.get("turn_id"), 1024))
            out["item"] = kept
        else:
            put(out, "turn_id", text(payload.get("turn_id"), 1024))
            if event == "task_complete":
                put(out, "last_agent_message", text(payload.get("last_agent_message"), 2045, True))
                if payload.get("error") is not None:
                    out["error"] = failure_class(payload["error"])
            if event == "turn_aborted":
                put(out, "reason", text(payload.get("reason"), 197))
    else:
        return None
    result = {"type": kind, "payload": out}
    put(result, "timestamp", text(record.get("timestamp"), 64))
    ordinal = record.get("ordinal")
    if isinstance(ordinal, int) and not isinstance(ordinal, bool) and 0 <= ordinal <= MAX_ORDINAL:
        result["ordinal"] = ordinal
    return result


def iso(seconds):
    return time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(seconds))


def open_under(root, path, directory=False):
    if path != root and not path.startswith(root.rstrip("/") + "/"):
        raise OSError("outside Codex home")
    parts = [part for part in path.split("/") if part]
    if any(part in (".", "..") for part in parts):
        raise OSError("outside Codex home")
    fd = os.open("/", DIR_FLAGS)
    try:
        for index, part in enumerate(parts):
            last = index == len(parts) - 1
            following = os.open(part, DIR_FLAGS if (directory or not last) else FILE_FLAGS, dir_fd=fd)
            os.close(fd)
            fd = following
        mode = os.fstat(fd).st_mode
        if (directory and not stat.S_ISDIR(mode)) or (not directory and not stat.S_ISREG(mode)):
            raise OSError("not a regular file")
        return fd
    except BaseException:
        os.close(fd)
        raise


def read_at(fd, offset, limit):
    chunks = []
    while limit > 0:
        chunk = os.pread(fd, min(limit, 65536), offset)
        if not chunk:
            break
        chunks.append(chunk)
        offset += len(chunk)
        limit -= len(chunk)
    return b"".join(chunks)


class Budget:
    def __init__(self, amount):
        self.left = amount


class Home:
    def __init__(self, root):
        self.root = root
        self.sessions = root + "/sessions"
        self.logs = {}
        self.follow = {}
        self.turn = 0

    def imports(self):
        try:
            fd = open_under(self.root, self.root + "/external_agent_session_imports.json")
        except FileNotFoundError:
            return set(), 0
        try:
            size = os.fstat(fd).st_size
            if size > MAX_SIDE_BYTES:
                raise OSError("import list too large")
            data = read_at(fd, 0, MAX_SIDE_BYTES + 1)
        finally:
            os.close(fd)
        if len(data) > MAX_SIDE_BYTES:
            raise OSError("import list too large")
        document = json.loads(data.decode("utf-8")) if data.strip() else {}
        records = document.get("records", []) if isinstance(document, dict) else []
        if not isinstance(records, list):
            raise ValueError("records is not a list")
        found = set()
        for entry in records[:MAX_ENTRIES]:
            if isinstance(entry, dict) and isinstance(entry.get("imported_thread_id"), str):
                found.add(entry["imported_thread_id"])
        return found, len(data)

    def header(self, fd, budget, imported):
        st = os.fstat(fd)
        if time.time() - st.st_mtime > LOOKBACK:
            return None, 0
        data = b""
        while len(data) < MAX_LINE and budget.left > 0:
            chunk = os.pread(fd, min(4096, MAX_LINE - len(data), budget.left), len(data))
            if not chunk:
                return None, 0
            budget.left -= len(chunk)
            cut = chunk.find(b"\n")
            if cut >= 0:
                data += chunk[:cut]
                break
            data += chunk
        else:
            return None, 0
        record = json.loads(data.decode("utf-8"))
        if not isinstance(record, dict) or record.get("type") != "session_meta":
            return None, 0
        payload = record.get("payload")
        if not isinstance(payload, dict):
            return None, 0
        session = payload.get("id")
        if not isinstance(session, str) or not 1 <= len(session.encode("utf-8")) <= 1024 or session in imported:
            return None, 0
        if payload.get("source") not in SOURCES:
            return None, 0
        record = dict(record, ordinal=0)
        kept = selected(record)
        if kept is None:
            return None, 0
        kept.setdefault("timestamp", iso(st.st_mtime))
        return kept, len(data) + 1

    def database_rows(self):
        if sqlite3 is None:
            return []
        fd = open_under(self.root, self.root, True)
        try:
            names = os.listdir(fd)
        finally:
            os.close(fd)
        best = None
        for name in names[:MAX_ENTRIES]:
            if name.startswith("state_") and name.endswith(".sqlite") and name[6:-7].isdigit():
                if best is None or int(name[6:-7]) > int(best[6:-7]):
                    best = name
        if best is None:
            return []
        path = self.root + "/" + best
        if os.path.lexists(path + "-wal"):
            return []
        fd = open_under(self.root, path)
        try:
            if os.fstat(fd).st_size > MAX_DB_BYTES:
                return []
            connection = sqlite3.connect("file:/dev/fd/%d?mode=ro&immutable=1" % fd, uri=True, timeout=0)
            try:
                deadline = time.monotonic() + 0.05
                connection.set_progress_handler(lambda: 1 if time.monotonic() > deadline else 0, 1000)
                connection.execute("PRAGMA query_only=ON")
                connection.execute("PRAGMA trusted_schema=OFF")
                columns = [row[1] for row in connection.execute("PRAGMA table_info(threads)")]
                if "id" not in columns or "rollout_path" not in columns:
                    return []
                recency = next((c for c in ("recency_at_ms", "updated_at_ms", "updated_at") if c in columns), None)
                if recency is None:
                    return []
                since = time.time() - LOOKBACK
                if recency.endswith("_ms"):
                    since *= 1000

                def column(name, cap):
                    return "substr(%s, 1, %d)" % (name, cap) if name in columns else "NULL"

                rows = connection.execute(
                    "SELECT %s, %s, %s, %s, %s, %s FROM threads WHERE %s >= ? ORDER BY %s DESC LIMIT %d" % (
                        column("id", 1024), column("rollout_path", 4096), column("cwd", 4096),
                        column("model", 197), column("name", 197),
                        "archived" if "archived" in columns else "NULL", recency, recency, MAX_FILES),
                    (since,)).fetchall()
            finally:
                connection.close()
        finally:
            os.close(fd)
        if os.path.lexists(path + "-wal"):
            return []
        return [row for row in rows if not row[5]]

    def examine(self, path, budget, imported, known, counts):
        name = path.rsplit("/", 1)[-1]
        if not path.startswith(self.sessions + "/") or not name.startswith("rollout-") or not name.endswith(".jsonl"):
            return None
        if counts["headers"] >= MAX_HEADERS:
            return None
        counts["headers"] += 1
        try:
            fd = open_under(self.root, path)
        except OSError:
            return None
        try:
            header, _ = self.header(fd, budget, imported)
        except Exception:
            header = None
        finally:
            os.close(fd)
        if header is None or header["payload"]["id"] in known:
            return None
        return header["payload"]["id"]

    def discover(self, taken):
        imported, used = self.imports()
        budget = Budget(MAX_READ - used)
        counts = {"headers": 0}
        logs = {}
        try:
            rows = self.database_rows()
        except Exception:
            rows = []
        for row in rows:
            if len(logs) >= MAX_FILES or not isinstance(row[1], str):
                continue
            session = self.examine(row[1], budget, imported, taken, counts)
            if session is not None and session == row[0] and session not in logs:
                info = {"path": row[1]}
                put(info, "cwd", text(row[2], 4096))
                put(info, "model", text(row[3], 197))
                put(info, "session_title", text(row[4], 197))
                logs[session] = info
        known_paths = set(info["path"] for info in logs.values())
        folders = [(self.sessions, 0)]
        visited = entries = 0
        while folders and len(logs) < MAX_FILES and visited < MAX_DIRECTORIES:
            folder, depth = folders.pop(0)
            visited += 1
            try:
                fd = open_under(self.root, folder, True)
                try:
                    names = sorted(os.listdir(fd)[:MAX_ENTRIES], reverse=True)
                    kinds = {}
                    for name in names:
                        try:
                            kinds[name] = os.stat(name, dir_fd=fd, follow_symlinks=False).st_mode
                        except OSError:
                            pass
                finally:
                    os.close(fd)
            except OSError:
                continue
            for name in names:
                entries += 1
                if entries > MAX_ENTRIES or len(logs) >= MAX_FILES:
                    break
                path = folder + "/" + name
                mode = kinds.get(name, 0)
                if stat.S_ISDIR(mode) and depth < 3:
                    folders.append((path, depth + 1))
                elif stat.S_ISREG(mode) and path not in known_paths:
                    session = self.examine(path, budget, imported, set(taken) | set(logs), counts)
                    if session is not None:
                        logs[session] = {"path": path}
        self.logs = logs
        for session in list(self.follow):
            if session not in logs:
                del self.follow[session]
        return set(logs)

    def poll(self, lines_out):
        for session in list(self.follow):
            if session not in self.logs:
                del self.follow[session]
        try:
            imported, used = self.imports()
        except Exception:
            return
        budget = Budget(MAX_READ - used)
        sessions = list(self.logs)[:MAX_FILES]
        if not sessions:
            return
        start = self.turn % len(sessions)
        self.turn += 1
        counted = [0]
        for session in sessions[start:] + sessions[:start]:
            if budget.left <= 0 or counted[0] >= MAX_LINES or len(lines_out) >= MAX_OUTPUT_LINES:
                break
            try:
                self.poll_log(session, self.logs[session], budget, imported, counted, lines_out)
            except Exception:
                self.follow.pop(session, None)

    def poll_log(self, session, info, budget, imported, counted, lines_out):
        fd = open_under(self.root, info["path"])
        try:
            header, _ = self.header(fd, budget, imported)
            if header is None or header["payload"]["id"] != session:
                self.follow.pop(session, None)
                return
            st = os.fstat(fd)
            state = self.follow.get(session)
            if state is None or state["ident"] != (st.st_dev, st.st_ino) or st.st_size < state["offset"]:
                offset = max(0, st.st_size - TAIL_BYTES)
                state = {"ident": (st.st_dev, st.st_ino), "offset": offset, "partial": b"",
                         "skipping": offset != 0, "bootstrap": st.st_size}
                self.follow[session] = state
                self.emit(session, info, header, True, lines_out)
            amount = min(TAIL_BYTES, budget.left)
            data = read_at(fd, state["offset"], amount) if amount > 0 else b""
        finally:
            os.close(fd)
        budget.left -= len(data)
        base = state["offset"] - len(state["partial"])
        state["offset"] += len(data)
        data = state["partial"] + data
        state["partial"] = b""
        position = 0
        while True:
            cut = data.find(b"\n", position)
            if cut < 0:
                rest = data[position:]
                if state["skipping"]:
                    break
                if len(rest) > MAX_LINE:
                    state["skipping"] = True
                else:
                    state["partial"] = rest
                break
            line = data[position:cut]
            ordinal = base + cut + 1
            position = cut + 1
            if state["skipping"] or len(line) > MAX_LINE:
                state["skipping"] = False
                continue
            counted[0] += 1
            if counted[0] > MAX_LINES or len(lines_out) >= MAX_OUTPUT_LINES:
                continue
            try:
                record = json.loads(line.decode("utf-8"))
            except Exception:
                continue
            if isinstance(record, dict):
                record["ordinal"] = ordinal
            kept = selected(record)
            if kept is None or kept["type"] == "session_meta":
                continue
            kept["ordinal"] = ordinal
            item = kept["payload"].get("item")
            if isinstance(item, dict) and "id" not in item:
                item["id"] = "remote:%d" % ordinal
            if "timestamp" not in kept:
                kept["timestamp"] = iso(st.st_mtime)
            self.emit(session, info, kept, ordinal <= state["bootstrap"], lines_out)

    def emit(self, session, info, record, replay, lines_out):
        payload = {"session_id": session, "rollout": record, "replay": replay}
        for key in ("cwd", "model", "session_title"):
            if key in info:
                payload[key] = info[key]
        envelope = json.dumps({"v": 1, "agent": "codex", "event": "VazadarRollout", "payload": payload},
                              separators=(",", ":"), ensure_ascii=False).encode("utf-8")
        if len(envelope) <= MAX_ENVELOPE and len(lines_out) < MAX_OUTPUT_LINES:
            lines_out.append(envelope)


def resolve_homes(homes):
    if homes is None:
        homes = ["~/.codex", "~/.codex-bots"]
    if not isinstance(homes, list):
        return []
    user = os.path.realpath(os.path.expanduser("~"))
    found = []
    for home in homes[:MAX_HOMES]:
        if not isinstance(home, str) or not home or "\0" in home or len(home.encode("utf-8")) > 4096:
            continue
        if home == "~":
            home = user
        elif home.startswith("~/"):
            home = user + "/" + home[2:]
        if not home.startswith("/"):
            continue
        home = os.path.normpath(home)
        if home not in found:
            found.append(home)
    return found


class Spool:
    def __init__(self):
        self.path = os.path.expanduser("~/.local/state/vazadar/events.ndjson")
        self.ident = None
        self.offset = 0
        self.partial = b""
        self.skipping = False

    def read(self, lines_out):
        fd = os.open(self.path, FILE_FLAGS)
        try:
            st = os.fstat(fd)
            if not stat.S_ISREG(st.st_mode):
                return
            ident = (st.st_dev, st.st_ino)
            if self.ident is None:
                self.ident, self.offset = ident, st.st_size
            elif ident != self.ident or st.st_size < self.offset:
                self.ident, self.offset, self.partial, self.skipping = ident, 0, b"", False
            data = read_at(fd, self.offset, MAX_READ)
        finally:
            os.close(fd)
        self.offset += len(data)
        data = self.partial + data
        self.partial = b""
        position = 0
        while True:
            cut = data.find(b"\n", position)
            if cut < 0:
                rest = data[position:]
                if not self.skipping:
                    if len(rest) > SPOOL_LINE:
                        self.skipping = True
                    else:
                        self.partial = rest
                break
            line = data[position:cut]
            position = cut + 1
            if self.skipping or len(line) > SPOOL_LINE:
                self.skipping = False
                continue
            if line and len(lines_out) < MAX_OUTPUT_LINES:
                lines_out.append(line)


def run(homes=None):
    readers = [Home(root) for root in resolve_homes(homes)]
    spool = Spool()
    last_discovery = None
    turn = 0
    out = sys.stdout.buffer
    while True:
        began = time.monotonic()
        lines = []
        try:
            spool.read(lines)
        except Exception:
            pass
        if last_discovery is None or began - last_discovery >= DISCOVERY_EVERY:
            last_discovery = began
            taken = set()
            for reader in readers:
                try:
                    taken |= reader.discover(taken)
                except Exception:
                    reader.logs = {}
        if len(lines) < MAX_OUTPUT_LINES:
            active = [reader for reader in readers if reader.logs]
            if active:
                reader = active[turn % len(active)]
                turn += 1
                try:
                    reader.poll(lines)
                except Exception:
                    pass
        written = 0
        try:
            for line in lines[:MAX_OUTPUT_LINES]:
                if len(line) > SPOOL_LINE or written + len(line) + 1 > MAX_TICK_OUTPUT:
                    continue
                out.write(line + b"\n")
                written += len(line) + 1
            out.flush()
        except (BrokenPipeError, OSError):
            return
        time.sleep(max(0.01, began + 1 - time.monotonic()))
)py";

}  // namespace

std::string_view RemoteReaderProgram::fixedText() { return program.substr(1); }

std::string RemoteReaderProgram::script(const std::optional<std::vector<std::string>>& homes) {
    std::string out(fixedText());
    if (!homes) return out + "\nrun()\n";
    JSONValue::Array list;
    for (size_t i = 0; i < homes->size() && i < 4; ++i)
        if ((*homes)[i].size() <= 4096) list.emplace_back((*homes)[i]);
    auto encoded = JSONValue(std::move(list)).sortedJSONData();
    return out + "\n\nimport base64\nrun(json.loads(base64.b64decode('" + base64Encode(encoded ? *encoded : "[]") +
           "')))\n";
}

}  // namespace vazadar
