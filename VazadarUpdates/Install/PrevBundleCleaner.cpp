#include "VazadarUpdates/Install/PrevBundleCleaner.hpp"

#include <optional>
#include <vector>

#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarPlatform/Files/DirectoryStream.hpp"
#include "VazadarPlatform/Files/EntryStatus.hpp"
#include "VazadarPlatform/Files/FolderWalk.hpp"
#include "VazadarUpdates/Identity/AppInfo.hpp"
#include "VazadarUpdates/Install/UpdateInstaller.hpp"

namespace vazadar {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> identifierOf(const fs::path& bundle) {
    auto status = EntryStatus::of(bundle.c_str(), false);
    if (!status || status->kind != EntryStatus::Kind::directory) return std::nullopt;
    auto info = AppInfo::read(bundle);
    return info ? info->identifier : std::nullopt;
}

bool isUUIDText(std::string_view text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

void removeLogged(const fs::path& path, const std::string& name, const std::string& removedLine) {
    std::error_code error;
    fs::remove_all(path, error);
    AppLog::log(error ? "prev-clean: kept " + name + " because removal failed" : removedLine + name);
}

}  // namespace

void PrevBundleCleaner::run() const {
    const auto names = DirectoryStream::names(directory);
    if (!names) {
        AppLog::log("prev-clean: cannot list " + directory.string());
        return;
    }
    for (const auto& name : *names) {
        if (name == runningBundleName) continue;
        if (name != runningBundleName + ".prev" && !name.starts_with(runningBundleName + ".prev-")) continue;
        if (identifierOf(directory / name) == bundleID) removeLogged(directory / name, name, "prev-clean: removed leftover ");
    }
    for (const auto& name : *names) {
        if (!name.starts_with(UpdateInstaller::stagePrefix) || !isUUIDText(std::string_view(name).substr(UpdateInstaller::stagePrefix.size())))
            continue;
        const fs::path stage = directory / name;
        auto status = EntryStatus::of(stage.c_str(), false);
        if (!status) {
            AppLog::log("prev-clean: kept " + name + " because lstat failed");
            continue;
        }
        if (status->kind != EntryStatus::Kind::directory) continue;
        const auto contents = DirectoryStream::names(stage);
        if (!contents) {
            AppLog::log("prev-clean: kept " + name + " because listing failed");
            continue;
        }
        if (*contents == std::vector<std::string>{std::string(stagedBundleName)} && identifierOf(stage / std::string(stagedBundleName)) == bundleID)
            removeLogged(stage, name, "prev-clean: removed legacy stage ");
    }
}

}  // namespace vazadar
