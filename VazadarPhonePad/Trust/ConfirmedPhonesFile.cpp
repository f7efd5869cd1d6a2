#include "VazadarPhonePad/Trust/ConfirmedPhonesFile.hpp"

#include <fmt/format.h>

#include <system_error>

#include "VazadarPhonePad/Trust/PrivateDocument.hpp"
#include "VazadarPhonePad/Trust/PrivateFile.hpp"
#include "VazadarPlatform/Base/CivilTime.hpp"
#include "VazadarPlatform/Files/FileMove.hpp"
#include "VazadarPlatform/Files/PathStatus.hpp"

namespace vazadar {

namespace fs = std::filesystem;

namespace {

// Something, a link too, is at `path`.
bool isPresent(const fs::path& path) { return PathStatus::of(path, false).has_value(); }

void removeQuietly(const fs::path& path) {
    std::error_code error;
    fs::remove(path, error);
}

}  // namespace

ConfirmedPhonesFile::ConfirmedPhonesFile(fs::path folder)
    : renameFile([](const fs::path& from, const fs::path& to) {
          std::error_code error;
          fs::rename(from, to, error);
          return !error;
      }),
      folder_(std::move(folder)) {}

fs::path ConfirmedPhonesFile::quarantinePath(Date at, int number) const {
    const CivilTime utc = CivilTime::of(at, TimeZone::utc());
    const std::string stamp =
        fmt::format("{:04}{:02}{:02}-{:02}{:02}{:02}", utc.year, utc.month, utc.day, utc.hour, utc.minute, utc.second);
    const std::string suffix = number <= 1 ? std::string() : fmt::format("-{}", number);
    return folder_ / fmt::format("confirmed-phones.unreadable-{}{}.json", stamp, suffix);
}

bool ConfirmedPhonesFile::exists() const { return isPresent(path()); }

bool ConfirmedPhonesFile::pendingExists() const { return isPresent(pendingPath()); }

std::optional<ConfirmedSaved> ConfirmedPhonesFile::read() const { return readPrivateDocument<ConfirmedSaved>(path()); }

bool ConfirmedPhonesFile::save(const ConfirmedSaved& document) const { return writePrivateDocument(document, path()); }

void ConfirmedPhonesFile::remove() const { removeQuietly(path()); }

void ConfirmedPhonesFile::removePending() const { removeQuietly(pendingPath()); }

bool ConfirmedPhonesFile::replaceUnreadable(std::string_view encoded, Date now) const {
    if (!writePrivateFile(encoded, pendingPath())) return false;
    if (!quarantine(now)) {
        removePending();
        return false;
    }
    return renameFile(pendingPath(), path());
}

bool ConfirmedPhonesFile::quarantine(Date now) const {
    if (!exists()) return true;
    for (int number = 1;; ++number) {
        const fs::path candidate = quarantinePath(now, number);
        if (isPresent(candidate)) {
            if (number >= maximumQuarantineNumber) return false;
            continue;
        }
        if (moveWithoutReplacing(path(), candidate)) return true;
        // Another writer took the name meanwhile: try the next one.
        if (!isPresent(candidate) || number + 1 > maximumQuarantineNumber) return false;
    }
}

}  // namespace vazadar
