#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/Base/Hasher.hpp"
#include "VazadarPlatform/JSON/JSONForward.hpp"

namespace vazadar {

// One answer option of a question.
struct QuestionOption {
    std::string label{};
    std::string description{};

    bool operator==(const QuestionOption&) const = default;
};

// One question with its answer options.
struct QuestionSpec {
    std::string text{};
    std::string header{};
    bool multiSelect = false;
    std::vector<QuestionOption> options{};

    bool operator==(const QuestionSpec&) const = default;
};

// A question put to the user that waits for an answer.
struct PendingQuestionInfo {
    static constexpr int64_t maxTextBytes = 65536;  // declared, read by nothing
    static constexpr int64_t maxQuestions = 4;
    static constexpr int64_t maxOptions = 4;

    std::optional<std::string> requestID{};
    std::optional<std::string> digest{};
    std::vector<QuestionSpec> questions{};
    Date requestedAt{};
    std::optional<std::string> requestText{};
    std::optional<bool> shortenedBySource{};
    double maxAgeSeconds = 0;

    // A held question (request identifier and digest present) of one to four questions,
    // each with two to four options.
    bool isAnswerable() const;
    // Elapsed time since requestedAt is at most maxAgeSeconds (inclusive).
    bool isWithinAnswerWindow(Date at) const { return at.timeIntervalSince(requestedAt) <= maxAgeSeconds; }

    bool operator==(const PendingQuestionInfo&) const = default;
};

void hashInto(Hasher& h, const QuestionOption& v);
void hashInto(Hasher& h, const QuestionSpec& v);
void hashInto(Hasher& h, const PendingQuestionInfo& v);

JSON toJSON(const QuestionOption& v);
JSON toJSON(const QuestionSpec& v);
JSON toJSON(const PendingQuestionInfo& v);
DecodeResult<QuestionOption> fromJSON(const JSONIn& in, JSONTag<QuestionOption>);
DecodeResult<QuestionSpec> fromJSON(const JSONIn& in, JSONTag<QuestionSpec>);
DecodeResult<PendingQuestionInfo> fromJSON(const JSONIn& in, JSONTag<PendingQuestionInfo>);

}  // namespace vazadar

VAZADAR_STD_HASH(vazadar::QuestionOption);
VAZADAR_STD_HASH(vazadar::QuestionSpec);
VAZADAR_STD_HASH(vazadar::PendingQuestionInfo);
