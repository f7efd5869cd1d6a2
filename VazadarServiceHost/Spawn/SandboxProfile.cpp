#include "VazadarServiceHost/Spawn/SandboxProfile.hpp"

#include <algorithm>
#include <filesystem>
#include <set>

namespace vazadar::SandboxProfile {

namespace fs = std::filesystem;

const std::vector<std::string> systemReadRoots{"/Library", "/System", "/System/Volumes/Preboot", "/bin", "/sbin", "/usr",
                                               "/private/etc", "/private/var/db/dyld", "/private/var/db/timezone"};
const std::vector<std::string> systemExecutableDirectories{"/usr/bin", "/bin", "/usr/sbin", "/sbin"};

namespace {

const std::vector<std::string_view> headerTail{
    ";; SandboxProfile.render() reproduces this file with reference roots;",
    ";; the ProcessHostTests drift check fails if the two ever diverge.",
    ";;",
    ";; Containment model (B-07, SEC-03, SEC-05, F14, X1): default deny, then",
    ";; the narrow allows a provider run needs. Seatbelt applies the last",
    ";; matching rule, so the explicit denies come at the END of this profile:",
    ";; after every allow, they stay effective even where an allow covers a",
    ";; parent directory; testSandboxDeniesServicesDir proves it.",
    "(version 1)",
    "(deny default)",
    "",
    ";; The network is denied by default; the only destination ever allowed is",
    ";; the local allowlisting CONNECT proxy socket (X1 e), when one is",
    ";; configured.",
};

const std::vector<std::string_view> systemRootsIntro{
    "",
    ";; System roots: the runtime, its libraries and time zone data are",
    ";; readable. The root directory itself (literal, not subpath) is read by",
    ";; dyld at launch; without it every sandboxed process aborts (SIGABRT).",
    "(allow file-read*",
    "  (literal \"/\")",
};

const std::vector<std::string_view> systemRootsTail{
    "  (literal \"/dev/null\")",
    "  (literal \"/dev/random\")",
    "  (literal \"/dev/urandom\")",
    ";; The /etc, /tmp and /var symlinks themselves (not their targets'",
    ";; trees): git reads /etc/gitconfig through the /etc link (X1 h).",
    "  (literal \"/etc\")",
    "  (literal \"/tmp\")",
    "  (literal \"/var\")",
    ")",
    "",
    ";; Confirmed executable locations (P-03): the provider and git binaries",
    ";; the user confirmed, readable so their dynamic libraries load.",
};

const std::vector<std::string_view> runRootsIntro{
    "",
    ";; The isolated run home and run temp are read-write (B-07: the provider",
    ";; home with CLAUDE_CONFIG_DIR / CODEX_HOME lives here, never in the real",
    ";; home).",
    "(allow file-read* file-write*",
};

const std::vector<std::string_view> workspaceIntro{
    "",
    ";; The workspace is readable; only the implement variant may write it",
    ";; (B-04).",
    "(allow file-read*",
};

const std::vector<std::string_view> sinkBlock{
    "",
    ";; Discarded output still needs its sink.",
    "(allow file-write*",
    "  (literal \"/dev/null\")",
    ")",
    "",
    ";; Execution: system tools and the confirmed locations only (P-03 - the",
    ";; host resolves nothing through PATH).",
};

const std::vector<std::string_view> servicesBlock{
    "(allow process-fork)",
    "",
    ";; Kernel reads the CLIs need.",
    "(allow sysctl-read)",
    "",
    ";; Mach services: no ambient Keychain route; the",
    ";; system log, and user/group lookup (getpwuid): codex stops with \"Failed",
    ";; to synchronize managed preferences\" without opendirectoryd (X1).",
    ";; Widen only with X1 evidence.",
    "(allow mach-lookup",
    "  (global-name \"com.apple.system.opendirectoryd.libinfo\")",
    "  (global-name \"com.apple.system.logger\")",
    "  (global-name \"com.apple.system.notification_center\")",
    ")",
    "",
    ";; Explicit denies: the Vazadar services directory (authoritative database,",
    ";; registrations, sibling-run credentials - X1 b/c/g) and the real user home",
    ";; (inherited MCP config, plugins, hooks, ssh - X1 c, F14) stay out of reach",
    ";; even where an allow above covers them. Must stay LAST (last match wins).",
    "(deny file-read* file-write*",
};

const std::vector<std::string_view> closingBlock{
    ";; Deliberately NOT allowed: signals leaving the sandbox (a hostile run",
    ";; must not reach the helper or the app - X2), writes to system roots,",
    ";; /private/var/folders beyond the run roots",
    ";; (sibling runs keep separate temp trees, X1 g).",
};

const std::vector<std::string_view> ownerTestIntro{
    ";; OWNER-TEST TIER (capability cells `untested`, owner Developer mode only).",
    ";; Rendered after the denies so these narrow allows win. Read-only: no",
    ";; rule below allows a write.",
    ";; Directory metadata (literal, one directory each) on the ancestors of",
    ";; the install tree, the credential and the run roots.",
};

const std::vector<std::string_view> ownerNetworkBlock{
    ";; OWNER DECISION 2026-10-08: full network, without destination restrictions.",
    "(allow network*)",
    "(allow mach-lookup",
    "  (global-name \"com.apple.dnssd.service\")",
    "  (global-name \"com.apple.trustd\")",
    "  (global-name \"com.apple.trustd.agent\")",
    ")",
};

std::string subpath(const std::string& path) { return "  (subpath \"" + path + "\")"; }
std::string literal(const std::string& path) { return "  (literal \"" + path + "\")"; }

std::vector<std::string> sorted(std::vector<std::string> paths) {
    std::sort(paths.begin(), paths.end());
    return paths;
}

void append(std::vector<std::string>& lines, const std::vector<std::string_view>& block) {
    for (auto line : block) lines.emplace_back(line);
}

// "<opening>", one line per path in ascending order, ")"; nothing for no paths.
void appendRule(std::vector<std::string>& lines, const std::string& opening, const std::vector<std::string>& paths,
                std::string (*line)(const std::string&)) {
    if (paths.empty()) return;
    lines.push_back(opening);
    for (const auto& path : sorted(paths)) lines.push_back(line(path));
    lines.push_back(")");
}

bool holdsQuote(const std::string& path) { return path.find('"') != std::string::npos; }

bool anyHoldsQuote(const std::vector<std::string>& paths) { return std::any_of(paths.begin(), paths.end(), holdsQuote); }

}  // namespace

std::string_view toString(Variant variant) { return variant == Variant::investigate ? "investigate" : "implement"; }

std::optional<Variant> variantFromString(std::string_view text) {
    if (text == "investigate") return Variant::investigate;
    if (text == "implement") return Variant::implement;
    return std::nullopt;
}

std::optional<Roots> Roots::make(std::string workspacePath, std::string providerHomePath, std::string tempPath,
                                 std::vector<std::string> deniedReadPaths, std::vector<std::string> allowedExecutablePaths,
                                 std::optional<std::string> networkProxySocketPath, std::optional<OwnerTestAllowances> ownerTest) {
    if (holdsQuote(workspacePath) || holdsQuote(providerHomePath) || holdsQuote(tempPath) || anyHoldsQuote(deniedReadPaths) ||
        anyHoldsQuote(allowedExecutablePaths) || (networkProxySocketPath && holdsQuote(*networkProxySocketPath)))
        return std::nullopt;
    if (ownerTest && (anyHoldsQuote(ownerTest->metadataReadPaths) || anyHoldsQuote(ownerTest->providerInstallPaths) ||
                      anyHoldsQuote(ownerTest->credentialReadPaths)))
        return std::nullopt;
    Roots roots;
    roots.workspacePath_ = std::move(workspacePath);
    roots.providerHomePath_ = std::move(providerHomePath);
    roots.tempPath_ = std::move(tempPath);
    roots.deniedReadPaths_ = std::move(deniedReadPaths);
    roots.allowedExecutablePaths_ = std::move(allowedExecutablePaths);
    roots.networkProxySocketPath_ = std::move(networkProxySocketPath);
    roots.ownerTest_ = std::move(ownerTest);
    return roots;
}

const Roots& Roots::reference() {
    static const Roots value = *make("/private/tmp/vazadar-sandbox-reference/workspace", "/private/tmp/vazadar-sandbox-reference/home",
                                     "/private/tmp/vazadar-sandbox-reference/tmp",
                                     {"/Users/vazadar-reference", "/Users/vazadar-reference/Library/Application Support/Vazadar/services"},
                                     {"/usr/bin", "/bin", "/usr/sbin", "/sbin", "/Library/Developer/CommandLineTools/usr/bin"},
                                     "/private/tmp/vazadar-sandbox-reference/proxy.sock", std::nullopt);
    return value;
}

const Roots& Roots::referenceWithOwnerTest() {
    static const Roots value = [] {
        const Roots& base = reference();
        OwnerTestAllowances owner;
        owner.providerInstallPaths = {"/Users/vazadar-reference/.local/share/claude/versions/2.1.284"};
        owner.credentialReadPaths = {"/Users/vazadar-reference/Library/Keychains/login.keychain-db"};
        owner.allowsProviderNetwork = true;
        owner.metadataReadPaths = {"/Users",
                                   "/Users/vazadar-reference",
                                   "/Users/vazadar-reference/.local",
                                   "/Users/vazadar-reference/.local/share",
                                   "/Users/vazadar-reference/.local/share/claude",
                                   "/Users/vazadar-reference/.local/share/claude/versions",
                                   "/Users/vazadar-reference/Library",
                                   "/Users/vazadar-reference/Library/Keychains",
                                   "/private",
                                   "/private/tmp",
                                   "/private/tmp/vazadar-sandbox-reference"};
        return *make(base.workspacePath(), base.providerHomePath(), base.tempPath(), base.deniedReadPaths(),
                     base.allowedExecutablePaths(), std::nullopt, owner);
    }();
    return value;
}

std::string render(Variant variant, const Roots& roots) {
    const std::string name(toString(variant));
    std::vector<std::string> lines;
    lines.push_back(";; Vazadar spawn sandbox profile - variant: " + name);
    lines.push_back(";; Canonical reference copy: Sources/VazadarServiceHost/Resources/sandbox/" + name + ".sb");
    append(lines, headerTail);
    if (roots.networkProxySocketPath()) {
        lines.push_back("(allow network-outbound");
        lines.push_back("  (literal \"" + *roots.networkProxySocketPath() + "\"))");
    }
    append(lines, systemRootsIntro);
    for (const auto& root : systemReadRoots) lines.push_back(subpath(root));
    append(lines, systemRootsTail);
    appendRule(lines, "(allow file-read*", roots.allowedExecutablePaths(), subpath);
    append(lines, runRootsIntro);
    lines.push_back(subpath(roots.providerHomePath()));
    lines.push_back(subpath(roots.tempPath()));
    lines.push_back(")");
    append(lines, workspaceIntro);
    lines.push_back(subpath(roots.workspacePath()));
    lines.push_back(")");
    if (variant == Variant::implement) {
        lines.push_back("(allow file-write*");
        lines.push_back(subpath(roots.workspacePath()));
        lines.push_back(")");
    }
    append(lines, sinkBlock);
    appendRule(lines, "(allow process-exec", roots.allowedExecutablePaths(), subpath);
    append(lines, servicesBlock);
    for (const auto& path : sorted(roots.deniedReadPaths())) lines.push_back(subpath(path));
    lines.push_back(")");
    lines.push_back("");
    if (roots.ownerTest())
        for (auto& line : ownerTestTierLines(*roots.ownerTest())) lines.push_back(std::move(line));
    append(lines, closingBlock);

    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

std::vector<std::string> ownerTestTierLines(const OwnerTestAllowances& allowances) {
    std::vector<std::string> lines;
    append(lines, ownerTestIntro);
    appendRule(lines, "(allow file-read-metadata", allowances.metadataReadPaths, literal);
    lines.push_back(";; The resolved provider binary / install tree: read and execute.");
    appendRule(lines, "(allow file-read* process-exec", allowances.providerInstallPaths, subpath);
    lines.push_back(";; Legacy explicit provider credential files, read-only.");
    appendRule(lines, "(allow file-read*", allowances.credentialReadPaths, literal);
    const auto& credentials = allowances.credentialReadPaths;
    if (std::any_of(credentials.begin(), credentials.end(),
                    [](const std::string& path) { return path.find("/Library/Keychains/") != std::string::npos; }))
        lines.push_back("(allow mach-lookup (global-name \"com.apple.SecurityServer\"))");
    if (allowances.allowsProviderNetwork) append(lines, ownerNetworkBlock);
    lines.push_back("");
    return lines;
}

std::vector<std::string> ancestorDirectories(const std::vector<std::string>& paths) {
    std::set<std::string> ancestors;
    for (const auto& path : paths) {
        std::vector<std::string> components;
        size_t start = 0;
        while (start <= path.size()) {
            size_t end = path.find('/', start);
            if (end == std::string::npos) end = path.size();
            if (end > start) components.push_back(path.substr(start, end - start));
            start = end + 1;
        }
        if (!components.empty()) components.pop_back();
        std::string prefix;
        for (const auto& component : components) {
            prefix += "/" + component;
            ancestors.insert(prefix);
        }
    }
    return {ancestors.begin(), ancestors.end()};
}

std::vector<std::string> confirmedExecutableLocations(const std::string& base) {
    std::vector<std::string> locations;
    std::error_code error;
    if (fs::is_directory(base + "/codex-path", error)) locations.push_back(base + "/codex-path");
    locations.insert(locations.end(), systemExecutableDirectories.begin(), systemExecutableDirectories.end());
    return locations;
}

std::string installTreePath(const std::string& executable) {
    const fs::path parent = fs::path(executable).parent_path();
    if (parent.filename() != "bin") return executable;
    std::string tree = parent.parent_path().string();
    while (tree.size() > 1 && tree.ends_with('/')) tree.pop_back();
    return tree;
}

std::expected<OwnerTestAllowances, OwnerTestProvisioningError> provisionOwnerTest(
    const std::string& provider, const std::string& executablePath, const std::string& realHome, const std::string& providerHome,
    const std::string& configDir, const std::string& workspace, const std::string& temp, bool allowsProviderNetwork) {
    using Error = OwnerTestProvisioningError;
    std::string credential, link;
    if (provider == "claude-code") {
        credential = realHome + "/.claude/.credentials.json";
        link = configDir + "/.credentials.json";
    } else if (provider == "codex") {
        credential = realHome + "/.codex/auth.json";
        link = configDir + "/auth.json";
    } else {
        return std::unexpected(Error{Error::Kind::unknownProvider, provider, {}});
    }
    std::error_code error;
    if (!fs::exists(credential, error)) return std::unexpected(Error{Error::Kind::credentialMissing, credential, {}});
    const auto linkStatus = fs::symlink_status(link, error);
    if (fs::is_symlink(linkStatus)) {
        if (fs::read_symlink(link, error).string() != credential || error)
            return std::unexpected(Error{Error::Kind::linkPathOccupied, link, {}});
    } else if (fs::exists(linkStatus)) {
        return std::unexpected(Error{Error::Kind::linkPathOccupied, link, {}});
    } else {
        fs::create_directories(fs::path(link).parent_path(), error);
        if (error) return std::unexpected(Error{Error::Kind::fileSystem, fs::path(link).parent_path().string(), error});
        fs::create_symlink(credential, link, error);
        if (error) return std::unexpected(Error{Error::Kind::fileSystem, link, error});
    }
    const std::string tree = installTreePath(executablePath);
    OwnerTestAllowances allowances;
    allowances.metadataReadPaths = ancestorDirectories({tree, credential, workspace, providerHome, configDir, temp});
    allowances.providerInstallPaths = {tree};
    allowances.credentialReadPaths = {credential};
    allowances.allowsProviderNetwork = allowsProviderNetwork;
    return allowances;
}

}  // namespace vazadar::SandboxProfile
