#pragma once
// Where the phone pad learns which phones it may serve. Implementations guard their own data:
// the engine calls from its queue while others change the trust behind it.
#include <expected>
#include <optional>
#include <string>

#include "VazadarContracts/Services/AuthorizedPhone.hpp"
#include "VazadarPhonePad/Wire/PadFailure.hpp"
#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

class PadAuthorizer {
public:
    virtual ~PadAuthorizer();

    // The phone when it may connect without asking the user.
    virtual std::optional<AuthorizedPhone> authorize(const std::string& phoneID) const = 0;
    // The phone when it is known but waits for the user's approval on this computer.
    virtual std::optional<AuthorizedPhone> pendingConfirmation(const std::string& phoneID) const = 0;
    // Until when the two answers above may be used (wall clock).
    virtual std::optional<Date> trustedUntil() const = 0;
    // True: the answers need no date check.
    virtual bool alwaysTrusted() const = 0;
    // A hint that the phone list may be stale; never blocks.
    virtual void refresh(const std::string& reason) = 0;
    // Stores a new label for the phone; true when stored.
    virtual std::expected<bool, PadFailure> rename(const std::string& phoneID, const std::string& label,
                                                   const std::string& publicKey) = 0;
};

}  // namespace vazadar
