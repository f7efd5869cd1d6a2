#include "VazadarIntegration/Core/StatusHookFrame.hpp"

#include <system_error>

#include "VazadarIntegration/Core/HookCurlConfig.hpp"
#include "VazadarIntegration/Core/HookEndpointRules.hpp"
#include "VazadarIntegration/Core/IntegrationFiles.hpp"
#include "VazadarPlatform/Files/PathStatus.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;

}  // namespace

StatusHookFrame::StatusHookFrame(Names names, StatusHookEnvironment environment)
    : names_(std::move(names)),
      environment_(std::move(environment)),
      files_(environment_.home, environment_.supportDirectory, names_.subject) {}

fs::path StatusHookFrame::scriptPath() const { return environment_.supportDirectory / "bin" / names_.script; }

fs::path StatusHookFrame::hookFolder() const { return environment_.supportDirectory / names_.hookFolder; }

fs::path StatusHookFrame::configurationPath() const { return environment_.home / names_.configuration; }

fs::path StatusHookFrame::curlPath(const std::string& event) const { return hookFolder() / (event + ".curl"); }

std::string StatusHookFrame::scriptText() const {
    std::string events;
    for (const auto& event : names_.events) events += (events.empty() ? "" : "|") + event;
    return "#!/bin/sh\n"
           "# Vazadar " + names_.subject + " status hook. Observational: never changes permissions or the agent loop.\n"
           "case \"$1\" in\n"
           "  " + events + ") ;;\n"
           "  *) printf '{}\\n'; exit 0 ;;\n"
           "esac\n"
           "d=$(dirname \"$0\")/../" + names_.hookFolder + "\n"
           "/usr/bin/curl -q -s -m 2 --noproxy '*' -H 'Expect:' -H 'Content-Type: application/json' \\\n"
           "  -K \"$d/$1.curl\" -X POST --data-binary @- >/dev/null 2>&1\n"
           "printf '{}\\n'\n"
           "exit 0\n";
}

std::string StatusHookFrame::curlText(const HookEndpoint& endpoint, const std::string& token, const std::string& event) const {
    return HookCurlConfig::text(endpoint, "/h/" + token + "/" + names_.agent.rawValue + "/" + event);
}

IntegrationStatus StatusHookFrame::outdated() const {
    return IntegrationStatus::outdated(names_.subject + " status hooks need reinstalling");
}

std::expected<std::optional<IntegrationStatus>, std::string> StatusHookFrame::checkInstall(const HookEndpoint& endpoint,
                                                                                           const std::string& token) const {
    if (auto ok = HookEndpointRules::validate(endpoint, token); !ok) return std::unexpected(ok.error().description());
    if (endpoint.asTCP()) return std::unexpected(names_.subject + " status hooks require Vazadar's private socket");
    if (!environment_.locateApp || !environment_.locateApp()) return std::optional{IntegrationStatus::cliNotFound()};
    if (scriptPath().string().find_first_of("\r\n") != std::string::npos) {
        return std::unexpected(names_.subject + " hook path contains a newline");
    }
    return std::optional<IntegrationStatus>{};
}

std::expected<void, std::string> StatusHookFrame::writeScriptAndCurlFiles(const HookEndpoint& endpoint,
                                                                          const std::string& token) const {
    if (auto ok = files_.writeOwned(scriptPath(), scriptText(), 0700); !ok) return ok;
    for (const auto& event : names_.events) {
        if (auto ok = files_.writeOwned(curlPath(event), curlText(endpoint, token, event), 0600); !ok) return ok;
    }
    return {};
}

std::expected<void, std::string> StatusHookFrame::writeVersion() const {
    return files_.writeOwned(versionPath(), version, 0600);
}

std::expected<void, std::string> StatusHookFrame::keepOriginal(const std::optional<std::string>& current,
                                                               std::string_view absentCopy) const {
    auto existing = files_.readBoundedBytes(originalCopyPath());
    if (!existing) return std::unexpected(existing.error());
    if (*existing) return {};
    return files_.writeOwned(originalCopyPath(), current ? std::string_view(*current) : absentCopy, 0600);
}

std::expected<void, std::string> StatusHookFrame::writeConfiguration(std::string_view bytes,
                                                                     const std::optional<std::string>& expected) const {
    const fs::path path = configurationPath();
    const std::string changed = names_.subject + " changed " + names_.configurationName + " while Vazadar was writing; try again";
    auto readNow = [&]() -> std::expected<std::optional<std::string>, std::string> { return files_.readBoundedBytes(path); };
    auto current = readNow();
    if (!current) return std::unexpected(current.error());
    if (*current != expected) return std::unexpected(changed);
    if (*current) {
        auto status = PathStatus::of(path, true);
        if (!status || (status->permissions & 0222) == 0) {
            return std::unexpected(names_.subject + " " + names_.configurationName + " is read-only; it was left unchanged");
        }
        if (auto kept = files_.writeOwned(lastCopyPath(), **current, 0600); !kept) return kept;
    }
    if (auto made = files_.makeFolders(path.parent_path()); !made) return made;
    auto again = readNow();
    if (!again) return std::unexpected(again.error());
    if (*again != expected) return std::unexpected(changed);
    if (auto written = IntegrationFiles::writeAtomically(path, bytes, 0600); !written) return std::unexpected(written.error());
    return {};
}

IntegrationStatus StatusHookFrame::supportFilesStatus() const {
    auto script = files_.readBoundedBytes(scriptPath());
    if (!script) return IntegrationStatus::error(script.error());
    if (!*script || **script != scriptText()) return outdated();
    auto recorded = files_.readBoundedBytes(versionPath());
    if (!recorded) return IntegrationStatus::error(recorded.error());
    if (!*recorded || **recorded != version) return outdated();
    std::optional<std::pair<HookEndpoint, std::string>> expected;
    if (environment_.expectedHook) expected = environment_.expectedHook();
    for (const auto& event : names_.events) {
        auto bytes = files_.readBoundedBytes(curlPath(event));
        if (!bytes || !*bytes) return outdated();
        auto status = PathStatus::of(curlPath(event), false);
        if (!status || (status->permissions & 0777) != 0600) return outdated();
        if (expected && **bytes != curlText(expected->first, expected->second, event)) return outdated();
    }
    return IntegrationStatus::installed(std::string(version));
}

void StatusHookFrame::removeCurlFiles() const {
    std::error_code ec;
    for (const auto& event : names_.events) fs::remove(curlPath(event), ec);
}

}  // namespace vazadar
