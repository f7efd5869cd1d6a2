#include "VazadarIntegration/Claude/SettingsFileEditor.hpp"

#include <cmath>
#include <ctime>
#include <system_error>

#include "VazadarIntegration/Core/IntegrationFiles.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using Error = SettingsFileEditor::EditError;

std::unexpected<Error> error(Error::Kind kind, std::string detail = {}) { return std::unexpected(Error{kind, std::move(detail)}); }

std::string timestamp(Date date) {
    const auto seconds = static_cast<std::time_t>(std::floor(date.timeIntervalSince1970()));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &utc);
    return buffer;
}

void setDirectorySource(nlohmann::json& settings, const std::string& name, const fs::path& path) {
    auto& markets = settings["extraKnownMarketplaces"];
    if (!markets.is_object()) markets = nlohmann::json::object();
    markets[name] = {{"source", {{"source", "directory"}, {"path", path.string()}}}};
}

}  // namespace

std::string SettingsFileEditor::EditError::description() const {
    switch (kind) {
        case Kind::unreadable: return "Could not read Claude Code settings.json: " + detail;
        case Kind::writeFailed: return "Could not write Claude Code settings.json: " + detail;
        case Kind::notAnObject: break;
    }
    return "Claude Code settings.json is not a JSON object; left unchanged";
}

std::expected<std::optional<nlohmann::json>, Error> SettingsFileEditor::readSettings() const {
    const fs::path path = IntegrationFiles::resolved(settingsURL_);
    std::error_code ec;
    if (!fs::exists(path, ec)) return std::nullopt;
    auto bytes = IntegrationFiles::readReporting(path);
    if (!bytes) return error(Error::Kind::unreadable, bytes.error());
    if (bytes->find_first_not_of(" \t\n\r") == std::string::npos) return nlohmann::json::object();
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(*bytes);
    } catch (const nlohmann::json::parse_error& e) {
        return error(Error::Kind::unreadable, e.what());
    }
    if (!parsed.is_object()) return error(Error::Kind::notAnObject);
    return parsed;
}

std::expected<std::optional<fs::path>, Error> SettingsFileEditor::edit(const Transform& transform) const {
    const fs::path path = IntegrationFiles::resolved(settingsURL_);
    std::error_code ec;
    const bool existed = fs::exists(path, ec);
    auto read = readSettings();
    if (!read) return std::unexpected(read.error());
    nlohmann::json settings = read->value_or(nlohmann::json::object());
    transform(settings);
    const std::string bytes = settings.dump(2) + "\n";
    std::optional<fs::path> backup;
    unsigned mode = 0644;
    if (existed) {
        const auto status = fs::status(path, ec);
        if (!ec) mode = static_cast<unsigned>(status.permissions()) & 07777;
        backup = path.parent_path() / (path.filename().string() + ".vazadar-backup-" + timestamp(now_()));
        fs::remove(*backup, ec);
        if (ec) return error(Error::Kind::writeFailed, "backup failed: " + ec.message());
        fs::copy_file(path, *backup, ec);
        if (ec) return error(Error::Kind::writeFailed, "backup failed: " + ec.message());
    } else {
        fs::create_directories(path.parent_path(), ec);
        if (ec) return error(Error::Kind::writeFailed, ec.message());
    }
    if (auto written = IntegrationFiles::writeAtomically(path, bytes, mode); !written) {
        return error(Error::Kind::writeFailed, written.error());
    }
    return backup;
}

SettingsFileEditor::Transform SettingsFileEditor::addMarketplace(const std::string& name, const fs::path& path,
                                                                 const std::string& plugin) {
    return [=](nlohmann::json& settings) {
        setDirectorySource(settings, name, path);
        auto& enabled = settings["enabledPlugins"];
        if (!enabled.is_object()) enabled = nlohmann::json::object();
        enabled[plugin] = true;
    };
}

std::expected<std::optional<fs::path>, Error> SettingsFileEditor::removeMarketplace(const std::string& name,
                                                                                   const std::string& plugin) const {
    auto read = readSettings();
    if (!read) return std::unexpected(read.error());
    if (!*read) return std::nullopt;
    const auto& settings = **read;
    auto holds = [&](const char* key, const std::string& entry) {
        const auto found = settings.find(key);
        return found != settings.end() && found->is_object() && found->contains(entry);
    };
    if (!holds("extraKnownMarketplaces", name) && !holds("enabledPlugins", plugin)) return std::nullopt;
    return edit([&](nlohmann::json& s) {
        if (auto m = s.find("extraKnownMarketplaces"); m != s.end() && m->is_object()) m->erase(name);
        if (auto p = s.find("enabledPlugins"); p != s.end() && p->is_object()) p->erase(plugin);
    });
}

std::expected<std::optional<fs::path>, Error> SettingsFileEditor::repointMarketplace(const std::string& name,
                                                                                    const fs::path& directory) const {
    auto read = readSettings();
    if (!read) return std::unexpected(read.error());
    if (!*read) return std::nullopt;
    const auto markets = (*read)->find("extraKnownMarketplaces");
    if (markets == (*read)->end() || !markets->is_object() || !markets->contains(name)) return std::nullopt;
    if (marketplacePath(name) == directory.string()) return std::nullopt;
    return edit([&](nlohmann::json& s) { setDirectorySource(s, name, directory); });
}

std::optional<std::string> SettingsFileEditor::marketplacePath(const std::string& name) const {
    auto read = readSettings();
    if (!read || !*read) return std::nullopt;
    const nlohmann::json* at = &**read;
    for (const char* key : {"extraKnownMarketplaces", name.c_str(), "source"}) {
        if (!at->is_object()) return std::nullopt;
        auto found = at->find(key);
        if (found == at->end()) return std::nullopt;
        at = &*found;
    }
    if (!at->is_object()) return std::nullopt;
    auto path = at->find("path");
    if (path == at->end() || !path->is_string()) return std::nullopt;
    return path->get<std::string>();
}

bool SettingsFileEditor::isPluginEnabled(const std::string& plugin) const {
    auto read = readSettings();
    if (!read || !*read) return false;
    auto enabled = (*read)->find("enabledPlugins");
    if (enabled == (*read)->end() || !enabled->is_object()) return false;
    auto value = enabled->find(plugin);
    return value != enabled->end() && value->is_boolean() && value->get<bool>();
}

}  // namespace vazadar
