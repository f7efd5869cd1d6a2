#pragma once
#include <string>

#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

struct SessionRecord;
class JSONValue;

// Keeps a record's message text: built from streamed deltas or set from a final answer,
// always the last `SessionRecord::messageLimit` bytes.
class MessageUpdater {
public:
    explicit MessageUpdater(SessionRecord& record) : record_(record) {}

    // Appends a MessageDisplay delta to the same message, or starts a new one.
    void applyDelta(const JSONValue& payload, Date now);
    // Sets the final text unless it only differs from the shown one in surrounding blanks.
    void setFinal(const std::string& text, const std::string& id, Date now);

private:
    SessionRecord& record_;
};

}  // namespace vazadar
