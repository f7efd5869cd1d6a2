// Message text built from streamed deltas or a final answer.
#include "VazadarSessions/HookPayload/TextCutting.hpp"
#include "VazadarSessions/Records/PayloadAccess.hpp"
#include "VazadarSessions/Records/SessionRecord.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"

namespace vazadar {

void SessionRecord::applyMessageDelta(const JSONValue& payload, Date now) {
    auto delta = payload::string(payload, "delta");
    if (!delta) return;
    std::string id = payload::nonEmptyString(payload, "message_id").value_or("md:" + secondsText(now));
    auto index = payload::integer(payload, "index");
    bool continues = index && *index > 0;
    if (messageID && *messageID == id && continues && message) {
        message = tailTruncatedToUTF8Bytes(*message + *delta, messageLimit);
    } else {
        message = tailTruncatedToUTF8Bytes(*delta, messageLimit);
        messageID = id;
    }
    lastMessageAt = now;
}

void SessionRecord::setFinalMessage(const std::string& text, const std::string& id, Date now) {
    std::string cut = tailTruncatedToUTF8Bytes(text, messageLimit);
    if (message && unicode::trimWhitespaceAndNewlines(*message) == unicode::trimWhitespaceAndNewlines(cut)) return;
    message = std::move(cut);
    messageID = id;
    if (!lastMessageAt) lastMessageAt = now;
}

}  // namespace vazadar
