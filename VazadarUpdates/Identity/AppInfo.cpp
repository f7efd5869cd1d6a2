#include "VazadarUpdates/Identity/AppInfo.hpp"

#include "VazadarPlatform/Files/FolderWalk.hpp"
#include "VazadarPlatform/Files/RegularFile.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

std::optional<AppInfo> AppInfo::read(const std::filesystem::path& root) {
    auto folder = openFolderPath(root);
    if (!folder) return std::nullopt;
    auto file = RegularFile::openBeneath(folder->get(), std::string(path));
    if (!file) return std::nullopt;
    auto bytes = file->readAll(1048576);
    if (!bytes) return std::nullopt;
    auto tree = parseJSON(*bytes);
    if (!tree || !tree->is_object()) return std::nullopt;
    auto text = [&](const char* key) -> std::optional<std::string> {
        auto it = tree->find(key);
        if (it == tree->end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    return AppInfo{text("identifier"), text("version"), text("build")};
}

JSON toJSON(const AppInfo& info) {
    return JSONObjectOut().putIfPresent("identifier", info.identifier).putIfPresent("version", info.version).putIfPresent("build", info.build).take();
}

}  // namespace vazadar
