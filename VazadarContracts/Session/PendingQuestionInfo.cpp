#include "VazadarContracts/Session/PendingQuestionInfo.hpp"

#include "VazadarPlatform/JSON/DecodeMember.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

bool PendingQuestionInfo::isAnswerable() const {
    if (!requestID || !digest) return false;
    auto count = static_cast<int64_t>(questions.size());
    if (count < 1 || count > maxQuestions) return false;
    for (const auto& q : questions) {
        auto options = static_cast<int64_t>(q.options.size());
        if (options < 2 || options > maxOptions) return false;
    }
    return true;
}

void hashInto(Hasher& h, const QuestionOption& v) { h.combineAll(v.label, v.description); }

void hashInto(Hasher& h, const QuestionSpec& v) { h.combineAll(v.text, v.header, v.multiSelect, v.options); }

void hashInto(Hasher& h, const PendingQuestionInfo& v) {
    h.combineAll(v.requestID, v.digest, v.questions, v.requestedAt, v.requestText, v.shortenedBySource, v.maxAgeSeconds);
}

JSON toJSON(const QuestionOption& v) {
    return JSONObjectOut().put("label", v.label).put("description", v.description).take();
}

JSON toJSON(const QuestionSpec& v) {
    return JSONObjectOut()
        .put("text", v.text)
        .put("header", v.header)
        .put("multiSelect", v.multiSelect)
        .put("options", v.options)
        .take();
}

JSON toJSON(const PendingQuestionInfo& v) {
    return JSONObjectOut()
        .putIfPresent("requestID", v.requestID)
        .putIfPresent("digest", v.digest)
        .put("questions", v.questions)
        .put("requestedAt", v.requestedAt)
        .putIfPresent("requestText", v.requestText)
        .putIfPresent("shortenedBySource", v.shortenedBySource)
        .put("maxAgeSeconds", v.maxAgeSeconds)
        .take();
}

DecodeResult<QuestionOption> fromJSON(const JSONIn& in, JSONTag<QuestionOption>) {
    QuestionOption out;
    VAZADAR_TRY_DECODE(out.label, in.decode<std::string>("label"));
    VAZADAR_TRY_DECODE(out.description, in.decode<std::string>("description"));
    return out;
}

DecodeResult<QuestionSpec> fromJSON(const JSONIn& in, JSONTag<QuestionSpec>) {
    QuestionSpec out;
    VAZADAR_TRY_DECODE(out.text, in.decode<std::string>("text"));
    VAZADAR_TRY_DECODE(out.header, in.decode<std::string>("header"));
    VAZADAR_TRY_DECODE(out.multiSelect, in.decode<bool>("multiSelect"));
    VAZADAR_TRY_DECODE(out.options, in.decode<std::vector<QuestionOption>>("options"));
    return out;
}

DecodeResult<PendingQuestionInfo> fromJSON(const JSONIn& in, JSONTag<PendingQuestionInfo>) {
    PendingQuestionInfo out;
    VAZADAR_TRY_DECODE(out.requestID, in.decodeIfPresent<std::string>("requestID"));
    VAZADAR_TRY_DECODE(out.digest, in.decodeIfPresent<std::string>("digest"));
    VAZADAR_TRY_DECODE(out.questions, in.decode<std::vector<QuestionSpec>>("questions"));
    VAZADAR_TRY_DECODE(out.requestedAt, in.decode<Date>("requestedAt"));
    VAZADAR_TRY_DECODE(out.requestText, in.decodeIfPresent<std::string>("requestText"));
    VAZADAR_TRY_DECODE(out.shortenedBySource, in.decodeIfPresent<bool>("shortenedBySource"));
    VAZADAR_TRY_DECODE(out.maxAgeSeconds, in.decode<double>("maxAgeSeconds"));
    return out;
}

}  // namespace vazadar
