#pragma once
// The signed manifest an installed tree carries in META/: every folder and regular file with
// its mode, size and SHA-256, signed (Ed25519, over a prefix of its own) by the key named in
// META/signing-key. A tree passes only when signature, every hash and mode, and the set of
// entries all match.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarPlatform/Crypto/CryptoError.hpp"
#include "VazadarUpdates/Identity/TreeScan.hpp"

namespace vazadar {

class Ed25519Key;

struct CodeManifest {
    static constexpr std::string_view manifestPath = "META/manifest.json";
    static constexpr std::string_view signaturePath = "META/manifest.sig";
    static constexpr std::string_view keyPath = "META/signing-key";
    static constexpr std::string_view signedPrefix = "vazadar-code-manifest-v1\n";

    enum class Problem { unsigned_, unreadable, badSignature, mismatch };

    std::vector<TreeEntry> entries;

    // The tree's own manifest of itself (the manifest and its signature left out).
    static std::expected<CodeManifest, UpdateFailure> of(const std::filesystem::path& root);
    // Sorted JSON.
    std::string encode() const;
    static std::optional<CodeManifest> decode(std::string_view bytes);

    // The base64 public key the tree names; nothing when it names none (an unsigned tree).
    static std::optional<std::string> signingKey(const std::filesystem::path& root);
    // Checks signature (by the 32-byte `publicKey`), every entry and nothing more.
    static std::expected<void, Problem> verify(const std::filesystem::path& root, std::string_view publicKey);
    // Gives every entry the tree's manifest names the mode the manifest records (a copy made
    // from a read-only unpacked tree); the signature is not checked here.
    static std::expected<void, UpdateFailure> applyModes(const std::filesystem::path& root);
    // Writes META/signing-key, META/manifest.json and META/manifest.sig into the tree.
    static std::expected<void, UpdateFailure> sign(const std::filesystem::path& root, const Ed25519Key& key);
};

}  // namespace vazadar
