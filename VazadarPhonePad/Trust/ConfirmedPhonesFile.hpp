#pragma once
// The files of the confirmed-phones document in the phone pad folder: the document, its
// pending copy and the dated names an unreadable document is moved aside to. An unreadable
// document is never overwritten in place: the new one is written as the pending copy first,
// the old one moved aside, and only then the pending copy renamed into place.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "VazadarPhonePad/Trust/ConfirmedSaved.hpp"
#include "VazadarPlatform/Base/Date.hpp"

namespace vazadar {

class ConfirmedPhonesFile {
public:
    static constexpr std::string_view fileName = "confirmed-phones.json";
    static constexpr std::string_view pendingFileName = "confirmed-phones.pending.json";
    // The last number tried after the stamp before moving aside gives up.
    static constexpr int maximumQuarantineNumber = 10000;

    explicit ConfirmedPhonesFile(std::filesystem::path folder);

    std::filesystem::path path() const { return folder_ / fileName; }
    std::filesystem::path pendingPath() const { return folder_ / pendingFileName; }
    // "confirmed-phones.unreadable-<stamp>.json", with "-<n>" before ".json" from 2 on; the
    // stamp is `at` in UTC as "yyyyMMdd-HHmmss".
    std::filesystem::path quarantinePath(Date at, int number) const;

    // Whether something (a link too) is at the document's or the pending copy's path.
    bool exists() const;
    bool pendingExists() const;
    // The document; nothing when it is missing or cannot be read and decoded.
    std::optional<ConfirmedSaved> read() const;
    // Replaces the document in place; false on any failure.
    bool save(const ConfirmedSaved& document) const;
    // Errors are ignored.
    void remove() const;
    void removePending() const;

    // Writes `encoded` as the pending copy, moves the unreadable document aside under its
    // name dated `now` and renames the pending copy into place. On failure the pending copy is
    // gone when the move aside failed, and stays when only the rename failed.
    bool replaceUnreadable(std::string_view encoded, Date now) const;

    // Renames a file over another (POSIX rename by default); true on success.
    std::function<bool(const std::filesystem::path& from, const std::filesystem::path& to)> renameFile;

private:
    bool quarantine(Date now) const;

    std::filesystem::path folder_;
};

}  // namespace vazadar
