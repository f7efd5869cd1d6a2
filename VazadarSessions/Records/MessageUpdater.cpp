#include "VazadarSessions/Records/MessageUpdater.hpp"

#include "VazadarSessions/HookPayload/TextCutting.hpp"
#include "VazadarSessions/Records/PayloadAccess.hpp"
#include "VazadarSessions/Records/SessionRecord.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

void MessageUpdater::applyDelta(const JSONValue& payload, Date now) {
    auto delta = payload::string(payload, "delta");
    if (!delta) return;
    std::string id = payload::nonEmptyString(payload, "message_id").value_or("md:" + secondsText(now));
    auto index = payload::integer(payload, "index");
    bool continues = index && *index > 0;
    if (record_.messageID && *record_.messageID == id && continues && record_.message) {
        record_.message = tailTruncatedToUTF8Bytes(*record_.message + *delta, SessionRecord::messageLimit);
    } else {
        record_.message = tailTruncatedToUTF8Bytes(*delta, SessionRecord::messageLimit);
        record_.messageID = id;
    }
    record_.lastMessageAt = now;
}

void MessageUpdater::setFinal(const std::string& text, const std::string& id, Date now) {
    std::string cut = tailTruncatedToUTF8Bytes(text, SessionRecord::messageLimit);
    if (record_.message &&
        unicode::trimWhitespaceAndNewlines(*record_.message) == unicode::trimWhitespaceAndNewlines(cut))
        return;
    record_.message = std::move(cut);
    record_.messageID = id;
    if (!record_.lastMessageAt) record_.lastMessageAt = now;
}

}  // namespace vazadar
