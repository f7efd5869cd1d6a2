#pragma once
// The sandbox profile of one provider run: deny by default, then the system runtime, the
// confirmed executable locations, the run's own home, temp folder and workspace; the services
// folder and the real home are closed last. An owner-test tier may add a provider's install
// tree, its credential file and the network.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace vazadar::SandboxProfile {

enum class Variant { investigate, implement };
std::string_view toString(Variant variant);
std::optional<Variant> variantFromString(std::string_view text);

struct OwnerTestAllowances {
    std::vector<std::string> metadataReadPaths;
    std::vector<std::string> providerInstallPaths;
    std::vector<std::string> credentialReadPaths;
    bool allowsProviderNetwork = false;

    bool operator==(const OwnerTestAllowances&) const = default;
};

// The folders of one run. No path holds a double quote: paths go into the profile verbatim.
class Roots {
public:
    // Nothing when any path (owner-test lists included) holds a double quote.
    static std::optional<Roots> make(std::string workspacePath, std::string providerHomePath, std::string tempPath,
                                     std::vector<std::string> deniedReadPaths, std::vector<std::string> allowedExecutablePaths,
                                     std::optional<std::string> networkProxySocketPath,
                                     std::optional<OwnerTestAllowances> ownerTest);
    static const Roots& reference();
    static const Roots& referenceWithOwnerTest();

    const std::string& workspacePath() const { return workspacePath_; }
    const std::string& providerHomePath() const { return providerHomePath_; }
    const std::string& tempPath() const { return tempPath_; }
    const std::vector<std::string>& deniedReadPaths() const { return deniedReadPaths_; }
    const std::vector<std::string>& allowedExecutablePaths() const { return allowedExecutablePaths_; }
    const std::optional<std::string>& networkProxySocketPath() const { return networkProxySocketPath_; }
    const std::optional<OwnerTestAllowances>& ownerTest() const { return ownerTest_; }

    bool operator==(const Roots&) const = default;

private:
    Roots() = default;

    std::string workspacePath_;
    std::string providerHomePath_;
    std::string tempPath_;
    std::vector<std::string> deniedReadPaths_;
    std::vector<std::string> allowedExecutablePaths_;
    std::optional<std::string> networkProxySocketPath_;
    std::optional<OwnerTestAllowances> ownerTest_;
};

extern const std::vector<std::string> systemReadRoots;
extern const std::vector<std::string> systemExecutableDirectories;

// The whole profile text; ends with one line feed.
std::string render(Variant variant, const Roots& roots);
// The lines of the owner-test tier.
std::vector<std::string> ownerTestTierLines(const OwnerTestAllowances& allowances);

// Every proper ancestor of each path (not the root, not the path), sorted, without duplicates.
std::vector<std::string> ancestorDirectories(const std::vector<std::string>& paths);
// base + "/codex-path" when it is a folder, then the system executable folders.
std::vector<std::string> confirmedExecutableLocations(const std::string& base);
// The folder above a ".../bin/<executable>", else the executable itself.
std::string installTreePath(const std::string& executable);

struct OwnerTestProvisioningError {
    enum class Kind { unknownProvider, credentialMissing, linkPathOccupied, fileSystem };
    Kind kind = Kind::unknownProvider;
    std::string payload;  // the provider, or the path concerned
    std::error_code error;  // for fileSystem

    bool operator==(const OwnerTestProvisioningError&) const = default;
};

// Links the provider's real credential into the run (reusing a correct link) and returns the
// allowances that let the run read it and run the provider's install tree.
std::expected<OwnerTestAllowances, OwnerTestProvisioningError> provisionOwnerTest(
    const std::string& provider, const std::string& executablePath, const std::string& realHome, const std::string& providerHome,
    const std::string& configDir, const std::string& workspace, const std::string& temp, bool allowsProviderNetwork);

}  // namespace vazadar::SandboxProfile
