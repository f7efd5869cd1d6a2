#include "VazadarServiceHost/Spawn/BwrapPolicy.hpp"

#include <algorithm>
#include <filesystem>

namespace vazadar::BwrapPolicy {

namespace fs = std::filesystem;

const std::vector<std::string> systemRoots{"/usr", "/etc"};
const std::vector<std::string> mergedUsrLinks{"/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"};

namespace {

// Name resolution and certificate trust for a run with the network.
const std::vector<std::string> networkFiles{"/etc/resolv.conf", "/etc/hosts", "/etc/ssl"};

fs::path resolved(const std::string& path) {
    std::error_code error;
    fs::path real = fs::weakly_canonical(path, error);
    return error ? fs::path(path).lexically_normal() : real;
}

bool isInside(const fs::path& path, const fs::path& folder) {
    auto [folderEnd, pathAt] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return folderEnd == folder.end() || (std::next(folderEnd) == folder.end() && folderEnd->empty());
}

class Mounts {
public:
    Mounts(const SandboxProfile::Roots& roots, const std::string& servicesDirectory) : services_(resolved(servicesDirectory)) {
        for (const auto& denied : roots.deniedReadPaths()) denied_.push_back(resolved(denied));
    }

    // A mount of `path` at the same place; false when it would expose what must stay out.
    bool add(const char* option, const std::string& path) {
        const fs::path real = resolved(path);
        if (isInside(real, services_)) return refuse(path);
        for (const auto& denied : denied_)
            if (isInside(denied, real)) return refuse(path);
        arguments.insert(arguments.end(), {option, path, path});
        return true;
    }
    bool coveredBySystemRoot(const std::string& path) const {
        const fs::path real = resolved(path);
        return std::any_of(systemRoots.begin(), systemRoots.end(), [&](const std::string& root) { return isInside(real, root); });
    }

    std::vector<std::string> arguments;
    std::string refused;

private:
    bool refuse(const std::string& path) {
        refused = path;
        return false;
    }

    fs::path services_;
    std::vector<fs::path> denied_;
};

}  // namespace

std::expected<std::vector<std::string>, BwrapPolicyError> arguments(SandboxProfile::Variant variant, const SandboxProfile::Roots& roots,
                                                                    const std::string& servicesDirectory) {
    Mounts mounts(roots, servicesDirectory);
    auto& out = mounts.arguments;
    out = {"--die-with-parent", "--new-session", "--unshare-user", "--unshare-ipc", "--unshare-pid", "--unshare-uts", "--unshare-cgroup-try"};
    const bool network = roots.ownerTest() && roots.ownerTest()->allowsProviderNetwork;
    if (!network) out.push_back("--unshare-net");
    bool ok = true;
    for (const auto& root : systemRoots) ok = ok && mounts.add("--ro-bind", root);
    for (const auto& link : mergedUsrLinks) {
        std::error_code error;
        const auto status = fs::symlink_status(link, error);
        if (fs::is_symlink(status)) out.insert(out.end(), {"--symlink", fs::read_symlink(link, error).string(), link});
        else if (fs::is_directory(status)) ok = ok && mounts.add("--ro-bind", link);
    }
    if (network) {
        // Files reached through links out of /etc (a resolver's stub file) are mounted too.
        for (const auto& file : networkFiles) {
            const fs::path real = resolved(file);
            if (!mounts.coveredBySystemRoot(real.string())) ok = ok && mounts.add("--ro-bind-try", real.string());
        }
    }
    out.insert(out.end(), {"--dev", "/dev", "--proc", "/proc", "--tmpfs", "/tmp"});

    std::vector<std::string> executables = roots.allowedExecutablePaths();
    std::sort(executables.begin(), executables.end());
    executables.erase(std::unique(executables.begin(), executables.end()), executables.end());
    for (const auto& path : executables)
        if (!mounts.coveredBySystemRoot(path)) ok = ok && mounts.add("--ro-bind", path);
    if (roots.ownerTest()) {
        for (const auto& path : roots.ownerTest()->providerInstallPaths) ok = ok && mounts.add("--ro-bind", path);
        for (const auto& path : roots.ownerTest()->credentialReadPaths) ok = ok && mounts.add("--ro-bind", path);
    }
    ok = ok && mounts.add("--bind", roots.providerHomePath());
    ok = ok && mounts.add("--bind", roots.tempPath());
    ok = ok && mounts.add(variant == SandboxProfile::Variant::implement ? "--bind" : "--ro-bind", roots.workspacePath());
    if (roots.networkProxySocketPath()) ok = ok && mounts.add("--bind", *roots.networkProxySocketPath());
    if (!ok) return std::unexpected(BwrapPolicyError{mounts.refused});
    out.insert(out.end(), {"--setenv", "HOME", roots.providerHomePath(), "--setenv", "TMPDIR", roots.tempPath(), "--chdir",
                           roots.workspacePath()});
    return out;
}

}  // namespace vazadar::BwrapPolicy
