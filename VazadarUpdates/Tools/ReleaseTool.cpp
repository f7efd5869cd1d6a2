#include "VazadarUpdates/Tools/ReleaseTool.hpp"

#include <filesystem>
#include <optional>

#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/Crypto/Ed25519Key.hpp"
#include "VazadarPlatform/Files/SafeFile.hpp"
#include "VazadarUpdates/Identity/CodeManifest.hpp"
#include "VazadarUpdates/Process/UpdateProcess.hpp"
#include "VazadarUpdates/Status/BetaStatusCodec.hpp"

namespace vazadar {

namespace {

constexpr double packTimeout = 600;

std::optional<Ed25519Key> readKey(const std::string& path, std::ostream& err) {
    auto text = readRegularFile(path);
    const auto seed = text ? base64Decode(unicode::trimWhitespaceAndNewlines(*text)) : std::nullopt;
    auto key = seed ? Ed25519Key::fromRawPrivate(*seed) : std::unexpected(CryptoError{});
    if (!key) {
        err << "vazadar-release-tool: " << path << " holds no base64 Ed25519 private key\n";
        return std::nullopt;
    }
    return std::move(*key);
}

}  // namespace

int ReleaseTool::run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    const auto usage = [&] {
        err << "usage: vazadar-release-tool manifest <tree> --key <file>\n"
               "       vazadar-release-tool pack <tree> <archive>\n"
               "       vazadar-release-tool sign-status <document> --key <file>\n";
        return 2;
    };
    if (arguments.empty()) return usage();
    const std::string& command = arguments[0];
    if (command == "pack") {
        if (arguments.size() != 3) return usage();
        const std::filesystem::path tree = std::filesystem::absolute(arguments[1]).lexically_normal();
        auto packed = UpdateProcess::run("/bin/tar", {"--numeric-owner", "--owner=0", "--group=0", "-czf", arguments[2], "-C",
                                                      tree.parent_path().string(), tree.filename().string()},
                                         packTimeout);
        if (!packed) {
            err << "vazadar-release-tool: " << UpdateFailure::describeStatusFailure(packed.error()) << "\n";
            return 1;
        }
        return 0;
    }
    if ((command != "manifest" && command != "sign-status") || arguments.size() != 4 || arguments[2] != "--key") return usage();
    const auto key = readKey(arguments[3], err);
    if (!key) return 1;
    if (command == "manifest") {
        if (auto signedTree = CodeManifest::sign(arguments[1], *key); !signedTree) {
            err << "vazadar-release-tool: cannot sign " << arguments[1] << ": " << UpdateFailure::describeStatusFailure(signedTree.error()) << "\n";
            return 1;
        }
        out << base64Encode(key->publicKey()) << "\n";
        return 0;
    }
    auto document = readRegularFile(arguments[1]);
    auto envelope = document ? BetaStatusCodec::seal(*document, *key) : std::unexpected(CryptoError{});
    if (!envelope) {
        err << "vazadar-release-tool: cannot sign " << arguments[1] << "\n";
        return 1;
    }
    out << *envelope;
    return 0;
}

}  // namespace vazadar
