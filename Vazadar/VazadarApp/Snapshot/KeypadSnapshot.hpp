#pragma once
// Writes one snapshot folder of what the keypad showed: each key's JPEG as submitted and as
// PNG, the pad composite as PNG and a JSON document. The way to the snapshots folder never
// follows a link, everything is created owner-only and never overwritten, and a failure
// removes whatever this call wrote.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Vazadar/VazadarApp/Snapshot/KeypadSnapshotInput.hpp"
#include "VazadarContracts/Pad/KeyContent.hpp"
#include "VazadarContracts/Services/TestInputStatus.hpp"
#include "VazadarPlatform/Image/JPEGCodec.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

namespace KeypadSnapshot {

struct SnapshotError {
    enum class Kind { encodingFailed, folderTaken, system };
    Kind kind = Kind::system;
    std::string fileName;  // encodingFailed
    int errnoValue = 0;    // system

    static SnapshotError encodingFailed(std::string name) { return {Kind::encodingFailed, std::move(name), 0}; }
    static SnapshotError folderTaken() { return {Kind::folderTaken, {}, 0}; }
    static SnapshotError system(int err) { return {Kind::system, {}, err}; }
    // "could not encode key-3.jpg", "no free snapshot folder name" or the system's text.
    std::string description() const;

    bool operator==(const SnapshotError&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const SnapshotError& error) { return out << error.description(); }
};

// Lays the nine decoded key images (absent when missing) out as the pad picture.
using PadComposer = std::function<std::optional<DecodedImage>(std::span<const std::optional<DecodedImage>>)>;

// <Pictures>/Vazadar Snapshots.
std::filesystem::path defaultDirectory();
// Writes a new snapshot folder inside `snapshots` and returns its location.
std::expected<std::filesystem::path, SnapshotError> write(const KeypadSnapshotInput& input,
                                                          const std::filesystem::path& snapshots,
                                                          const PadComposer& compose);
// The document: `files` maps key index 0...8 to the JPEG file written for it.
EncodeResult<std::string> json(const KeypadSnapshotInput& input, const std::map<int64_t, std::string>& files,
                               bool images, const std::optional<TestInputStatus>& testInput);
// "yyyy-MM-dd HH.mm.ss" in the zone.
std::string folderName(Date date, const TimeZone& zone);
// One member of "keys"; "key" is index + 1.
JSON keyEntry(int64_t index, const std::optional<KeyContent>& content, const std::optional<std::string>& file);
// PNG bytes of an RGB image; none when encoding fails.
std::optional<std::string> pngData(const DecodedImage& image);

}  // namespace KeypadSnapshot

}  // namespace vazadar
