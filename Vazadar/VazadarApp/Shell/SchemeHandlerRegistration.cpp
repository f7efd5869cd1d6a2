#include "Vazadar/VazadarApp/Shell/SchemeHandlerRegistration.hpp"

#include <cstdlib>
#include <sstream>
#include <system_error>

#include "Vazadar/VazadarApp/Shell/DesktopEntry.hpp"
#include "VazadarContracts/Settings/VazadarVariant.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Files/PathStatus.hpp"
#include "VazadarPlatform/Files/SafeFile.hpp"
#include "VazadarPlatform/Process/ProcessRunner.hpp"

namespace vazadar {

namespace fs = std::filesystem;

namespace {

fs::path findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::istringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (folder.empty()) continue;
        auto candidate = fs::path(folder) / name;
        if (isExecutableFile(candidate)) return candidate;
    }
    return {};
}

}  // namespace

SchemeHandlerRegistration::SchemeHandlerRegistration(fs::path applicationsFolder, fs::path executable,
                                                     fs::path xdgMime)
    : folder_(std::move(applicationsFolder)),
      file_(folder_ / (VazadarVariant::bundleIdentifier() + ".desktop")),
      executable_(std::move(executable)),
      xdgMime_(std::move(xdgMime)) {}

SchemeHandlerRegistration SchemeHandlerRegistration::forCurrentUser() {
    std::error_code error;
    auto executable = fs::read_symlink("/proc/self/exe", error);
    return SchemeHandlerRegistration(AppPaths::applicationSupport().parent_path() / "applications",
                                     error ? fs::path() : executable);
}

bool SchemeHandlerRegistration::needed() const {
    auto contents = readRegularFile(file_, ReadOptions{.maxBytes = 64 * 1024, .requireOwner = true});
    if (!contents) return true;
    auto program = DesktopEntry::execProgram(DesktopEntry::parse(*contents).value("Exec").value_or(""));
    return !program || fs::path(*program) != executable_;
}

std::expected<void, std::string> SchemeHandlerRegistration::ensure() const {
    if (!executable_.empty() && !needed()) return {};
    auto written = DesktopEntry::writeApplicationEntry(
        file_, executable_, " %u", {{"MimeType", std::string(mimeType) + ";"}, {"NoDisplay", "true"}});
    if (!written) return written;
    auto tool = xdgMime_.empty() ? findOnPath("xdg-mime") : xdgMime_;
    if (tool.empty()) return std::unexpected(std::string("xdg-mime is not installed; the URL handler entry was written but not made the default."));
    ProcessRunRequest request;
    request.executable = tool;
    request.arguments = {"default", file_.filename().string(), mimeType};
    request.timeout = 10;
    request.maxOutputBytes = 16 * 1024;
    auto ran = ProcessRunner::runBlocking(request);
    if (!ran) return std::unexpected(ran.error().description() + ".");
    if (ran->status != 0) return std::unexpected("xdg-mime failed: " + ran->combinedText());
    return {};
}

}  // namespace vazadar
