#include "VazadarUpdates/Install/UpdateInstaller.hpp"

#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarPlatform/Crypto/SecureRandom.hpp"
#include "VazadarPlatform/Files/EntryExchange.hpp"
#include "VazadarPlatform/Files/EntryStatus.hpp"
#include "VazadarPlatform/Files/FolderWalk.hpp"
#include "VazadarPlatform/Files/TreeCopy.hpp"
#include "VazadarPlatform/Process/CurrentProcess.hpp"
#include "VazadarUpdates/Channel/UpdateChannel.hpp"
#include "VazadarUpdates/Identity/AppInfo.hpp"
#include "VazadarUpdates/Identity/CodeManifest.hpp"
#include "VazadarUpdates/Identity/UpdateSigningIdentity.hpp"
#include "VazadarUpdates/Release/UpdateRelease.hpp"
#include "VazadarUpdates/Workspace/UpdateWorkspace.hpp"

namespace vazadar {

namespace fs = std::filesystem;

namespace {

std::unexpected<UpdateFailure> refuse(std::string text) { return std::unexpected(UpdateFailure(UpdateError::invalid(std::move(text)))); }

const char* const cannotReplace = "The installed app cannot be replaced; use the download page";

void removeStage(const fs::path& stage) {
    std::error_code ignored;
    fs::remove_all(stage, ignored);
}

}  // namespace

UpdateInstaller UpdateInstaller::standard(std::string version, std::optional<std::string> identity) {
    return UpdateInstaller{
        [](const Path& source, const Path& destination) -> std::expected<void, UpdateFailure> {
            if (auto copied = copyTree(source, destination); !copied) return std::unexpected(SystemFailure{"errno", copied.error()});
            // The candidate is unpacked read-only; the copy takes the modes it was signed with.
            return CodeManifest::applyModes(destination);
        },
        UpdateWorkspace::standardExpandedLimit,
        [](const Path& folder) { return UpdateWorkspace{folder}.availableCapacity(); },
        [version = std::move(version), identity = std::move(identity)](const Path& bundle) { return verifyCandidate(bundle, version, identity); },
    };
}

std::expected<void, UpdateFailure> UpdateInstaller::requireSameVolume(const Path& a, const Path& b) {
    auto first = EntryStatus::of(a.c_str(), true);
    auto second = EntryStatus::of(b.c_str(), true);
    if (!first || !second || first->device != second->device) return refuse("The updater cache is not on the app's volume; use the download page");
    return {};
}

std::expected<void, UpdateFailure> UpdateInstaller::swapItems(const Path& a, const Path& b) {
    if (auto swapped = exchangeEntries(a, b); !swapped) return refuse("Atomic replacement failed (errno " + std::to_string(swapped.error()) + ")");
    return {};
}

std::expected<fs::path, UpdateFailure> UpdateInstaller::replace(const Path& candidate, const Path& installed, const Path& cache,
                                                                const std::string& bundleName,
                                                                const std::function<std::expected<void, UpdateFailure>(const Path&)>& afterSwap) const {
    if (installed.filename() != bundleName) return refuse(cannotReplace);
    const Path parent = installed.parent_path();
    // A root-owned or packaged install is not ours to replace.
    auto installedStatus = EntryStatus::of(installed.c_str(), false);
    if (!UpdateWorkspace::isLinkFree(installed) || !installedStatus || installedStatus->owner != CurrentProcess::userID() || !CurrentProcess::canWrite(parent))
        return refuse(cannotReplace);
    if (auto same = requireSameVolume(cache, parent); !same) return std::unexpected(same.error());
    auto size = UpdateWorkspace::expandedSize(candidate, expandedLimit);
    if (!size) return std::unexpected(size.error());
    auto free = availableCapacity(parent);
    if (!free) return std::unexpected(free.error());
    if (*free < *size + stagingReserve) return refuse("Not enough free space to stage replacement app");

    auto parentFolder = openFolderPath(parent);
    if (!parentFolder) return std::unexpected(SystemFailure{"errno", parentFolder.error()});
    const std::string stageName = std::string(stagePrefix) + randomUUIDText();
    if (auto made = makeFolderAt(parentFolder->get(), stageName, 0700); !made) return std::unexpected(SystemFailure{"errno", made.error()});
    const Path stage = parent / stageName;
    const UpdateWorkspace stageCheck{stage};
    if (auto valid = stageCheck.validateRoot(); !valid) return std::unexpected(valid.error());

    const Path staged = stage / bundleName;
    auto beforeSwap = [&]() -> std::expected<void, UpdateFailure> {
        if (auto copied = copy(candidate, staged); !copied) return copied;
        if (auto measured = UpdateWorkspace::expandedSize(staged, expandedLimit); !measured) return std::unexpected(measured.error());
        if (auto verified = verify(staged); !verified) return verified;
        if (auto valid = stageCheck.validateRoot(); !valid) return valid;
        return swapItems(staged, installed);
    };
    if (auto swapped = beforeSwap(); !swapped) {
        removeStage(stage);
        return std::unexpected(swapped.error());
    }
    auto after = afterSwap(installed);
    if (after) return staged;
    if (auto back = swapItems(staged, installed); !back) return std::unexpected(back.error());
    removeStage(stage);
    return std::unexpected(after.error());
}

std::expected<void, UpdateFailure> UpdateInstaller::verifyCandidate(const Path& bundle, const std::string& version,
                                                                    const std::optional<std::string>& identity) {
    if (!UpdateWorkspace::isLinkFree(bundle)) return refuse("Installer does not contain a regular app bundle");
    const auto info = AppInfo::read(bundle);
    if (!info) return refuse("Installer does not contain a regular app bundle");
    if (info->identifier != UpdateChannel::standard().bundleIdentifier || info->version != version)
        return refuse("Unexpected app identifier or version");
    if (auto quarantine = UpdateRelease::requireNoQuarantine(bundle); !quarantine) return std::unexpected(quarantine.error());
    std::string requirement;
    if (identity) {
        requirement = *identity;
    } else {
        auto running = UpdateSigningIdentity::running();
        if (!running) return std::unexpected(running.error());
        requirement = std::move(*running);
    }
    return UpdateSigningIdentity::verifyReplacement(bundle, requirement);
}

void UpdateInstaller::removeRollbackCopy(const Path& rollback) {
    const Path folder = rollback.parent_path();
    const std::string name = folder.filename().string();
    if (!name.starts_with(stagePrefix)) return;
    std::error_code error;
    fs::remove_all(folder, error);
    if (error) AppLog::log("update: rollback copy " + name + " kept because removal failed");
}

}  // namespace vazadar
