#include "VazadarRender/Keys/KeyJob.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "VazadarRender/RenderEnvironment.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarContracts/Device/KeypadGeometry.hpp"

namespace vazadar {

namespace {

// Trims the platform's whitespace and newline characters from both ends.
std::string trimmed(std::string_view s) {
    auto isSpace = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    size_t a = 0, b = s.size();
    while (a < b && isSpace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && isSpace(static_cast<unsigned char>(s[b - 1]))) --b;
    std::string out(s.substr(a, b - a));
    // Unicode spaces (no-break space, line and paragraph separators) at the ends.
    for (const char* u : {"\xC2\xA0", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xC2\x85"}) {
        size_t len = std::strlen(u);
        while (out.size() >= len && out.compare(0, len, u) == 0) out.erase(0, len);
        while (out.size() >= len && out.compare(out.size() - len, len, u) == 0) out.erase(out.size() - len);
    }
    return out;
}

std::pair<std::string, std::string> splitDoubleSpace(const std::string& label) {
    size_t at = label.find("  ");
    if (at == std::string::npos) return {label, ""};
    return {label.substr(0, at), trimmed(std::string_view(label).substr(at + 2))};
}

std::string joinNonEmpty(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a + " " + b;
}

}  // namespace

bool KeyJob::showsSessionState() const {
    auto s = as<SessionJob>();
    return s && s->cur.state != OrbState::empty;
}

std::optional<AgentKind> KeyJob::agent() const {
    if (auto s = as<SessionJob>()) return s->agent;
    return std::nullopt;
}

std::array<float, 2> keyOrigin(int64_t key) {
    return {static_cast<float>((key % KeypadGeometry::columns) * KeypadGeometry::pitch),
            static_cast<float>((key / KeypadGeometry::columns) * KeypadGeometry::pitch)};
}

std::string viewIdentity(const PadMode& mode) {
    if (auto f = mode.as<PadMode::Focus>()) return "focus/" + f->uid;
    if (auto s = mode.as<PadMode::Subagents>()) return "subagents/" + std::to_string(s->page) + "/" + s->parentUID;
    if (auto h = mode.as<PadMode::SubagentFocus>()) return "helper/" + h->parentUID + "/" + h->subagentUID;
    return "grid";
}

std::optional<std::string> modelDisplayName(const std::optional<std::string>& model) {
    if (!model) return std::nullopt;
    std::string m = trimmed(*model);
    if (m.empty()) return std::nullopt;
    if (auto at = m.find('['); at != std::string::npos) m = m.substr(0, at);
    if (m.rfind("claude-", 0) == 0) m = m.substr(7);
    std::vector<std::string> words, numbers;
    size_t start = 0;
    while (start <= m.size()) {
        size_t end = m.find('-', start);
        if (end == std::string::npos) end = m.size();
        std::string piece = m.substr(start, end - start);
        if (!piece.empty()) {
            bool digits = std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (!digits) words.push_back(piece);
            else if (piece.size() <= 7) numbers.push_back(piece);
        }
        start = end + 1;
    }
    std::string name;
    for (size_t i = 0; i < words.size(); ++i) name += (i ? " " : "") + words[i];
    if (!numbers.empty()) {
        name += " ";
        for (size_t i = 0; i < numbers.size(); ++i) name += (i ? "." : "") + numbers[i];
    }
    name = trimmed(name);
    if (name.empty()) return std::nullopt;
    return name;
}

std::optional<std::string> lastNonEmptyLine(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::string& s = *text;
    std::optional<std::string> last;
    size_t start = 0, i = 0;
    auto take = [&](size_t end) {
        std::string line = trimmed(std::string_view(s).substr(start, end - start));
        if (!line.empty()) last = line;
    };
    while (i < s.size()) {
        size_t breakLen = 0;
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\n' || c == '\v' || c == '\f' || c == '\r') breakLen = 1;
        else if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x85) breakLen = 2;
        else if (c == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
                 (static_cast<unsigned char>(s[i + 2]) == 0xA8 || static_cast<unsigned char>(s[i + 2]) == 0xA9))
            breakLen = 3;
        if (breakLen) {
            take(i);
            i += breakLen;
            start = i;
        } else {
            ++i;
        }
    }
    take(s.size());
    return last;
}

bool isAnswerableOnKeypad(const PendingApprovalInfo& request, Date at, const SessionSnapshot& session) {
    if (!request.isWithinAnswerWindow(at)) return false;
    if (!request.supportsDecision(true) && !request.supportsDecision(false)) return false;
    if (session.agent == AgentKind::codex) {
        if (request.appServerTarget) return true;
        if (request.desktopTarget && request.desktopTarget->hostID == "local" &&
            request.desktopTarget->threadID == session.id && request.desktopTarget->identity == request.requestID)
            return true;
        return false;
    }
    return true;
}

bool agentPrecedes(const AgentKind& a, const AgentKind& b) {
    const auto& builtIns = AgentKind::builtIns();
    auto rank = [&](const AgentKind& k) {
        auto it = std::find(builtIns.begin(), builtIns.end(), k);
        return it == builtIns.end() ? builtIns.size() : static_cast<size_t>(it - builtIns.begin());
    };
    size_t ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb;
    return a.rawValue < b.rawValue;
}

namespace {

std::string answerElsewhereText(const SessionSnapshot& snap) {
    return snap.host == localHost ? "On computer" : "Answer on host";
}

// A Codex request answered in the Codex app while the keypad could answer.
bool answeredInCodex(const SessionSnapshot& snap, const PhaseText& p, bool answerHere, bool pending) {
    return answerHere && snap.agent == AgentKind::codex && !pending && p.line3 == "Answer in Codex";
}

void toolText(PhaseText& p, const SessionSnapshot& snap, bool pageKey) {
    p.kind = snap.toolKind;
    if (!snap.toolLabel || snap.toolLabel->empty()) {
        p.line2 = "";
        p.line3 = "";
        return;
    }
    auto [head, tail] = splitDoubleSpace(*snap.toolLabel);
    if (pageKey) {
        p.line2 = "Tool";
        p.line3 = joinNonEmpty(head, tail);
    } else {
        p.line2 = "Tool · " + head;
        p.line3 = tail;
    }
}

void permissionText(PhaseText& p, const SessionSnapshot& snap, bool pageKey, bool answerHere, Date now) {
    if (answeredInCodex(snap, p, answerHere, snap.pendingApproval.has_value())) {
        p.line2 = "Waiting";
        p.line3 = answerElsewhereText(snap);
        return;
    }
    if (snap.pendingApproval && !snap.pendingApproval->toolName.empty()) {
        p.line3 = joinNonEmpty(snap.pendingApproval->toolName, snap.pendingApproval->commandSummary);
    } else if (p.line3.empty()) {
        if (!pageKey) {
            p.line2 = "";
            p.line3 = "";
            return;
        }
    } else {
        auto [head, tail] = splitDoubleSpace(p.line3);
        p.line3 = tail.empty() ? head : head + " " + tail;
    }
    p.line2 = "Waiting";
    if (pageKey && snap.pendingApproval && snap.pendingApproval->isWithinAnswerWindow(now))
        p.line3 = "hold in focus to allow";
}

void questionText(PhaseText& p, const SessionSnapshot& snap, bool pageKey, bool answerHere, Date now) {
    if (answeredInCodex(snap, p, answerHere, snap.pendingQuestion.has_value())) {
        p.line2 = "Waiting";
        p.line3 = answerElsewhereText(snap);
        return;
    }
    p.line2 = "Question";
    if (pageKey && snap.pendingQuestion && snap.pendingQuestion->isAnswerable() &&
        snap.pendingQuestion->isWithinAnswerWindow(now) && !snap.pendingQuestion->questions.empty())
        p.questionOptions = static_cast<long>(snap.pendingQuestion->questions.front().options.size());
}

// The state's own lines before qualifiers and answer hints.
void stateText(PhaseText& p, const SessionSnapshot& snap, bool pageKey, bool answerHere, Date now, double anchor) {
    switch (p.state) {
    case OrbState::empty:
    case OrbState::offline:
    case OrbState::idle: p.line3 = ""; break;
    case OrbState::starting: p.line3 = modelDisplayName(snap.model).value_or(""); break;
    case OrbState::thinking:
    case OrbState::compacting: break;
    case OrbState::tool: toolText(p, snap, pageKey); break;
    case OrbState::streaming:
        p.line3 = "";
        p.stream = snap.messageText ? collapseWhitespace(*snap.messageText) : "";
        p.streamT0 = anchor;
        break;
    case OrbState::permission: permissionText(p, snap, pageKey, answerHere, now); break;
    case OrbState::question: questionText(p, snap, pageKey, answerHere, now); break;
    case OrbState::done:
        p.line2 = std::string(label(p.state));
        if (auto last = lastNonEmptyLine(snap.messageText)) p.line3 = *last;
        break;
    case OrbState::error: p.line2 = std::string(label(p.state)); break;
    }
}

void qualifierText(PhaseText& p, const SessionSnapshot& snap, const std::optional<SessionQualifier>& qualifier,
                   bool waiting) {
    if (!qualifier || !(*qualifier == SessionQualifier::hostDisconnected ||
                        (!waiting && snap.activity != SessionActivity::error)))
        return;
    switch (*qualifier) {
    case SessionQualifier::hostDisconnected: p.line3 = "Host lost"; break;
    case SessionQualifier::hooksNotReceived: p.line3 = "No hooks"; break;
    case SessionQualifier::finalTextOnly: p.line3 = "Final only"; break;
    case SessionQualifier::answerOnScreen: p.line3 = "On computer"; break;
    }
}

// The waiting request can be answered from the keypad.
bool answerableHere(const SessionSnapshot& snap, Date now) {
    if (snap.activity == SessionActivity::waitingPermission)
        return snap.canAnswerApproval() && snap.pendingApproval &&
               isAnswerableOnKeypad(*snap.pendingApproval, now, snap);
    const auto& q = snap.pendingQuestion;
    if (!(snap.host == localHost && q && q->isAnswerable() && q->isWithinAnswerWindow(now))) return false;
    std::string id = q->requestID.value_or("");
    if (snap.agent == AgentKind::claudeCode || snap.agent.isExternal()) return true;
    if (snap.agent == AgentKind::codex) return id.rfind("codex-desktop:", 0) == 0;
    if (snap.agent.rawValue == "antigravity") return id.rfind("antigravity:", 0) == 0;
    if (snap.agent.rawValue == "kimi-code") return id.rfind("kimi:", 0) == 0;
    return false;
}

}  // namespace

PhaseText buildPhaseText(const SessionSnapshot& snap, double now, bool pageKey, bool answerHere, bool answerOnKeypad,
                         double anchor) {
    PhaseText p;
    p.state = orbState(snap.activity);
    p.t0 = snap.activitySince.secondsSinceReferenceDate;
    p.line3 = snap.statusDetail ? trimmed(*snap.statusDetail) : "";
    const Date nowDate{now};
    stateText(p, snap, pageKey, answerHere, nowDate, anchor);
    auto qualifier = snap.effectiveQualifier();
    if (snap.activity == SessionActivity::offline || qualifier == SessionQualifier::hostDisconnected)
        p.lastSeenAt = snap.lastEventAt.secondsSinceReferenceDate;
    const bool waiting =
        snap.activity == SessionActivity::waitingPermission || snap.activity == SessionActivity::waitingQuestion;
    qualifierText(p, snap, qualifier, waiting);
    if (answerHere && waiting && !answerableHere(snap, nowDate) && (answerOnKeypad || p.line3.empty()) &&
        qualifier != SessionQualifier::hostDisconnected)
        p.line3 = answerElsewhereText(snap);
    p.kindT0 = 0;
    return p;
}

int64_t fnv1aMix(const uint8_t* data, size_t length) {
    if (!data || length == 0) return 0;
    const uint64_t P = 0x100000001b3ull;
    uint64_t h = 0xcbf29ce484222325ull, g = 0x9e3779b97f4a7c15ull;
    uint64_t b = 0xd6f32ec63603fab9ull, c = 0x30a928b84c1c4d71ull;
    auto word = [&](size_t at) {
        uint64_t w;
        std::memcpy(&w, data + at, 8);
        return w;  // little-endian hosts only
    };
    size_t at = 0;
    if (length >= 32) {
        b = 0x517cc1b727220a95ull;
        c = 0x85ebca6b91c01e67ull;
        size_t blocks = length / 32;
        for (size_t k = 0; k < blocks; ++k, at += 32) {
            h = (h ^ word(at)) * P;
            g = (g ^ word(at + 8)) * P;
            bool last = k + 1 == blocks;
            b = (b ^ word(at + 16)) * (last ? 0x9907bf377ed7fb2full : P);
            c = (c ^ word(at + 24)) * (last ? 0x4fc75bc8a973a905ull : P);
        }
    }
    for (; at + 8 <= length; at += 8) h = (h ^ word(at)) * P;
    if (at < length) {
        uint64_t w = 0;
        std::memcpy(&w, data + at, length - at);
        g = (g ^ w) * P;
    }
    uint64_t x = h ^ b ^ c ^ (g * 0x9e3779b97f4a7c15ull);
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    x = x ^ (x >> 31);
    return static_cast<int64_t>(x);
}

std::vector<float> hubSampleTimes(int count, const std::optional<DemoLoopClock>& clock, double base) {
    std::vector<float> out;
    for (int i = 0; i < count; ++i) {
        double d = (i + 0.5) * 0.25 / 30.0;
        if (clock) {
            out.push_back(static_cast<float>(clock->advanced(d).phaseSeconds));
        } else {
            double v = base + d;
            v -= std::floor(v / 16384.0) * 16384.0;
            out.push_back(static_cast<float>(v));
        }
    }
    return out;
}

}  // namespace vazadar
