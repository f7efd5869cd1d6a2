#include "VazadarFeedback/Values/FeedbackPayload.hpp"

#include <fmt/format.h>

#include "VazadarFeedback/Values/PrettyJSON.hpp"
#include "VazadarTelemetry/Base/WholeStringPattern.hpp"

#ifndef VAZADAR_FEEDBACK_EMAIL
#define VAZADAR_FEEDBACK_EMAIL ""
#endif

namespace vazadar {

namespace {

// The code point starting at `at` (valid UTF-8 assumed; a stray byte counts as itself) and
// its length.
std::pair<char32_t, size_t> scalarAt(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (at + length > text.size()) length = 1;
    if (length == 1) return {lead, 1};
    char32_t scalar = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) scalar = (scalar << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return {scalar, length};
}

// The start of the scalar that ends just before `end`.
size_t scalarStartBefore(std::string_view text, size_t end) {
    size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    return start;
}

bool isTrimmed(char32_t c) {
    return c == 0x09 || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029 || c == 0x20 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty()) {
        auto [scalar, length] = scalarAt(text, 0);
        if (!isTrimmed(scalar)) break;
        text.remove_prefix(length);
    }
    while (!text.empty()) {
        const size_t start = scalarStartBefore(text, text.size());
        if (!isTrimmed(scalarAt(text, start).first)) break;
        text.remove_suffix(text.size() - start);
    }
    return text;
}

bool validMessage(std::string_view message) {
    if (message.empty()) return false;
    size_t scalars = 0;
    for (size_t at = 0; at < message.size();) {
        auto [scalar, length] = scalarAt(message, at);
        if ((scalar < 0x20 && scalar != 0x09 && scalar != 0x0A && scalar != 0x0D) || scalar == 0x7F) return false;
        if (++scalars > FeedbackPayload::maxMessageScalars) return false;
        at += length;
    }
    return true;
}

std::string lowercased(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Everything but the unreserved characters, as RFC 6068 asks of header values.
std::string percentEncoded(std::string_view text, std::string_view alsoKept = {}) {
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                                c == '_' || c == '~' || alsoKept.find(static_cast<char>(c)) != std::string_view::npos;
        if (unreserved) out += static_cast<char>(c);
        else fmt::format_to(std::back_inserter(out), "%{:02X}", c);
    }
    return out;
}

std::optional<std::string> text(const JSONValue::Object& object, std::string_view key) {
    auto found = object.find(key);
    if (found == object.end() || !found->second.stringValue()) return std::nullopt;
    return std::string(*found->second.stringValue());
}

}  // namespace

std::expected<FeedbackPayload, FeedbackError> FeedbackPayload::make(std::string_view id, FeedbackKind kind, std::string_view message,
                                                                    std::string_view email, const std::string& appVersion,
                                                                    std::string machineHash,
                                                                    std::optional<FeedbackDiagnostics> diagnostics) {
    static const WholeStringPattern emailPattern(R"([A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+)", "feedback email");
    static const WholeStringPattern hashPattern(R"([A-Za-z0-9_-]{22})", "feedback machine hash");
    const auto body = trimmed(message);
    if (!validMessage(body)) return std::unexpected(FeedbackError::invalidMessage);
    const auto address = trimmed(email);
    if (!address.empty() && (address.size() > maxEmailBytes || !emailPattern.matches(address)))
        return std::unexpected(FeedbackError::invalidEmail);
    if (!hashPattern.matches(machineHash)) return std::unexpected(FeedbackError::invalidMachineHash);
    FeedbackPayload payload;
    payload.id = lowercased(id);
    payload.kind = kind;
    payload.message = std::string(body);
    if (!address.empty()) payload.email = std::string(address);
    payload.appVersion = sanitizedAppVersion(appVersion);
    payload.machineHash = std::move(machineHash);
    payload.diagnostics = std::move(diagnostics);
    if (payload.jsonText().size() > maxWireBytes) return std::unexpected(FeedbackError::payloadTooLarge);
    return payload;
}

JSONValue FeedbackPayload::jsonValue() const {
    JSONValue::Object object{
        {"id", id},
        {"source", source},
        {"kind", FeedbackKinds::rawValue(kind)},
        {"message", message},
        {"app_version", appVersion},
        {"machine_hash", machineHash},
    };
    if (email) object.emplace("email", *email);
    if (diagnostics) object.emplace("diagnostics", diagnostics->jsonValue());
    return JSONValue(std::move(object));
}

std::optional<FeedbackPayload> FeedbackPayload::fromJSONValue(const JSONValue& value) {
    const auto* object = value.objectValue();
    if (!object) return std::nullopt;
    FeedbackPayload payload;
    auto id = text(*object, "id");
    auto source = text(*object, "source");
    auto kind = text(*object, "kind");
    auto message = text(*object, "message");
    auto appVersion = text(*object, "app_version");
    auto machineHash = text(*object, "machine_hash");
    if (!id || !source || !kind || !message || !appVersion || !machineHash) return std::nullopt;
    auto parsedKind = FeedbackKinds::fromRawValue(*kind);
    if (!parsedKind) return std::nullopt;
    if (auto found = object->find("email"); found != object->end()) {
        if (!found->second.stringValue()) return std::nullopt;
        payload.email = std::string(*found->second.stringValue());
    }
    if (auto found = object->find("diagnostics"); found != object->end()) {
        payload.diagnostics = FeedbackDiagnostics::fromJSONValue(found->second);
        if (!payload.diagnostics) return std::nullopt;
    }
    payload.id = std::move(*id);
    payload.source = std::move(*source);
    payload.kind = *parsedKind;
    payload.message = std::move(*message);
    payload.appVersion = std::move(*appVersion);
    payload.machineHash = std::move(*machineHash);
    return payload;
}

std::string FeedbackPayload::jsonText() const { return PrettyJSON::print(jsonValue()); }

std::string_view FeedbackPayload::feedbackAddress() { return VAZADAR_FEEDBACK_EMAIL; }

std::optional<std::string> FeedbackPayload::mailtoURL() const { return mailtoURL(feedbackAddress()); }

std::optional<std::string> FeedbackPayload::mailtoURL(std::string_view address) const {
    if (address.empty()) return std::nullopt;
    return "mailto:" + percentEncoded(address, "@!$'()*+,;=") + "?subject=" +
           percentEncoded("Vazadar feedback: " + std::string(FeedbackKinds::rawValue(kind))) + "&body=" + percentEncoded(jsonText());
}

}  // namespace vazadar
