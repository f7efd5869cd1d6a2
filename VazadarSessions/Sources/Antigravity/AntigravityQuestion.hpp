#pragma once
// A multiple-choice question that an Antigravity conversation waits on, read strictly from the
// ask-question step inside the row's summary record, with the identifiers the language server
// needs for an answer and a digest of what the user sees.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Session/PendingQuestionInfo.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityWireReader.hpp"

namespace vazadar {

class ReadOnlySQLiteDatabase;

struct AntigravityQuestion {
    using Reader = AntigravityWireReader;

    static constexpr uint32_t maxRecordBytes = 1024 * 1024;
    static constexpr uint32_t maxStepEntryBytes = 32768;

    std::string conversationID;
    std::string trajectoryID;
    int64_t stepIndex = 0;
    std::string executionID;
    std::vector<QuestionSpec> questions;
    std::vector<std::vector<std::string>> optionIDs;
    std::string digest;

    bool operator==(const AntigravityQuestion&) const = default;

    // The question of row `rowID`'s "raw_summary" blob, read through the blob interface.
    static std::optional<AntigravityQuestion> read(ReadOnlySQLiteDatabase& db, int64_t rowID,
                                                   const std::string& conversationID);
    // Nothing for any reader error or broken rule.
    static std::optional<AntigravityQuestion> parse(const std::string& conversationID, uint64_t size,
                                                    const Reader::ReadByte& readByte, const Reader::ReadBytes& readBytes);

    // "antigravity:<conversation>:<trajectory>:<step>:<execution>".
    std::string requestID() const;
    // The HandleCascadeUserInteraction body for the chosen option indexes of each question
    // (compact JSON, sorted keys); nothing when the selection does not fit.
    std::optional<std::string> answerBody(const std::vector<std::vector<int>>& selections) const;
};

}  // namespace vazadar
