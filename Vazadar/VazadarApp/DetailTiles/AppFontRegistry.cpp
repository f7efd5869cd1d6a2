#include "Vazadar/VazadarApp/DetailTiles/AppFontRegistry.hpp"

#include <algorithm>
#include <cstdlib>

#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarPlatform/Files/BoundedFileRead.hpp"

namespace vazadar {

namespace fs = std::filesystem;

namespace {

std::string lowerExtension(const fs::path& path) {
    std::string ext = path.extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// The folder's direct entries in listing order; nothing when it cannot be listed.
std::vector<fs::path> entries(const fs::path& directory) {
    std::vector<fs::path> found;
    std::error_code ec;
    fs::directory_iterator it(directory, ec);
    if (ec) return found;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        found.push_back(it->path());
    }
    return found;
}

constexpr size_t noticeLimit = 4 << 20;

}  // namespace

std::vector<fs::path> AppFontRegistry::fontDirectories(const ResourceLocations& where) {
    std::vector<fs::path> directories;
    if (where.mainResources) directories.push_back(*where.mainResources / "Fonts");
    if (const char* value = std::getenv("VAZADAR_FONTS_DIR"); value != nullptr && *value != '\0')
        directories.emplace_back(value);
    // The render module's folder: the fonts beside the program first.
    fs::path render = RenderResources::fontDirectory(where);
    if (!render.empty() && std::find(directories.begin(), directories.end(), render) == directories.end())
        directories.push_back(render);
    return directories;
}

bool AppFontRegistry::isFontFile(const fs::path& path) {
    const std::string ext = lowerExtension(path);
    return ext == "ttf" || ext == "otf" || ext == "ttc";
}

bool AppFontRegistry::isNoticeFile(const fs::path& path) {
    const std::string ext = lowerExtension(path);
    return ext == "txt" || ext == "md";
}

void AppFontRegistry::registerFonts(const std::vector<fs::path>& directories, const std::vector<Registrar>& registrars,
                                    const Logger& log) {
    for (const auto& directory : directories) {
        for (const auto& file : entries(directory)) {
            if (!isFontFile(file)) continue;
            {
                std::lock_guard guard(lock_);
                if (seen_.contains(file)) continue;
            }
            std::optional<std::string> error;
            for (const auto& registrar : registrars) {
                if ((error = registrar(file))) break;
            }
            if (error) {
                if (log) log("font: could not register " + file.filename().string() + ": " + *error);
                continue;
            }
            std::lock_guard guard(lock_);
            if (seen_.insert(file).second) registered_.push_back(file);
        }
    }
}

std::vector<std::pair<std::string, std::string>> AppFontRegistry::fontNotices(const std::vector<fs::path>& directories) {
    std::vector<std::pair<std::string, std::string>> notices;
    std::set<std::string> names;
    for (const auto& directory : directories) {
        auto files = entries(directory);
        std::stable_sort(files.begin(), files.end(),
                         [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
        for (const auto& file : files) {
            if (!isNoticeFile(file)) continue;
            const std::string name = file.filename().string();
            if (!names.insert(name).second) continue;
            auto text = readBoundedRegularFile(file, noticeLimit);
            if (!text || !unicode::isValidUTF8(text->bytes)) continue;
            notices.emplace_back(name, std::move(text->bytes));
        }
    }
    return notices;
}

std::vector<fs::path> AppFontRegistry::registeredFontFiles() const {
    std::lock_guard guard(lock_);
    return registered_;
}

int64_t AppFontRegistry::registeredCount() const {
    std::lock_guard guard(lock_);
    return static_cast<int64_t>(registered_.size());
}

}  // namespace vazadar
