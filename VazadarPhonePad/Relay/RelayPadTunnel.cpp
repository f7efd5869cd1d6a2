#include "VazadarPhonePad/Relay/RelayPadTunnel.hpp"

#include <algorithm>
#include <cctype>
#include <limits>

#include "VazadarPhonePad/Relay/RelayCoding.hpp"
#include "VazadarPhonePad/Trust/PadIdentity.hpp"
#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/Crypto/ChaCha20Poly1305.hpp"
#include "VazadarPlatform/Crypto/Ed25519Key.hpp"
#include "VazadarPlatform/Crypto/HKDFSHA256.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

namespace {

constexpr std::string_view infoM2P = "vazadar-tunnel/1/m2p";
constexpr std::string_view infoP2M = "vazadar-tunnel/1/p2m";
constexpr uint64_t lastSequence = std::numeric_limits<uint64_t>::max();

// The label, a zero byte, the step's name and a zero byte.
std::string labelled(std::string_view step) {
    std::string out(RelayPadTunnel::protocolLabel);
    out += '\0';
    out += step;
    out += '\0';
    return out;
}

void appendHandshake(std::string& out, const RelayPadTunnel::Handshake& h) {
    for (std::string_view field : {h.tunnelId, h.macId, h.macFingerprint, h.phoneId, h.phoneEp, h.macEp, h.phoneNonce, h.macNonce})
        out += RelayPadTunnel::lengthPrefixed(field);
}

std::string keyTranscript(const RelayPadTunnel::Handshake& handshake) {
    std::string out = labelled("keys");
    appendHandshake(out, handshake);
    return out;
}

bool identifierFits(std::string_view id) { return !id.empty() && id.size() <= RelayPadTunnel::maxIdentifierBytes; }

std::string lowerCased(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

JSON RelayPadTunnel::AcceptPayload::jsonObject() const {
    return JSON{{"type", "tunnel_accept"}, {"tunnelId", tunnelId}, {"ep", ep}, {"nonce", nonce}, {"cert", cert}, {"sig", sig}};
}

JSON RelayPadTunnel::EncryptedRecord::jsonObject(std::string_view tunnelId) const {
    return JSON{{"type", "tunnel_data"}, {"tunnelId", std::string(tunnelId)}, {"seq", seq}, {"ct", ct}};
}

RelayPadTunnel::RelayPadTunnel(Parameters p)
    : tunnelId_(std::move(p.tunnelId)),
      macId_(std::move(p.macId)),
      macFingerprint_(lowerCased(std::move(p.macFingerprint))),
      phoneId_(std::move(p.phoneId)),
      phoneEdPub_(std::move(p.phoneEdPub)),
      certificateDER_(std::move(p.certificateDER)),
      signer_(std::move(p.signer)),
      injectedMacEph_(std::move(p.injectedMacEph)),
      injectedMacNonce_(std::move(p.injectedMacNonce)) {}

std::expected<std::shared_ptr<RelayPadTunnel>, RelayPadTunnelError> RelayPadTunnel::make(Parameters parameters) {
    if (!identifierFits(parameters.tunnelId) || !identifierFits(parameters.macId) || !identifierFits(parameters.phoneId))
        return std::unexpected(RelayPadTunnelError::invalidField("identifier"));
    // Length only: the fingerprint is compared, never decoded.
    if (parameters.macFingerprint.size() != 64 || parameters.certificateDER.empty())
        return std::unexpected(RelayPadTunnelError::invalidField("fingerprint"));
    if (parameters.phoneEdPub.size() != publicKeyBytes) return std::unexpected(RelayPadTunnelError::invalidKey());
    if (parameters.injectedMacNonce && parameters.injectedMacNonce->size() != nonceBytes)
        return std::unexpected(RelayPadTunnelError::invalidField("macNonce"));
    return std::shared_ptr<RelayPadTunnel>(new RelayPadTunnel(std::move(parameters)));
}

std::expected<std::shared_ptr<RelayPadTunnel>, RelayPadTunnelError> RelayPadTunnel::make(std::string tunnelId, std::string macId,
                                                                                         std::string phoneId, std::string phoneEdPub,
                                                                                         const PadIdentity& identity) {
    Parameters parameters{.tunnelId = std::move(tunnelId),
                          .macId = std::move(macId),
                          .macFingerprint = identity.fingerprint(),
                          .phoneId = std::move(phoneId),
                          .phoneEdPub = std::move(phoneEdPub),
                          .certificateDER = identity.certificateDER(),
                          .signer = [identity](std::string_view message) -> std::optional<std::string> {
                              auto signature = identity.sign(message);
                              if (!signature) return std::nullopt;
                              return std::move(*signature);
                          },
                          .injectedMacEph = std::nullopt,
                          .injectedMacNonce = std::nullopt};
    return make(std::move(parameters));
}

std::expected<RelayPadTunnel::AcceptPayload, RelayPadTunnel::DeriveError> RelayPadTunnel::deriveKeys(const Init& init) {
    using E = RelayPadTunnelError;
    const auto phoneEp = RelayCoding::base64Decode(init.ep);
    if (!phoneEp || phoneEp->size() != publicKeyBytes) return std::unexpected(E::invalidKey());
    const auto phoneNonce = RelayCoding::base64Decode(init.nonce);
    if (!phoneNonce || phoneNonce->size() != nonceBytes) return std::unexpected(E::invalidField("nonce"));
    const auto signature = RelayCoding::base64Decode(init.sig);
    if (!signature || signature->size() != signatureBytes) return std::unexpected(E::invalidSignature());

    // The phone key's length was checked at construction; verify refuses a key that is no point.
    const std::string initBytes = initTranscript(tunnelId_, macId_, macFingerprint_, phoneId_, *phoneEp, *phoneNonce);
    if (!Ed25519Key::verify(phoneEdPub_, initBytes, *signature)) return std::unexpected(E::invalidSignature());

    std::optional<X25519Key> fresh;
    if (!injectedMacEph_) {
        auto generated = X25519Key::generate();
        if (!generated) return std::unexpected(RelayCoreError::fromCrypto(generated.error(), RelayCoreError::randomGenerationFailed(0)));
        fresh.emplace(std::move(*generated));
    }
    const X25519Key& macEph = injectedMacEph_ ? *injectedMacEph_ : *fresh;

    std::string macNonce;
    if (injectedMacNonce_) {
        macNonce = *injectedMacNonce_;
    } else {
        auto random = RelayCoding::randomBytes(static_cast<int64_t>(nonceBytes));
        if (!random) return std::unexpected(random.error());
        macNonce = std::move(*random);
    }

    auto shared = macEph.agree(*phoneEp);
    if (!shared) {
        if (shared.error().kind == CryptoError::Kind::invalidLength) return std::unexpected(E::invalidKey());
        return std::unexpected(E::lowOrderPoint());
    }
    const Handshake handshake{tunnelId_, macId_, macFingerprint_, phoneId_, *phoneEp, macEph.publicKey(), *phoneNonce, macNonce};
    auto keys = deriveDirectionKeys(handshake, *shared);
    shared->erase();
    if (!keys) return std::unexpected(keys.error());

    const auto macSignature = signer_ ? signer_(acceptTranscript(handshake)) : std::nullopt;
    if (!macSignature) return std::unexpected(E::identitySigningFailed());

    {
        std::lock_guard guard(lock_);
        if (state_ == State::closed) return std::unexpected(E::closed());
        if (state_ == State::established) return std::unexpected(E::invalidState());
        keys_ = std::move(*keys);
        state_ = State::established;
    }
    return AcceptPayload{tunnelId_, base64Encode(macEph.publicKey()), base64Encode(macNonce), base64Encode(certificateDER_),
                         base64Encode(*macSignature)};
}

std::expected<RelayPadTunnel::EncryptedRecord, RelayPadTunnel::SealError> RelayPadTunnel::seal(std::string_view plaintext) {
    uint64_t seq = 0;
    SecretBytes key;
    {
        std::lock_guard guard(lock_);
        if (state_ == State::awaitingInit) return std::unexpected(RelayPadTunnelError::invalidState());
        if (state_ == State::closed) return std::unexpected(RelayPadTunnelError::closed());
        if (txNextSeq_ == lastSequence) return std::unexpected(RelayPadTunnelError::invalidState());
        seq = txNextSeq_++;
        key = SecretBytes(keys_.kM2P.view());
    }
    auto sealed = ChaCha20Poly1305::seal(key.view(), nonce(seq), plaintext, associatedData(Direction::macToPhone, tunnelId_, seq));
    if (!sealed) return std::unexpected(sealed.error());
    return EncryptedRecord{seq, base64Encode(sealed->ciphertext + sealed->tag)};
}

std::expected<std::string, RelayPadTunnelError> RelayPadTunnel::open(uint64_t seq, std::string_view ct) {
    const auto bytes = RelayCoding::base64Decode(ct);
    if (!bytes || bytes->size() < tagBytes) return std::unexpected(RelayPadTunnelError::decryptFailed());
    const std::string_view all(*bytes);
    std::lock_guard guard(lock_);
    if (state_ == State::awaitingInit) return std::unexpected(RelayPadTunnelError::invalidState());
    if (state_ == State::closed) return std::unexpected(RelayPadTunnelError::closed());
    if (seq != rxExpectedSeq_) return std::unexpected(RelayPadTunnelError::sequenceMismatch(rxExpectedSeq_, seq));
    auto plaintext = ChaCha20Poly1305::open(keys_.kP2M.view(), nonce(seq), all.substr(0, all.size() - tagBytes),
                                            all.substr(all.size() - tagBytes), associatedData(Direction::phoneToMac, tunnelId_, seq));
    if (!plaintext) return std::unexpected(RelayPadTunnelError::decryptFailed());
    ++rxExpectedSeq_;
    return std::move(*plaintext);
}

std::expected<std::vector<PadRecord>, RelayPadTunnel::ReceiveError> RelayPadTunnel::feed(std::string_view plaintext) {
    std::lock_guard guard(lock_);
    if (state_ == State::closed) return std::unexpected(RelayPadTunnelError::closed());
    auto records = decoder_.feed(plaintext);
    if (!records) return std::unexpected(records.error());
    return std::move(*records);
}

std::expected<std::vector<PadRecord>, RelayPadTunnel::ReceiveError> RelayPadTunnel::receive(uint64_t seq, std::string_view ct) {
    auto plaintext = open(seq, ct);
    if (!plaintext) return std::unexpected(plaintext.error());
    return feed(*plaintext);
}

void RelayPadTunnel::close() {
    std::lock_guard guard(lock_);
    state_ = State::closed;
    keys_.kM2P.erase();
    keys_.kP2M.erase();
}

RelayPadTunnel::State RelayPadTunnel::state() const {
    std::lock_guard guard(lock_);
    return state_;
}

std::string RelayPadTunnel::lengthPrefixed(std::string_view bytes) {
    const auto n = static_cast<uint32_t>(bytes.size());
    std::string out{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8), static_cast<char>(n)};
    out += bytes;
    return out;
}

std::string RelayPadTunnel::sequenceBytes(uint64_t seq) {
    std::string out(8, '\0');
    for (int i = 7; i >= 0; --i, seq >>= 8) out[static_cast<size_t>(i)] = static_cast<char>(seq & 0xFF);
    return out;
}

std::string RelayPadTunnel::nonce(uint64_t seq) { return std::string(4, '\0') + sequenceBytes(seq); }

std::string RelayPadTunnel::associatedData(Direction direction, std::string_view tunnelId, uint64_t seq) {
    std::string out = labelled(direction == Direction::macToPhone ? "m2p" : "p2m");
    out += lengthPrefixed(tunnelId);
    out += sequenceBytes(seq);
    return out;
}

std::string RelayPadTunnel::initTranscript(std::string_view tunnelId, std::string_view macId, std::string_view macFingerprint,
                                           std::string_view phoneId, std::string_view phoneEp, std::string_view phoneNonce) {
    std::string out = labelled("init");
    const std::string fingerprint = lowerCased(std::string(macFingerprint));
    for (std::string_view field : {tunnelId, macId, std::string_view(fingerprint), phoneId, phoneEp, phoneNonce})
        out += lengthPrefixed(field);
    return out;
}

std::string RelayPadTunnel::acceptTranscript(const Handshake& handshake) {
    std::string out = labelled("accept");
    appendHandshake(out, handshake);
    return out;
}

std::string RelayPadTunnel::keyTranscriptHash(const Handshake& handshake) { return RelayCoding::sha256(keyTranscript(handshake)); }

std::expected<RelayPadTunnel::DirectionKeys, RelayPadTunnelError> RelayPadTunnel::deriveDirectionKeys(const Handshake& handshake,
                                                                                                     const SecretBytes& sharedSecret) {
    const auto secret = sharedSecret.view();
    if (secret.size() != 32 || std::ranges::all_of(secret, [](char c) { return c == 0; }))
        return std::unexpected(RelayPadTunnelError::lowOrderPoint());
    const std::string salt = keyTranscriptHash(handshake);
    auto m2p = HKDFSHA256::deriveKey(secret, salt, infoM2P, 32);
    auto p2m = HKDFSHA256::deriveKey(secret, salt, infoP2M, 32);
    if (!m2p || !p2m) return std::unexpected(RelayPadTunnelError::lowOrderPoint());
    return DirectionKeys{std::move(*m2p), std::move(*p2m)};
}

}  // namespace vazadar
