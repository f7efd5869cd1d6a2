#include "VazadarIntegration/Core/HookScriptPieces.hpp"

#include "VazadarContracts/Session/IntegrationStatus.hpp"

namespace vazadar::HookScriptPieces {
namespace {

constexpr std::string_view transcriptCheckText = R"AWK(if printf '%s' "$i" | head -c 8192 | LC_ALL=C awk '
function oddbs(t,  k, n) { n = 0; k = length(t); while (k > 0 && substr(t, k, 1) == "\\") { n++; k-- } return n % 2 }
function decode(t,  k, c, h, n, j, out) {
  out = ""
  for (k = 1; k <= length(t); k++) {
    c = substr(t, k, 1)
    if (c == "\\") {
      c = substr(t, ++k, 1)
      if (c == "u") {
        h = tolower(substr(t, k + 1, 4)); n = 0
        for (j = 1; j <= 4; j++) n = n * 16 + index("0123456789abcdef", substr(h, j, 1)) - 1
        c = (n > 0 && n < 128) ? sprintf("%c", n) : "?"
        k += 4
      } else if (c == "n" || c == "r" || c == "t" || c == "b" || c == "f") c = "?"
    }
    out = out c
  }
  return out
}
function seg(t,  k, c) {
  for (k = 1; k <= length(t); k++) {
    c = substr(t, k, 1)
    if (c == "{" || c == "[") { d++; if (d == 1) key = 1 }
    else if (c == "}" || c == "]") d--
    else if (d == 1 && c == ",") key = 1
    else if (d == 1 && !key && name == "transcript_path" && c !~ /[ :\t\r\n]/) path = ""
  }
}
{ s = s $0 }
END {
  n = split(s, P, "\""); d = 0; path = ""
  seg(P[1]); k = 2
  while (k <= n) {
    t = P[k]
    while (k < n && oddbs(P[k])) { k++; t = t "\"" P[k] }
    k++
    if (d == 1) {
      if (key) { name = decode(t); key = 0 }
      else if (name == "transcript_path") path = decode(t)
    }
    if (k <= n) { seg(P[k]); k++ }
  }
  exit !(substr(path, 1, 1) == "/" && index(path, "/.codex/") > 0)
}' 2>/dev/null; then exit 0; fi)AWK";

}  // namespace

std::string_view pluginHostGuard() {
    return R"~([ -z "${PLUGIN_ROOT:-}" ] && [ -z "${PLUGIN_DATA:-}" ] || { cat >/dev/null; exit 0; })~";
}

std::string_view boundedStdinCapture() {
    return "i=$(dd ibs=1 obs=8192 count=8192 2>/dev/null; printf '.')\ni=${i%.}";
}

const std::string& uuidGlob() {
    static const std::string glob = [] {
        std::string out;
        for (int run : {8, 4, 4, 4, 12}) {
            if (!out.empty()) out += '-';
            for (int i = 0; i < run; ++i) out += "[0-9a-fA-F]";
        }
        return out;
    }();
    return glob;
}

const std::string& cmuxIdentity() {
    static const std::string piece = "cmuxField=\"\"\n"
                                     "case \"$CMUX_WORKSPACE_ID\" in\n"
                                     "  " + uuidGlob() + ") case \"$CMUX_PANEL_ID\" in\n"
                                     "    " + uuidGlob() +
                                     R"~() cmuxField="\"vazadar_cmux\":{\"workspace\":\"$CMUX_WORKSPACE_ID\",\"panel\":\"$CMUX_PANEL_ID\"}" ;;)~"
                                     "\n  esac ;;\n"
                                     "esac";
    return piece;
}

std::string objectMemberSplice(std::string_view assignment) {
    std::string s;
    s += "case \"$i\" in\n";
    s += "  *\\{*)\n";
    s += "    before=${i%%\\{*}; after=${i#*\\{}\n";
    s += "    case \"$before\" in\n";
    s += "      *[![:space:]]*) ;;\n";
    // An empty object takes the spliced members without a trailing comma.
    s += "      *) rest=${after#\"${after%%[![:space:]]*}\"}; sep=,\n";
    s += "         case \"$rest\" in \\}*) sep= ;; esac\n";
    s += "         ";
    s += assignment;
    s += " ;;\n";
    s += "    esac ;;\n";
    s += "esac\n";
    return s;
}

const std::string& codexTranscriptCheck() {
    static const std::string text(transcriptCheckText);
    return text;
}

const std::string& guardedFullInputPrelude() {
    static const std::string text = std::string(pluginHostGuard()) + "\ni=$(cat)\n" + codexTranscriptCheck();
    return text;
}

const std::string& guardedBoundedPrelude() {
    static const std::string text = [] {
        std::string check = codexTranscriptCheck();
        const std::string_view from = "then exit 0; fi";
        check.replace(check.rfind(from), from.size(), "then cat >/dev/null; exit 0; fi");
        return std::string(pluginHostGuard()) + "\n" + std::string(boundedStdinCapture()) + "\n" + check;
    }();
    return text;
}

std::string_view permissionDeniedOutput() {
    return R"~({"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"deny","message":"Permission denied from Vazadar keypad."}}})~";
}

std::string interactiveToolPattern() {
    std::string out;
    for (auto name : InteractiveTools::names()) {
        if (!out.empty()) out += '|';
        out += "*'\"tool_name\":\"" + std::string(name) + "\"'*";
    }
    return out;
}

std::string keypadApprovalBody(std::string_view indent, bool guarded, std::string_view logPath) {
    const std::string snippet = hookDeliveryFailureSnippet("", true, logPath);
    const std::string elements[] = {
        guarded ? guardedFullInputPrelude() : std::string("i=$(cat)"),
        R"~(case $(printf '%s' "$i" | tr -d ' \t\r\n') in)~",
        "  " + interactiveToolPattern() + ")",
        R"~(    printf '%s' "$i" | /usr/bin/curl -q -s --noproxy '*' -H 'Expect:' -H 'Content-Type: application/json' \)~",
        R"~(      -K "$c" -m 2 -X POST --data-binary @- >/dev/null 2>&1)~",
        "    exit 0 ;;",
        "esac",
        R"~(r=$(printf '%s' "$i" | /usr/bin/curl -q -s -f -m 25 --noproxy '*' -H 'Expect:' -H 'Content-Type: application/json' \)~",
        R"~(  -K "$c" -X POST --data-binary @- 2>/dev/null))~",
        snippet,
        R"~([ "$ox" -ne 0 ] && exit 0)~",
        R"~(case $(printf '%s' "$r" | tr -d ' \t\r\n') in)~",
        R"~(  '{"decision":"allow"}') printf '%s\n' '{"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"allow"}}}' ;;)~",
        R"~(  '{"decision":"deny"}'|'{"decision":"deny",'*) printf '%s\n' ')~" + std::string(permissionDeniedOutput()) + "' ;;",
        "esac",
        "exit 0",
    };
    std::string out;
    for (const auto& element : elements) out += std::string(indent) + element + "\n";
    return out;
}

std::string hookDeliveryFailureSnippet(std::string_view indent, bool ignoreTimeouts, std::string_view logPath) {
    const std::string lines[] = {
        "ox=$?",
        std::string(R"~(if [ "$ox" -ne 0 ])~") + (ignoreTimeouts ? R"~( && [ "$ox" -ne 28 ])~" : "") +
            R"~( && [ -n "${HOME:-}" ]; then)~",
        "  ol=\"" + std::string(logPath) + "\"",
        R"~(  /bin/mkdir -p "${ol%/*}" 2>/dev/null)~",
        R"~(  if [ -f "$ol" ]; then)~",
        R"~(    os=$(/usr/bin/wc -c < "$ol" 2>/dev/null) || os=0)~",
        R"~(    [ ${os:-0} -gt 4096 ] && : > "$ol" 2>/dev/null)~",
        "  fi",
        R"~(  printf '%s curl exit %s\n' "$(/bin/date +%s)" "$ox" >> "$ol" 2>/dev/null)~",
        "fi",
    };
    std::string out;
    for (const auto& line : lines) out += std::string(indent) + line + "\n";
    return out;
}

}  // namespace vazadar::HookScriptPieces
