#include "Vazadar/VazadarApp/Focus/FocusTranscripts.hpp"

#include <algorithm>
#include <unordered_set>

#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

namespace {

// Pieces between white space, joined by one space.
std::string normalizedToolLabel(std::string_view label) {
    std::string out, word;
    for (char32_t c : unicode::decodeUTF8(label)) {
        if (unicode::isWhitespaceOrNewline(c)) {
            if (!word.empty()) {
                if (!out.empty()) out += ' ';
                out += word;
                word.clear();
            }
        } else {
            unicode::appendUTF8(word, c);
        }
    }
    if (!word.empty()) {
        if (!out.empty()) out += ' ';
        out += word;
    }
    return out;
}

}  // namespace

void hashInto(Hasher& h, const FocusTranscripts::Entry& e) {
    h.combineAll(e.text, e.tool, e.id, e.at, e.toolKind, e.truncatedStart);
}

void FocusTranscripts::observeSessions(const PadLayout& layout) {
    std::unordered_set<std::string> observed;
    for (const auto& key : layout.keys) {
        const SessionSnapshot* session = nullptr;
        if (const auto* s = key.as<KeyContent::Session>()) session = &s->session;
        else if (const auto* f = key.as<KeyContent::Focus>()) session = &f->session;
        if (session && observed.insert(session->uid()).second) observe(*session);
    }
}

void FocusTranscripts::observe(const SessionSnapshot& session) {
    const uint64_t t = ++tick;
    const std::string uid = session.uid();
    Log& log = logs.try_emplace(uid).first->second;
    bool changed = false;
    const std::string observedID = uid + "/observed-" + std::to_string(t);

    if (session.toolLabel != log.rawTool) {
        log.activeToolID.reset();
        log.rawTool = session.toolLabel;
        const std::string label = normalizedToolLabel(session.toolLabel.value_or(""));
        if (!label.empty()) {
            log.entries.push_back(Entry{"\u203A " + label, true, observedID, session.lastEventAt, session.toolKind, false});
            log.activeToolID = observedID;
            changed = true;
        }
    }

    if (session.messageText != log.rawMessage || session.messageID != log.messageID) {
        const std::string raw = session.messageText.value_or("");
        const std::string_view trimmed = unicode::trimWhitespaceAndNewlines(raw);
        const auto clusters = unicode::graphemeClusters(trimmed);
        const bool truncated = clusters.size() > maxMessageCharacters;
        std::string_view kept = trimmed;
        if (truncated) {
            const char* from = clusters[clusters.size() - maxMessageCharacters].data();
            kept = std::string_view(from, static_cast<size_t>(trimmed.data() + trimmed.size() - from));
        }
        if (!kept.empty()) {
            Entry* newest = nullptr;
            for (auto it = log.entries.rbegin(); it != log.entries.rend(); ++it) {
                if (!it->tool) {
                    newest = &*it;
                    break;
                }
            }
            bool rewrite = false;
            if (newest) {
                if (session.messageID) {
                    rewrite = session.messageID == log.messageID;
                } else {
                    rewrite = kept.starts_with(newest->text) || std::string_view(newest->text).starts_with(kept) ||
                              (log.rawMessage && std::string_view(raw).starts_with(*log.rawMessage));
                }
            }
            if (rewrite) {
                if (newest->text != kept || newest->truncatedStart != truncated) {
                    newest->text = std::string(kept);
                    newest->truncatedStart = truncated;
                    changed = true;
                }
            } else {
                std::string id = session.messageID ? uid + "/message-" + *session.messageID : observedID;
                log.entries.push_back(Entry{std::string(kept), false, std::move(id), session.lastEventAt, std::nullopt,
                                            truncated});
                changed = true;
            }
        }
        log.rawMessage = session.messageText;
        log.messageID = session.messageID;
    }

    if (log.entries.size() > maxEntries)
        log.entries.erase(log.entries.begin(), log.entries.end() - static_cast<ptrdiff_t>(maxEntries));
    if (changed) ++log.version;
    log.uid = uid;
    log.seen = t;

    if (logs.size() > maxLogs) {
        auto oldest = std::min_element(logs.begin(), logs.end(),
                                       [](const auto& a, const auto& b) { return a.second.seen < b.second.seen; });
        logs.erase(oldest);
    }
}

}  // namespace vazadar
