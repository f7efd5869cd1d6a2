#pragma once
// A question a Kimi server reports as pending, how the keys show it, and the answer body.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "VazadarContracts/Session/PendingQuestionInfo.hpp"
#include "VazadarPlatform/Base/Date.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

struct KimiQuestionOption {
    std::string id;
    std::string label;
    std::optional<std::string> description;
    bool operator==(const KimiQuestionOption&) const = default;
    static std::optional<KimiQuestionOption> fromJSON(const JSONValue& object);
};

struct KimiQuestionItem {
    std::string id;
    std::string question;
    std::optional<std::string> header;
    std::optional<std::string> body;
    std::vector<KimiQuestionOption> options;  // 2 to 4
    std::optional<bool> multi_select;
    bool allow_other = false;  // never read from the server
    bool operator==(const KimiQuestionItem&) const = default;
    static std::optional<KimiQuestionItem> fromJSON(const JSONValue& object);
};

struct KimiPendingQuestion {
    std::string question_id;
    std::string session_id;
    std::optional<std::string> agent_id;
    std::optional<int64_t> turn_id;
    std::optional<std::string> tool_call_id;
    std::optional<Date> createdDate;
    std::optional<Date> expiresDate;
    std::vector<KimiQuestionItem> questions;  // 1 to 4

    bool operator==(const KimiPendingQuestion&) const = default;

    static std::optional<KimiPendingQuestion> fromJSON(const JSONValue& object);
    std::optional<PendingQuestionInfo> pendingQuestionInfo(const std::string& owner, int64_t generation) const;
};

// {"answers":{…},"kind":"question","method":"number_key"} from one list of 0-based option
// indices per item; nothing when the answers do not fit the items.
std::optional<std::string> encodeKimiQuestionAnswers(const std::vector<KimiQuestionItem>& questions,
                                                     const std::vector<std::vector<int>>& answers);

}  // namespace vazadar
