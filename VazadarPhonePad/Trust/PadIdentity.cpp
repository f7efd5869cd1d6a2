#include "VazadarPhonePad/Trust/PadIdentity.hpp"

#include "VazadarPhonePad/Trust/PrivateFile.hpp"
#include "VazadarPhonePad/Wire/PhonePadDirectory.hpp"
#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/Crypto/SHA256.hpp"
#include "VazadarPlatform/Crypto/SecureRandom.hpp"
#include "VazadarPlatform/Files/OwnerOnlyFile.hpp"
#include "VazadarPlatform/Files/PathStatus.hpp"
#include "VazadarPlatform/Files/SafeFile.hpp"

namespace vazadar {

namespace fs = std::filesystem;

namespace {

constexpr size_t maximumIdentityFileBytes = 1024 * 1024;
constexpr size_t passwordRandomBytes = 32;

std::unexpected<PadIdentity::LoadError> failure(std::string message) {
    return std::unexpected(PadIdentity::LoadError{PadFailure::persistence, std::move(message)});
}

// Something, a link too, is at `path`.
bool isPresent(const fs::path& path) { return PathStatus::of(path, false).has_value(); }

std::expected<std::string, PadIdentity::LoadError> readIdentityFile(const fs::path& path) {
    auto bytes = readRegularFile(path, ReadOptions{maximumIdentityFileBytes, true});
    if (!bytes) return failure("The phone pad identity file " + path.filename().string() + " could not be read.");
    return std::move(*bytes);
}

// A new password file, then the bundle made again from the key and certificate files.
std::expected<void, PadIdentity::LoadError> exportBundle(const fs::path& folder) {
    auto random = secureRandomData(passwordRandomBytes);
    if (!random) return failure("No random password could be made for the phone pad identity.");
    const std::string password = base64Encode(*random);
    if (!writePrivateFile(password, folder / PadIdentity::passwordFileName))
        return failure("The phone pad identity's password could not be written.");
    auto keyPEM = readIdentityFile(folder / PadIdentity::keyFileName);
    if (!keyPEM) return std::unexpected(keyPEM.error());
    auto certificatePEM = readIdentityFile(folder / PadIdentity::certificateFileName);
    if (!certificatePEM) return std::unexpected(certificatePEM.error());
    auto identity = TLSIdentity::fromPEM(*keyPEM, *certificatePEM);
    if (!identity) return failure("The phone pad identity's key and certificate could not be read.");
    auto bundle = identity->pkcs12(password);
    if (!bundle || !writePrivateFile(*bundle, folder / PadIdentity::bundleFileName))
        return failure("The phone pad identity bundle could not be written.");
    return {};
}

std::expected<void, PadIdentity::LoadError> create(const fs::path& folder) {
    auto identity = TLSIdentity::selfSignedRSA(PadIdentity::keyBits, PadIdentity::commonName, PadIdentity::validDays);
    if (!identity) return failure("No phone pad identity could be made.");
    auto keyPEM = identity->privateKeyPEM();
    auto certificatePEM = identity->certificatePEM();
    if (!keyPEM || !certificatePEM) return failure("No phone pad identity could be made.");
    if (!writePrivateFile(keyPEM->view(), folder / PadIdentity::keyFileName) ||
        !writePrivateFile(*certificatePEM, folder / PadIdentity::certificateFileName))
        return failure("The new phone pad identity could not be written.");
    return exportBundle(folder);
}

}  // namespace

fs::path PadIdentity::defaultFolder() { return phonePadDirectory(); }

std::expected<std::shared_ptr<const PadIdentity>, PadIdentity::LoadError> PadIdentity::loadOrCreate(
    const fs::path& folder) {
    if (!OwnerOnlyFile::makeFolder(folder))
        return failure("The phone pad folder " + folder.string() + " could not be made private.");
    const fs::path bundlePath = folder / bundleFileName;
    const fs::path passwordPath = folder / passwordFileName;
    if (!isPresent(bundlePath)) {
        if (isPresent(folder / keyFileName) || isPresent(folder / certificateFileName))
            return failure("The phone pad identity in " + folder.string() +
                           " is incomplete and was left unchanged; remove its files to make a new one.");
        if (auto made = create(folder); !made) return std::unexpected(made.error());
    } else if (!isPresent(passwordPath)) {
        // A bundle from before the password file: it must open without a password.
        auto old = readIdentityFile(bundlePath);
        if (!old) return std::unexpected(old.error());
        if (!TLSIdentity::fromPKCS12(*old, ""))
            return failure("The phone pad identity bundle has no password file and does not open without one.");
        if (auto exported = exportBundle(folder); !exported) return std::unexpected(exported.error());
    }
    auto bundle = readIdentityFile(bundlePath);
    if (!bundle) return std::unexpected(bundle.error());
    auto password = readIdentityFile(passwordPath);
    if (!password) return std::unexpected(password.error());
    auto identity = TLSIdentity::fromPKCS12(*bundle, *password);
    if (!identity) return failure("The phone pad identity bundle could not be opened with its password.");
    auto der = identity->certificateDER();
    if (!der) return failure("The phone pad identity's certificate could not be read.");
    std::string fingerprint = sha256Hex(*der);
    if (fingerprint.empty()) return failure("The phone pad identity's fingerprint could not be computed.");
    return std::make_shared<const PadIdentity>(std::move(*identity), std::move(*der), std::move(fingerprint));
}

std::expected<std::string, PadFailure> PadIdentity::sign(std::string_view message) const {
    if (!identity_.isRSA()) return std::unexpected(PadFailure::protocolViolation);
    auto signature = identity_.signRSASHA256(message);
    if (!signature) return std::unexpected(PadFailure::persistence);
    return std::move(*signature);
}

}  // namespace vazadar
