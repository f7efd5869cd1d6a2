#pragma once
// The application's font files: the folders searched, the files registered for this process
// (the list only grows; a path already in it is skipped silently) and the notices shipped
// beside them. Safe from any thread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "VazadarRender/RenderResources.hpp"

namespace vazadar {

class AppFontRegistry {
public:
    // Registers one file with a font system; an error description on failure.
    using Registrar = std::function<std::optional<std::string>(const std::filesystem::path&)>;
    using Logger = std::function<void(const std::string&)>;

    // The resources' "Fonts" (listed whether or not it exists), a non-empty VAZADAR_FONTS_DIR,
    // then the render module's font folder unless already listed.
    static std::vector<std::filesystem::path> fontDirectories(const ResourceLocations& where);
    static bool isFontFile(const std::filesystem::path& path);
    static bool isNoticeFile(const std::filesystem::path& path);

    // Every font file of the folders, in listing order, through each registrar in turn; the
    // first failure is logged as "font: could not register <name>: <error>" and the file is
    // not counted. Unlistable folders are skipped silently.
    void registerFonts(const std::vector<std::filesystem::path>& directories, const std::vector<Registrar>& registrars,
                       const Logger& log);

    // (file name, text) of every "txt" or "md" file, each folder sorted by name; a name seen in
    // an earlier folder hides later ones even when the earlier file could not be read.
    static std::vector<std::pair<std::string, std::string>> fontNotices(
        const std::vector<std::filesystem::path>& directories);

    std::vector<std::filesystem::path> registeredFontFiles() const;
    int64_t registeredCount() const;

private:
    mutable std::mutex lock_;
    std::vector<std::filesystem::path> registered_;
    std::set<std::filesystem::path> seen_;
};

}  // namespace vazadar
