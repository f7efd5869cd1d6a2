#include "VazadarSessions/Sources/Antigravity/AntigravityQuestion.hpp"

#include <set>

#include "VazadarPlatform/Crypto/SHA256.hpp"
#include "VazadarPlatform/Files/ReadOnlySQLiteBlob.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"
#include "VazadarSessions/Sources/Antigravity/AntigravityUUID.hpp"

namespace vazadar {

namespace {

using Reader = AntigravityWireReader;
using Fields = std::vector<Reader::Field>;
constexpr auto wire = Reader::Invalid::wire;

template <class T>
using Result = Reader::Result<T>;

// Every check below ends the parse with nothing; TRY keeps the steps readable.
#define ANTIGRAVITY_TRY(name, expression)                        \
    auto name = (expression);                                    \
    if (!name) return std::unexpected(wire)

#define ANTIGRAVITY_REQUIRE(condition) \
    if (!(condition)) return std::unexpected(wire)

size_t countTag(const Fields& fields, uint64_t tag) {
    size_t count = 0;
    for (const auto& field : fields)
        if (field.tag == tag) ++count;
    return count;
}

struct Parser {
    const Reader::ReadByte& readByte;
    const Reader::ReadBytes& readBytes;

    Result<Fields> split(Reader::Range range) const { return Reader::fields(range.lower, range.upper, readByte); }

    Result<AntigravityQuestion> run(const std::string& conversationID, uint64_t size) const {
        ANTIGRAVITY_REQUIRE(isAntigravityUUID(conversationID));
        ANTIGRAVITY_REQUIRE(size >= 1 && size <= AntigravityQuestion::maxRecordBytes);
        ANTIGRAVITY_TRY(summary, Reader::fields(0, static_cast<uint32_t>(size), readByte));

        ANTIGRAVITY_TRY(entryRange, Reader::range(*summary, 8));
        ANTIGRAVITY_REQUIRE(entryRange->count() <= AntigravityQuestion::maxStepEntryBytes);
        ANTIGRAVITY_TRY(entry, split(*entryRange));
        ANTIGRAVITY_TRY(stepIndex, Reader::uint(*entry, 2, 0, false));
        ANTIGRAVITY_REQUIRE(*stepIndex < (uint64_t{1} << 31));
        ANTIGRAVITY_TRY(stepRange, Reader::range(*entry, 1));
        ANTIGRAVITY_TRY(step, split(*stepRange));

        ANTIGRAVITY_TRY(kind, Reader::uint(*step, 1, 0, true));
        ANTIGRAVITY_REQUIRE(*kind == 132 || *kind == 138);
        ANTIGRAVITY_TRY(four, Reader::uint(*step, 4, 0, true));
        ANTIGRAVITY_REQUIRE(*four == 9);
        ANTIGRAVITY_REQUIRE(countTag(*step, 147) == 0);

        ANTIGRAVITY_TRY(metadataRange, Reader::range(*step, 5));
        ANTIGRAVITY_TRY(metadata, split(*metadataRange));
        ANTIGRAVITY_TRY(executionID, Reader::string(*metadata, 12, 128, readBytes));
        ANTIGRAVITY_REQUIRE(isAntigravityUUID(*executionID));
        ANTIGRAVITY_TRY(referenceRange, Reader::range(*metadata, 20));
        ANTIGRAVITY_TRY(reference, split(*referenceRange));
        ANTIGRAVITY_TRY(trajectoryID, Reader::string(*reference, 1, 128, readBytes));
        ANTIGRAVITY_REQUIRE(isAntigravityUUID(*trajectoryID));

        ANTIGRAVITY_TRY(summaryTrajectory, Reader::string(*summary, 4, 128, readBytes));
        ANTIGRAVITY_REQUIRE(*summaryTrajectory == *trajectoryID);
        ANTIGRAVITY_TRY(referenceConversation, Reader::string(*reference, 4, 128, readBytes));
        ANTIGRAVITY_REQUIRE(*referenceConversation == conversationID);
        ANTIGRAVITY_TRY(referenceStep, Reader::uint(*reference, 2, 0, false));
        ANTIGRAVITY_REQUIRE(*referenceStep == *stepIndex);

        ANTIGRAVITY_TRY(holderRange, Reader::range(*step, 56));
        ANTIGRAVITY_TRY(holder, split(*holderRange));
        ANTIGRAVITY_REQUIRE(holder->size() == 1 && holder->front().tag == 22);
        ANTIGRAVITY_TRY(listRange, Reader::range(*holder, 22));
        ANTIGRAVITY_TRY(list, split(*listRange));

        Fields mirror;
        if (*kind == 132) {
            ANTIGRAVITY_TRY(marker, Reader::range(*step, 140));
            ANTIGRAVITY_REQUIRE(countTag(*step, 154) == 0);
            mirror = *list;
        } else {
            ANTIGRAVITY_REQUIRE(countTag(*step, 140) == 0);
            ANTIGRAVITY_TRY(mirrorRange, Reader::range(*step, 154));
            ANTIGRAVITY_TRY(mirrorFields, split(*mirrorRange));
            mirror = std::move(*mirrorFields);
        }

        ANTIGRAVITY_REQUIRE(!list->empty() && list->size() <= 4 && mirror.size() == list->size());
        ANTIGRAVITY_REQUIRE(countTag(*list, 1) == list->size() && countTag(mirror, 1) == mirror.size());

        AntigravityQuestion question;
        question.conversationID = conversationID;
        question.trajectoryID = *trajectoryID;
        question.stepIndex = static_cast<int64_t>(*stepIndex);
        question.executionID = *executionID;
        for (size_t i = 0; i < list->size(); ++i) {
            ANTIGRAVITY_TRY(added, addQuestion((*list)[i], mirror[i], question));
        }
        ANTIGRAVITY_TRY(digest, digestOf(question));
        question.digest = std::move(*digest);
        return question;
    }

    Result<bool> addQuestion(const Reader::Field& field, const Reader::Field& mirrorField,
                             AntigravityQuestion& question) const {
        ANTIGRAVITY_REQUIRE(field.wire == 2 && mirrorField.wire == 2 && field.range && mirrorField.range);
        ANTIGRAVITY_TRY(parts, split(*field.range));
        ANTIGRAVITY_TRY(mirrorParts, split(*mirrorField.range));
        ANTIGRAVITY_TRY(text, Reader::string(*parts, 1, 400, readBytes));
        ANTIGRAVITY_TRY(multi, Reader::uint(*parts, 3, 0, false));
        ANTIGRAVITY_REQUIRE(*multi <= 1);
        ANTIGRAVITY_TRY(six, Reader::uint(*parts, 6, 0, false));
        ANTIGRAVITY_REQUIRE(*six == 0);
        for (const auto& part : *parts) ANTIGRAVITY_REQUIRE(part.tag == 1 || part.tag == 2 || part.tag == 3 || part.tag == 6);

        QuestionSpec spec;
        spec.text = std::move(*text);
        spec.multiSelect = *multi == 1;
        std::vector<std::string> ids;
        std::set<std::string> seen;
        for (const auto& part : *parts) {
            if (part.tag != 2) continue;
            ANTIGRAVITY_REQUIRE(part.wire == 2 && part.range);
            ANTIGRAVITY_TRY(option, split(*part.range));
            ANTIGRAVITY_REQUIRE(option->size() == 2);
            ANTIGRAVITY_TRY(id, Reader::string(*option, 1, 128, readBytes));
            ANTIGRAVITY_TRY(label, Reader::string(*option, 2, 80, readBytes));
            ANTIGRAVITY_REQUIRE(seen.insert(*id).second);
            ids.push_back(std::move(*id));
            spec.options.push_back(QuestionOption{std::move(*label), ""});
        }
        ANTIGRAVITY_REQUIRE(ids.size() >= 2 && ids.size() <= 4);

        ANTIGRAVITY_REQUIRE(!mirrorParts->empty());
        ANTIGRAVITY_REQUIRE(field.range->count() == mirrorField.range->count());
        if (field.range->lower != mirrorField.range->lower) {
            ANTIGRAVITY_TRY(own, readBytes(*field.range));
            ANTIGRAVITY_TRY(mirrored, readBytes(*mirrorField.range));
            ANTIGRAVITY_REQUIRE(*own == *mirrored);
        }
        question.questions.push_back(std::move(spec));
        question.optionIDs.push_back(std::move(ids));
        return true;
    }

    static Result<std::string> digestOf(const AntigravityQuestion& question) {
        JSONValue::Array questions;
        for (const auto& spec : question.questions) {
            JSONValue::Array options;
            for (const auto& option : spec.options)
                options.push_back(JSONValue::Object{{"label", option.label}, {"description", option.description}});
            questions.push_back(JSONValue::Object{{"text", spec.text},
                                                  {"header", spec.header},
                                                  {"multiSelect", spec.multiSelect},
                                                  {"options", std::move(options)}});
        }
        JSONValue::Array ids;
        for (const auto& list : question.optionIDs) {
            JSONValue::Array one;
            for (const auto& id : list) one.push_back(id);
            ids.push_back(std::move(one));
        }
        JSONValue digest = JSONValue::Object{{"trajectory", question.trajectoryID},
                                             {"step", question.stepIndex},
                                             {"execution", question.executionID},
                                             {"questions", std::move(questions)},
                                             {"ids", std::move(ids)}};
        auto bytes = digest.sortedJSONData();
        if (!bytes) return std::unexpected(wire);
        auto hex = sha256Hex(*bytes);
        if (hex.empty()) return std::unexpected(wire);
        return hex;
    }
};

#undef ANTIGRAVITY_TRY
#undef ANTIGRAVITY_REQUIRE

}  // namespace

std::optional<AntigravityQuestion> AntigravityQuestion::parse(const std::string& conversationID, uint64_t size,
                                                              const Reader::ReadByte& readByte,
                                                              const Reader::ReadBytes& readBytes) {
    auto result = Parser{readByte, readBytes}.run(conversationID, size);
    if (!result) return std::nullopt;
    return std::move(*result);
}

std::optional<AntigravityQuestion> AntigravityQuestion::read(ReadOnlySQLiteDatabase& db, int64_t rowID,
                                                             const std::string& conversationID) {
    auto blob = ReadOnlySQLiteBlob::open(db, "conversation_summaries", "raw_summary", rowID);
    if (!blob) return std::nullopt;
    Reader::ReadByte readByte = [&](uint32_t offset) { return blob->byte(offset); };
    Reader::ReadBytes readBytes = [&](Reader::Range range) { return blob->bytes(range.lower, range.count()); };
    return parse(conversationID, blob->size(), readByte, readBytes);
}

std::string AntigravityQuestion::requestID() const {
    return "antigravity:" + conversationID + ":" + trajectoryID + ":" + std::to_string(stepIndex) + ":" + executionID;
}

std::optional<std::string> AntigravityQuestion::answerBody(const std::vector<std::vector<int>>& selections) const {
    if (selections.size() != questions.size()) return std::nullopt;
    JSONValue::Array responses;
    for (size_t i = 0; i < questions.size(); ++i) {
        const auto& spec = questions[i];
        const auto& chosen = selections[i];
        if (chosen.empty()) return std::nullopt;
        if (!spec.multiSelect && chosen.size() != 1) return std::nullopt;
        std::set<int> seen;
        JSONValue::Array selected;
        for (int index : chosen) {
            if (index < 0 || static_cast<size_t>(index) >= spec.options.size()) return std::nullopt;
            if (!seen.insert(index).second) return std::nullopt;
            selected.push_back(optionIDs[i][static_cast<size_t>(index)]);
        }
        JSONValue::Array options;
        for (size_t o = 0; o < spec.options.size(); ++o)
            options.push_back(JSONValue::Object{{"id", optionIDs[i][o]}, {"text", spec.options[o].label}});
        responses.push_back(JSONValue::Object{{"question", spec.text},
                                              {"options", std::move(options)},
                                              {"isMultiSelect", spec.multiSelect},
                                              {"selectedOptionIds", std::move(selected)},
                                              {"writeInResponse", ""},
                                              {"skipped", false}});
    }
    JSONValue body = JSONValue::Object{
        {"cascadeId", conversationID},
        {"interaction",
         JSONValue::Object{{"trajectoryId", trajectoryID},
                           {"stepIndex", stepIndex},
                           {"askQuestion", JSONValue::Object{{"responses", std::move(responses)}, {"cancelled", false}}}}}};
    auto bytes = body.sortedJSONData();
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

}  // namespace vazadar
