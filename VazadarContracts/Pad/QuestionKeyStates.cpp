#include "VazadarContracts/Pad/QuestionKeyStates.hpp"

namespace vazadar {

std::string_view toString(QuestionSendMode mode) {
    switch (mode) {
        case QuestionSendMode::send: return "send";
        case QuestionSendMode::next: return "next";
        case QuestionSendMode::sent: return "sent";
        case QuestionSendMode::answered: return "answered";
        case QuestionSendMode::closed: return "closed";
        case QuestionSendMode::notSent: return "notSent";
        case QuestionSendMode::answerOnMac: return "answerOnMac";
        case QuestionSendMode::hidden: return "hidden";
    }
    return "hidden";
}

template <>
std::optional<QuestionSendMode> fromString<QuestionSendMode>(std::string_view raw) {
    for (auto mode : questionSendModeAllCases) {
        if (toString(mode) == raw) return mode;
    }
    return std::nullopt;
}

JSON toJSON(QuestionSendMode mode) { return JSON(std::string(toString(mode))); }

DecodeResult<QuestionSendMode> fromJSON(const JSONIn& in, JSONTag<QuestionSendMode>) {
    auto text = in.string();
    if (!text) return std::unexpected(text.error());
    if (auto mode = fromString<QuestionSendMode>(*text)) return *mode;
    return std::unexpected(in.corrupted("Cannot initialize QuestionSendMode from invalid String value " + *text));
}

}  // namespace vazadar
