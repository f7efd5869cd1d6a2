#pragma once
// The one error of relay enrolment, the route store and the relay back end. It carries no
// message of its own: whoever shows it chooses the words.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace vazadar {

class RelayEnrolmentError {
public:
    enum class Case : uint8_t {
        invalidOffer,
        invalidReply,
        invalidRoute,
        bodyTooLarge,
        backendFailed,
        persistenceFailed,
        enterpriseNotSupported,
        macLockedOrAway,
        clickConfirmationRequired,
        phoneNotConnected,
        phoneUnsupported,
        phoneRevoked,
        enrolmentAlreadyInProgress,
        noActiveOffer,
        offerExpired,
        unexpectedPeer,
        invalidPhoneSignature,
        invalidPeerKey,
        relayClientNotConfigured,
        cancelled,
    };

    static RelayEnrolmentError invalidOffer(std::string what) { return withText(Case::invalidOffer, std::move(what)); }
    static RelayEnrolmentError invalidReply(std::string what) { return withText(Case::invalidReply, std::move(what)); }
    static RelayEnrolmentError invalidRoute(std::string what) { return withText(Case::invalidRoute, std::move(what)); }
    static RelayEnrolmentError bodyTooLarge(int64_t bytes) {
        RelayEnrolmentError e(Case::bodyTooLarge);
        e.size_ = bytes;
        return e;
    }
    static RelayEnrolmentError backendFailed(std::string what) { return withText(Case::backendFailed, std::move(what)); }
    static RelayEnrolmentError persistenceFailed(std::string what) { return withText(Case::persistenceFailed, std::move(what)); }
    // A case without payload.
    static RelayEnrolmentError of(Case c) { return RelayEnrolmentError(c); }

    Case kind() const { return case_; }
    // The text of the text cases; empty otherwise.
    const std::string& text() const { return text_; }
    // The size of bodyTooLarge; zero otherwise.
    int64_t size() const { return size_; }

    bool operator==(const RelayEnrolmentError&) const = default;

private:
    explicit RelayEnrolmentError(Case c) : case_(c) {}
    static RelayEnrolmentError withText(Case c, std::string text) {
        RelayEnrolmentError e(c);
        e.text_ = std::move(text);
        return e;
    }

    Case case_;
    std::string text_;
    int64_t size_ = 0;
};

std::string_view toString(RelayEnrolmentError::Case c);

// invalidOffer("invalid macId"), bodyTooLarge(4097), cancelled.
std::ostream& operator<<(std::ostream& out, const RelayEnrolmentError& error);

}  // namespace vazadar
