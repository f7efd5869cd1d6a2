#pragma once
// This computer's long-lived TLS identity for the phone pad: a self-signed RSA certificate
// and its key, made once and kept as owner-only files in the phone pad folder:
// "identity.key" (unencrypted PEM, guarded by its mode), "identity.crt" (PEM),
// "identity.p12" (the bundle the identity is loaded from) and "identity.password" (the
// bundle's password: 44 characters of base64, no line end). Phones pin its fingerprint.
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "VazadarPhonePad/Wire/PadFailure.hpp"
#include "VazadarPlatform/Crypto/TLSIdentity.hpp"

namespace vazadar {

class PadIdentity {
public:
    static constexpr std::string_view keyFileName = "identity.key";
    static constexpr std::string_view certificateFileName = "identity.crt";
    static constexpr std::string_view bundleFileName = "identity.p12";
    static constexpr std::string_view passwordFileName = "identity.password";
    static constexpr std::string_view commonName = "Vazadar Phone Pad";
    static constexpr int keyBits = 2048;
    static constexpr int validDays = 3650;

    struct LoadError {
        PadFailure failure = PadFailure::persistence;
        // A whole sentence naming what could not be done; never a file's contents.
        std::string message;
    };

    // "<application support>/PhonePad".
    static std::filesystem::path defaultFolder();

    // Loads the identity from `folder`, making it first when the folder holds none of its
    // files. The folder is made owner-only (0700) at every load. A key or certificate without
    // the bundle is a half-made identity: persistence, and nothing is touched. A bundle
    // without a password file (an older one, made without a password) is exported again with
    // a new password from the key and certificate, keeping the fingerprint.
    static std::expected<std::shared_ptr<const PadIdentity>, LoadError> loadOrCreate(const std::filesystem::path& folder);

    const TLSIdentity& identity() const { return identity_; }
    // The certificate in DER form.
    const std::string& certificateDER() const { return certificateDER_; }
    // SHA-256 of the DER certificate as 64 lower-case hexadecimal characters.
    const std::string& fingerprint() const { return fingerprint_; }

    // The RSA PKCS#1 v1.5 signature of `message` over SHA-256: protocolViolation when the key
    // cannot make one, persistence when signing fails.
    std::expected<std::string, PadFailure> sign(std::string_view message) const;

    PadIdentity(TLSIdentity identity, std::string certificateDER, std::string fingerprint)
        : identity_(std::move(identity)), certificateDER_(std::move(certificateDER)), fingerprint_(std::move(fingerprint)) {}

private:
    TLSIdentity identity_;
    std::string certificateDER_;
    std::string fingerprint_;
};

}  // namespace vazadar
