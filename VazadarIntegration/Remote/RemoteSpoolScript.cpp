#include "VazadarIntegration/Remote/RemoteSpoolScript.hpp"

#include "VazadarIntegration/Core/HookScriptPieces.hpp"

namespace vazadar {

namespace {

// Reads one hook input of at most 2 MiB and prints it again compactly with ASCII escapes,
// only when it is an object with a non-empty string "session_id".
constexpr std::string_view validator = R"py(
import json, sys
def refuse(text):
    raise ValueError(text)
data = sys.stdin.buffer.read(2097153)
if len(data) > 2097152:
    sys.exit(1)
value = json.loads(data, parse_constant=refuse)
if not isinstance(value, dict) or not isinstance(value.get("session_id"), str) or not value["session_id"]:
    sys.exit(1)
sys.stdout.write(json.dumps(value, separators=(",", ":"), ensure_ascii=True))
)py";

// The tolerant payload scanner: the allow-listed members of the hook input, cut to their
// limits without splitting a UTF-8 sequence or an escape.
constexpr std::string_view extractor = R"awk(
BEGIN {
    for (i = 1; i < 256; i++) ord[sprintf("%c", i)] = i
    split("session_id hook_event_name agent_id agent_type prompt_id cwd source model tool_name tool_use_id notification_type message_id turn_id trigger mcp_server_name", a, " ")
    for (i in a) lim[a[i]] = 1024
    split("session_title error error_details message title reason tool_label tool_question", a, " ")
    for (i in a) lim[a[i]] = 197
    split("stop_hook_active duration_ms is_interrupt index final background_task_count", a, " ")
    for (i in a) lim[a[i]] = 64
    lim["delta"] = -2045; lim["last_assistant_message"] = -2045
    if (agent == "codex") lim["permission_mode"] = 1024
    tools = (ev == "PreToolUse" || ev == "PermissionRequest")
    hexd = "0123456789abcdef"
}
{ gsub(/\r/, ""); text = text $0 }
function oddtail(s,   n, k) { n = 0; for (k = length(s); k > 0 && substr(s, k, 1) == "\\"; k--) n++; return n % 2 }
function escapedat(s, j) { return oddtail(substr(s, 1, j - 1)) }
function hexval(h,   k, v, c) {
    v = 0; h = tolower(h)
    for (k = 1; k <= length(h); k++) { c = index(hexd, substr(h, k, 1)); if (!c) return -1; v = v * 16 + c - 1 }
    return v
}
function uesc(s, j) { return substr(s, j, 2) == "\\u" && !escapedat(s, j) }
function cut(s, limit, ellipsis,   t, n, k, c, need, changed, j, v) {
    if (length(s) <= limit) return s
    t = substr(s, 1, limit); n = length(t)
    for (k = n; k > 0 && k > n - 4; k--) {
        c = ord[substr(t, k, 1)]
        if (c >= 192) { need = (c >= 240) ? 4 : (c >= 224) ? 3 : 2; if (k + need - 1 > n) t = substr(t, 1, k - 1); break }
        if (c < 128) break
    }
    do {
        changed = 0
        if (oddtail(t)) { t = substr(t, 1, length(t) - 1); changed = 1 }
        for (j = length(t) - 5; j < length(t); j++) {
            if (j < 1 || !uesc(t, j)) continue
            v = hexval(substr(t, j + 2, 4))
            if (length(t) - j + 1 < 6 || (v >= 55296 && v <= 56319)) { t = substr(t, 1, j - 1); changed = 1; break }
        }
    } while (changed)
    return ellipsis ? t "\\u2026" : t
}
function tailcut(s, limit,   p, n, c, q, inside, v) {
    n = length(s)
    if (n <= limit) return s
    for (p = n - limit + 1; p <= n; p++) {
        c = ord[substr(s, p, 1)]
        if (c >= 128 && c < 192) continue
        if (escapedat(s, p)) continue
        inside = 0
        for (q = p - 5; q < p; q++) if (q >= 1 && uesc(s, q)) inside = 1
        if (inside) continue
        if (uesc(s, p)) { v = hexval(substr(s, p + 2, 4)); if (v >= 56320 && v <= 57343) continue }
        break
    }
    return "\\u2026" substr(s, p)
}
function unesc(s,   out, k, c, d) {
    out = ""
    for (k = 1; k <= length(s); k++) {
        c = substr(s, k, 1)
        if (c != "\\") { out = out c; continue }
        d = substr(s, ++k, 1)
        if (d == "u") { v = hexval(substr(s, k + 1, 4)); if (v > 0 && v < 128) out = out sprintf("%c", v); else out = out "?"; k += 4 }
        else if (d == "n") out = out "\n"; else if (d == "t") out = out "\t"; else if (d == "r") out = out "\r"
        else out = out d
    }
    return out
}
function firstline(v,   changed, a, b) {
    do {
        changed = 0
        if (substr(v, 1, 1) == " " || substr(v, 1, 1) == "\t") { v = substr(v, 2); changed = 1 }
        else if (substr(v, 1, 2) == "\\n" || substr(v, 1, 2) == "\\r" || substr(v, 1, 2) == "\\t") { v = substr(v, 3); changed = 1 }
    } while (changed)
    for (a = 1; a < length(v); a++)
        if ((substr(v, a, 2) == "\\n" || substr(v, a, 2) == "\\r") && !escapedat(v, a)) return substr(v, 1, a - 1)
    return v
}
function lastpart(v) { while (length(v) > 0 && substr(v, length(v), 1) == "/") v = substr(v, 1, length(v) - 1); sub(/.*\//, "", v); return v }
function urlhost(v,   k) {
    k = index(v, "://"); if (!k) return ""
    v = substr(v, k + 3)
    sub(/[\/?#].*/, "", v)
    sub(/.*@/, "", v)
    if (substr(v, 1, 1) == "[") { sub(/\].*/, "", v); return substr(v, 2) }
    sub(/:.*/, "", v)
    return v
}
function keep(k, v) { out = out (out == "" ? "" : ",") "\"" k "\":" v }
function toolvalue(k, v) {
    if (k == "command") v = firstline(v)
    else if (k == "file_path" || k == "notebook_path") v = lastpart(v)
    else if (k == "url") v = urlhost(v)
    else if (k != "description" && k != "pattern" && k != "query" && k != "subagent_type" && k != "question") return
    v = cut(v, 480, 0)
    if (oddtail(v)) v = substr(v, 1, length(v) - 1)
    if (v != "") tool = tool (tool == "" ? "" : ",") "\"" k "\":\"" v "\""
}
function value(isstr, v,   k, l) {
    if (depth == 2 && key1 == "background_tasks" && stack[2] == "a") bgseen = 1
    if (depth == 1 && stack[1] == "o") {
        k = unesc(key[1])
        if (k == "transcript_path" && isstr) { v2 = unesc(v); if (substr(v2, 1, 1) == "/" && index(v2, "/.codex/")) codexpath = 1 }
        if (!(k in lim)) return
        l = lim[k]
        if (isstr) keep(key[1], "\"" (l < 0 ? tailcut(v, -l) : cut(v, l, 1)) "\"")
        else if (length(v) <= 64 && v ~ /^(true|false|null|-?[0-9][0-9.eE+-]*)$/) keep(key[1], v)
        return
    }
    if (!tools || !isstr) return
    if (depth == 2 && key1 == "tool_input" && stack[2] == "o") toolvalue(unesc(key[2]), v)
    else if (depth == 2 && key1 == "mcp_server" && stack[2] == "o" && unesc(key[2]) == "name") { v = cut(v, 480, 0); if (v != "") mcp = v }
    else if (depth == 4 && key1 == "tool_input" && unesc(key[2]) == "questions" && stack[3] == "a" && elem[3] == 0 && stack[4] == "o") {
        k = unesc(key[4])
        if (k == "question" || k == "header") { v = cut(v, 480, 0); if (v != "") qs = qs (qs == "" ? "" : ",") "\"" k "\":\"" v "\"" }
    }
}
function enter(kind) {
    if (depth == 2 && key1 == "background_tasks" && stack[2] == "a") bgseen = 1
    if (depth == 1 && kind == "a" && unesc(key[1]) == "background_tasks") { bg = 1; bgcount = 0; bgseen = 0 }
    depth++; stack[depth] = kind; expect[depth] = (kind == "o"); elem[depth] = 0; key[depth] = ""
    if (depth == 2) key1 = unesc(key[1])
}
function leave() {
    if (depth == 2 && key1 == "background_tasks" && stack[2] == "a" && bgseen) bgcount++
    if (depth > 0) depth--
}
function outside(s,   k, c, lit) {
    lit = ""
    for (k = 1; k <= length(s); k++) {
        c = substr(s, k, 1)
        if (c == "{" || c == "[" || c == "}" || c == "]" || c == "," || c == ":" || c == " " || c == "\t") {
            if (lit != "") { value(0, lit); lit = "" }
            if (c == "{") enter("o"); else if (c == "[") enter("a")
            else if (c == "}" || c == "]") leave()
            else if (c == ",") {
                if (depth == 2 && key1 == "background_tasks" && stack[2] == "a" && bgseen) { bgcount++; bgseen = 0 }
                if (depth > 0) { elem[depth]++; if (stack[depth] == "o") expect[depth] = 1 }
            }
        } else lit = lit c
    }
    if (lit != "") value(0, lit)
}
function str(s) {
    if (depth > 0 && stack[depth] == "o" && expect[depth]) { key[depth] = s; expect[depth] = 0; return }
    value(1, s)
}
END {
    n = split(text, parts, "\"")
    outside(parts[1])
    for (i = 2; i <= n; i++) {
        s = parts[i]
        while (oddtail(s) && i < n) { i++; s = s "\"" parts[i] }
        str(s)
        i++
        if (i <= n) outside(parts[i])
    }
    if (codexpath && agent != "codex") { print "codex"; exit }
    if (tool != "" || qs != "") { t = tool; if (qs != "") t = t (t == "" ? "" : ",") "\"questions\":[{" qs "}]"; keep("tool_input", "{" t "}") }
    if (mcp != "") keep("mcp_server", "{\"name\":\"" mcp "\"}")
    if (bg) keep("background_task_count", bgcount)
    print "{" out "}"
}
)awk";

}  // namespace

std::string RemoteSpoolScript::text(const std::string& host) {
    std::string out;
    out += "#!/bin/sh\n";
    out += "# Vazadar spool hook (generated by Vazadar; do not edit).\n";
    out += "# Usage: vazadar-spool <HookEvent>   (hook input JSON on stdin)\n";
    out += "# Appends one line {\"v\":1,\"host\":...,\"agent\":...,\"event\":...,\"payload\":{allowlisted fields}} to the spool.\n";
    out += "a=\"${2:-claude-code}\"\n";
    out += "case \"$a\" in\n";
    out += "  codex|zcode)\n";
    out += "    # Validate and bound raw Codex/ZCode input before the existing allowlist writer.\n";
    out += "    # Re-entry is private to this script; malformed input never reaches the spool.\n";
    out += "    p=$(python3 -c '" + std::string(validator.substr(1)) + "' 2>/dev/null) || exit 0\n";
    out += "    printf '%s' \"$p\" | /bin/sh \"$0\" \"$1\" \"$a-validated\"\n";
    out += "    exit 0 ;;\n";
    out += "  codex-validated) a=codex ;;\n";
    out += "  zcode-validated) a=zcode ;;\n";
    out += "  claude-code) " + std::string(HookScriptPieces::pluginHostGuard()) + " ;;\n";
    out += "  *) cat >/dev/null; exit 0 ;;\n";
    out += "esac\n";
    out += "umask 077\n";
    out += "d=\"$HOME/.local/state/vazadar\"\n";
    out += "f=\"$d/events.ndjson\"\n";
    out += "[ -f \"$d/spool-enabled\" ] || { cat >/dev/null; exit 0; }\n";
    out += "e=\"$1\"\n";
    out += "case \"$e\" in ''|*[!A-Za-z]*) e=Unknown ;; esac\n";
    out += "p=$(LC_ALL=C awk -v ev=\"$e\" -v agent=\"$a\" '" + std::string(extractor.substr(1)) + "')\n";
    out += "[ \"$p\" = codex ] && exit 0\n";
    out += "[ -n \"$p\" ] || p='{}'\n";
    out += "if [ -f \"$f\" ]; then\n";
    out += "  s=$(wc -c < \"$f\" 2>/dev/null) || s=0\n";
    out += "  [ ${s:-0} -gt 20971520 ] && : > \"$f\" 2>/dev/null\n";
    out += "fi\n";
    out += "printf '{\"v\":1,\"host\":\"%s\",\"agent\":\"%s\",\"event\":\"%s\",\"payload\":%s}\\n' '" + host +
           "' \"$a\" \"$e\" \"$p\" >> \"$f\" 2>/dev/null\n";
    out += "exit 0\n";
    return out;
}

}  // namespace vazadar
