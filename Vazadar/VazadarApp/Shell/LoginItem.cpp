#include "Vazadar/VazadarApp/Shell/LoginItem.hpp"

#include <cstdlib>
#include <system_error>

#include "Vazadar/VazadarApp/Shell/DesktopEntry.hpp"
#include "VazadarContracts/Settings/VazadarVariant.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Files/SafeFile.hpp"

namespace vazadar {

namespace fs = std::filesystem;

namespace {

std::string lowered(std::string text) {
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

LoginItem::LoginItem(fs::path autostartFolder, fs::path executable)
    : folder_(std::move(autostartFolder)),
      file_(folder_ / (VazadarVariant::bundleIdentifier() + ".desktop")),
      executable_(std::move(executable)) {}

LoginItem LoginItem::forCurrentUser() {
    std::error_code error;
    auto executable = fs::read_symlink("/proc/self/exe", error);
    return LoginItem(AppPaths::configuration().parent_path() / "autostart", error ? fs::path() : executable);
}

LoginItem::Status LoginItem::status() const {
    auto contents = readRegularFile(file_, ReadOptions{.maxBytes = 64 * 1024, .requireOwner = true});
    if (!contents) {
        if (executable_.empty()) return Status::notFound;
        return Status::notRegistered;
    }
    auto entry = DesktopEntry::parse(*contents);
    if (lowered(entry.value("Hidden").value_or("")) == "true") return Status::notRegistered;
    if (executable_.empty()) return Status::notFound;
    if (lowered(entry.value("X-GNOME-Autostart-enabled").value_or("true")) == "false") return Status::requiresApproval;
    auto program = DesktopEntry::execProgram(entry.value("Exec").value_or(""));
    if (!program || fs::path(*program) != executable_) return Status::notFound;
    return Status::enabled;
}

std::expected<void, std::string> LoginItem::registerItem() const {
    return DesktopEntry::writeApplicationEntry(
        file_, executable_, "",
        {{"Comment", "Shows coding agent sessions on the keypad"}, {"X-GNOME-Autostart-enabled", "true"}});
}

std::expected<void, std::string> LoginItem::unregisterItem() const {
    std::error_code error;
    auto status = fs::symlink_status(file_, error);
    if (error || !fs::exists(status)) return {};
    if (!fs::is_regular_file(status) && !fs::is_symlink(status))
        return std::unexpected("The login item " + file_.string() + " is not a file and was left unchanged.");
    if (!fs::remove(file_, error) && error)
        return std::unexpected("The login item " + file_.string() + " could not be removed: " + error.message() + ".");
    return {};
}

}  // namespace vazadar
