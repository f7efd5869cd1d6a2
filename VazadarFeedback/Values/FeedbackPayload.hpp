#pragma once
// One validated feedback message: what is queued, uploaded and shown in the preview. Made only
// through `make`, which checks the message, the reply address, the machine hash and the size
// of the wire form.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarFeedback/Values/FeedbackDiagnostics.hpp"
#include "VazadarFeedback/Values/FeedbackError.hpp"
#include "VazadarFeedback/Values/FeedbackKind.hpp"
#include "VazadarPlatform/JSON/JSONValue.hpp"

namespace vazadar {

struct FeedbackPayload {
    static constexpr size_t maxMessageScalars = 4000;
    static constexpr size_t maxEmailBytes = 254;
    static constexpr size_t maxWireBytes = 16384;

    // `id`: the draft's UUID in canonical text (any case).
    static std::expected<FeedbackPayload, FeedbackError> make(std::string_view id, FeedbackKind kind, std::string_view message,
                                                              std::string_view email, const std::string& appVersion,
                                                              std::string machineHash, std::optional<FeedbackDiagnostics> diagnostics);

    std::string id;
    std::string source = "app";
    FeedbackKind kind = FeedbackKind::other;
    std::string message;
    std::optional<std::string> email;
    std::string appVersion;
    std::string machineHash;
    std::optional<FeedbackDiagnostics> diagnostics;

    JSONValue jsonValue() const;
    // Taken as stored: no checks beyond the shape.
    static std::optional<FeedbackPayload> fromJSONValue(const JSONValue& value);
    // The wire form (see PrettyJSON): the bytes the preview shows and the service receives.
    std::string jsonText() const;

    // "mailto:<address>?subject=…&body=<jsonText>", values percent-encoded (RFC 6068); nothing
    // when the address is empty. Without an argument, the build's feedback address.
    std::optional<std::string> mailtoURL() const;
    std::optional<std::string> mailtoURL(std::string_view address) const;
    static std::string_view feedbackAddress();

    bool operator==(const FeedbackPayload&) const = default;
};

}  // namespace vazadar
