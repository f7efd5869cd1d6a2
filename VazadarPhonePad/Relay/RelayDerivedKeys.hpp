#pragma once
// The keys that protect one relay message. Printed only as "RelayDerivedKeys(<redacted>)".
#include <iosfwd>
#include <string>

#include "VazadarPlatform/Crypto/SecretBytes.hpp"

namespace vazadar {

struct RelayDerivedKeys {
    SecretBytes staticZ;     // the static agreement's shared secret
    SecretBytes ephemeralZ;  // the ephemeral agreement's shared secret
    std::string salt;        // SHA-256 of the transcript
    SecretBytes kAuth;       // the authentication key
    SecretBytes kMsg;        // the message key (the AEAD key)

    bool operator==(const RelayDerivedKeys&) const = default;

    std::string description() const { return "RelayDerivedKeys(<redacted>)"; }
};

std::ostream& operator<<(std::ostream& out, const RelayDerivedKeys& keys);

}  // namespace vazadar
