#include "VazadarUpdates/Handoff/UpdateHandoff.hpp"

#include "VazadarContracts/Settings/AppLog.hpp"
#include "VazadarPlatform/Crypto/SecureRandom.hpp"
#include "VazadarPlatform/Files/EntryStatus.hpp"
#include "VazadarPlatform/Files/FolderWalk.hpp"
#include "VazadarPlatform/Files/RegularFile.hpp"
#include "VazadarPlatform/Files/TreeCopy.hpp"
#include "VazadarPlatform/Process/ChildSpawn.hpp"
#include "VazadarUpdates/Handoff/UpdateAcknowledgementWaits.hpp"
#include "VazadarUpdates/Handoff/UpdateHandoffArguments.hpp"
#include "VazadarUpdates/Workspace/UpdateWorkspace.hpp"

namespace vazadar {

namespace fs = std::filesystem;

std::expected<int32_t, UpdateFailure> UpdateHandoff::start(const Request& request, const UpdateWorkspace& workspace) {
    const std::string uuid = randomUUIDText();
    const fs::path helper = workspace.root / ("helper-" + randomUUIDText());
    const fs::path quit = workspace.root / ("released-" + uuid);
    const fs::path launched = workspace.root / ("launched-" + randomUUIDText());
    const UpdateHandoffArguments arguments{helper, request.applicationPID, request.candidate, request.installed, request.version,
                                           request.mountPoint, launched, request.identity, request.snapshot, quit};
    // The helper's own parser: an argument vector it would refuse never leaves here.
    if (!UpdateHandoffArguments::parse(arguments.entries())) return std::unexpected(UpdateError::invalid("Invalid updater handoff arguments"));

    auto source = RegularFile::open(request.helperSource, true);
    const int64_t size = source ? source->revision().size : INT64_MAX;
    if (auto room = workspace.reserveSpace(size); !room) return std::unexpected(room.error());
    if (!source) return std::unexpected(SystemFailure{"errno", source.error().errnoValue});
    auto folder = openFolderPath(workspace.root);
    if (!folder) return std::unexpected(SystemFailure{"errno", folder.error()});
    if (auto copied = copyIntoNewFile(source->descriptor(), folder->get(), helper.filename().string(), static_cast<uint64_t>(size)); !copied)
        return std::unexpected(SystemFailure{"errno", copied.error()});
    std::error_code error;
    fs::permissions(helper, fs::perms::owner_all, error);
    if (error) return std::unexpected(SystemFailure{"errno", error.value()});

    if (auto released = request.releaseKeypad(); !released) return std::unexpected(released.error());
    if (auto written = UpdateQuitAcknowledgement::write(quit, request.applicationPID); !written)
        return std::unexpected(SystemFailure{"errno", written.error()});
    auto entries = arguments.entries();
    auto pid = ChildSpawn::spawn(helper, std::vector<std::string>(entries.begin() + 1, entries.end()), std::nullopt, -1, 2, 2);
    if (!pid) return std::unexpected(SystemFailure{"errno", pid.error()});
    AppLog::log("update: install handed to helper v" + request.version);
    return *pid;
}

}  // namespace vazadar
