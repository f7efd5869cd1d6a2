#include "Vazadar/VazadarApp/Snapshot/KeypadSnapshot.hpp"

#include <cairo.h>

#include <array>
#include <cstring>
#include <memory>

#include <fmt/format.h>

#include "VazadarContracts/Session/SessionActivity.hpp"
#include "VazadarPlatform/Base/UniqueFD.hpp"
#include "VazadarPlatform/Files/FolderAccess.hpp"
#include "VazadarPlatform/Files/FolderWalk.hpp"
#include "VazadarPlatform/Files/UserDirectories.hpp"

namespace vazadar {

namespace fs = std::filesystem;

namespace KeypadSnapshot {

namespace {

constexpr uint32_t folderMode = 0700;
constexpr uint32_t fileMode = 0600;
constexpr size_t keyCount = 9;

const char* focusPartName(const FocusPart& part) {
    static constexpr std::array names{"orb",      "title",           "status",         "agents",        "text",
                                      "approveDeny", "approveAllow", "subagent",       "subagentsSummary",
                                      "questionOption", "questionText", "questionOther", "questionSend"};
    static_assert(names.size() == std::variant_size_v<FocusPart::Value>);
    return names[part.value.index()];
}

JSON activityCounts(const std::map<SessionActivity, int64_t>& counts) {
    JSON out = JSON::object();
    for (const auto& [activity, count] : counts) out[std::string(toString(activity))] = count;
    return out;
}

void putSession(JSON& entry, const SessionSnapshot& session) {
    entry["uid"] = session.uid();
    entry["agent"] = session.agent.rawValue;
    entry["host"] = session.host;
    entry["title"] = session.title;
    entry["activity"] = std::string(toString(session.activity));
    entry["slot"] = session.slot;
}

JSON padEntry(const KeypadSnapshotInput& input) {
    JSON pad = JSON::object();
    std::string mode = "unknown";
    if (input.layout) {
        const auto& value = input.layout->mode;
        if (value.is<PadMode::Grid>()) mode = "grid";
        if (value.is<PadMode::Focus>()) mode = "focus";
        if (const auto* subagents = value.as<PadMode::Subagents>()) {
            mode = "subagents";
            pad["subagentsPage"] = subagents->page;
        }
        if (const auto* focus = value.as<PadMode::SubagentFocus>()) {
            mode = "subagentFocus";
            pad["subagentsPage"] = focus->page;
        }
    }
    pad["mode"] = mode;
    pad["page"] = input.page;
    pad["pageCount"] = input.pageCount;
    return pad;
}

// What one call has written so far, removed again unless the call succeeds.
class SnapshotWrite {
public:
    SnapshotWrite(UniqueFD root, UniqueFD folder, std::string name)
        : root_(std::move(root)), folder_(std::move(folder)), name_(std::move(name)) {}
    ~SnapshotWrite() {
        if (committed_) return;
        for (const auto& file : written_) (void)removeEntry(folder_.get(), file);
        folder_.reset();
        (void)removeFolderAt(root_.get(), name_);
    }

    std::expected<void, SnapshotError> writeFile(const std::string& name, std::string_view bytes) {
        written_.push_back(name);
        if (auto result = writeNewFileAt(folder_.get(), name, bytes, fileMode); !result) {
            return std::unexpected(SnapshotError::system(result.error()));
        }
        return {};
    }
    void commit() { committed_ = true; }

private:
    UniqueFD root_;
    UniqueFD folder_;
    std::string name_;
    std::vector<std::string> written_;
    bool committed_ = false;
};

std::expected<std::string, SnapshotError> makeSnapshotFolder(int root, const std::string& base) {
    for (int n = 1; n <= 99; ++n) {
        std::string name = n == 1 ? base : base + " " + std::to_string(n);
        auto made = makeFolderAt(root, name, folderMode);
        if (made) return name;
        if (made.error() != EEXIST) return std::unexpected(SnapshotError::system(made.error()));
    }
    return std::unexpected(SnapshotError::folderTaken());
}

std::expected<void, SnapshotError> writeKeyImages(SnapshotWrite& snapshot, const KeypadSnapshotInput& input,
                                                  const PadComposer& compose, std::map<int64_t, std::string>& files) {
    std::vector<std::optional<std::vector<uint8_t>>> jpegs = input.jpegs;
    jpegs.resize(keyCount);
    std::vector<std::optional<DecodedImage>> decoded(keyCount);
    for (size_t k = 0; k < keyCount; ++k) {
        if (!jpegs[k]) continue;
        const auto& bytes = *jpegs[k];
        std::string jpegName = "key-" + std::to_string(k + 1) + ".jpg";
        std::string pngName = "key-" + std::to_string(k + 1) + ".png";
        if (auto r = snapshot.writeFile(jpegName, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            !r) {
            return r;
        }
        if (!bytes.empty()) decoded[k] = decodeJPEG(bytes);
        if (!decoded[k]) return std::unexpected(SnapshotError::encodingFailed(jpegName));
        auto png = pngData(*decoded[k]);
        if (!png) return std::unexpected(SnapshotError::encodingFailed(pngName));
        if (auto r = snapshot.writeFile(pngName, *png); !r) return r;
        files[static_cast<int64_t>(k)] = jpegName;
    }
    std::optional<DecodedImage> pad = compose ? compose(decoded) : std::nullopt;
    std::optional<std::string> padPNG = pad ? pngData(*pad) : std::nullopt;
    if (!padPNG) return std::unexpected(SnapshotError::encodingFailed("pad.png"));
    return snapshot.writeFile("pad.png", *padPNG);
}

}  // namespace

std::string SnapshotError::description() const {
    switch (kind) {
        case Kind::encodingFailed: return "could not encode " + fileName;
        case Kind::folderTaken: return "no free snapshot folder name";
        case Kind::system: break;
    }
    return std::strerror(errnoValue);
}

fs::path defaultDirectory() { return UserDirectories::pictures() / "Vazadar Snapshots"; }

std::string folderName(Date date, const TimeZone& zone) {
    auto t = CivilTime::of(date, zone);
    return fmt::format("{:04}-{:02}-{:02} {:02}.{:02}.{:02}", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

JSON keyEntry(int64_t index, const std::optional<KeyContent>& content, const std::optional<std::string>& file) {
    JSON entry = JSON::object();
    entry["key"] = index + 1;
    if (file) entry["file"] = *file;
    if (!content) {
        entry["kind"] = "unknown";
        return entry;
    }
    const auto& value = *content;
    if (value.is<KeyContent::Empty>()) {
        entry["kind"] = "empty";
    } else if (const auto* session = value.as<KeyContent::Session>()) {
        entry["kind"] = "session";
        putSession(entry, session->session);
    } else if (const auto* hub = value.as<KeyContent::Hub>()) {
        entry["kind"] = "hub";
        entry["counts"] = activityCounts(hub->summary.counts);
    } else if (const auto* topic = value.as<KeyContent::Topic>()) {
        entry["kind"] = "topic";
        entry["title"] = topic->key.topic.definition.name;
    } else if (const auto* focus = value.as<KeyContent::Focus>()) {
        entry["kind"] = "focus";
        putSession(entry, focus->session);
        entry["part"] = focusPartName(focus->part);
        if (const auto* text = focus->part.as<FocusPart::Text>()) entry["tile"] = text->tile;
        if (const auto* subagent = focus->part.as<FocusPart::Subagent>()) {
            entry["name"] = subagent->subagent.name;
            entry["activity"] = std::string(toString(subagent->subagent.activity));
        }
    } else if (const auto* notice = value.as<KeyContent::NoticeCase>()) {
        entry["kind"] = "notice";
        entry["title"] = notice->notice.title;
    }
    return entry;
}

EncodeResult<std::string> json(const KeypadSnapshotInput& input, const std::map<int64_t, std::string>& files,
                               bool images, const std::optional<TestInputStatus>& testInput) {
    JSON document = JSON::object();
    document["time"] = CivilTime::of(input.date, input.timeZone).internetDateTime();
    document["app"] = JSONObjectOut().put("version", input.appVersion).put("build", input.build).take();
    document["takeover"] = input.takeover;
    document["driving"] = input.driving;
    document["images"] = images;
    if (input.driving) {
        document["pad"] = padEntry(input);
        JSON keys = JSON::array();
        for (int64_t i = 0; i < static_cast<int64_t>(keyCount); ++i) {
            std::optional<KeyContent> content;
            if (input.layout && static_cast<size_t>(i) < input.layout->keys.size()) content = input.layout->keys[i];
            auto file = files.find(i);
            keys.push_back(keyEntry(i, content, file == files.end() ? std::nullopt : std::optional(file->second)));
        }
        document["keys"] = std::move(keys);
    }
    if (testInput) document["testInput"] = toJSON(*testInput);
    return encodeJSONPretty(document);
}

std::optional<std::string> pngData(const DecodedImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3) {
        return std::nullopt;
    }
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height), &cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    cairo_surface_flush(surface.get());
    unsigned char* pixels = cairo_image_surface_get_data(surface.get());
    int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* in = image.rgb.data() + static_cast<size_t>(y) * image.width * 3;
        unsigned char* out = pixels + static_cast<size_t>(y) * stride;
        for (int x = 0; x < image.width; ++x) {
            out[x * 4 + 0] = in[x * 3 + 2];
            out[x * 4 + 1] = in[x * 3 + 1];
            out[x * 4 + 2] = in[x * 3 + 0];
            out[x * 4 + 3] = 0xFF;
        }
    }
    cairo_surface_mark_dirty(surface.get());
    std::string png;
    auto append = [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    if (cairo_surface_write_to_png_stream(surface.get(), append, &png) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    return png;
}

std::expected<fs::path, SnapshotError> write(const KeypadSnapshotInput& input, const fs::path& snapshots,
                                             const PadComposer& compose) {
    fs::path absolute = snapshots.is_absolute() ? snapshots : fs::current_path() / snapshots;
    absolute = absolute.lexically_normal();
    if (absolute.relative_path().empty()) return std::unexpected(SnapshotError::folderTaken());
    auto root = openOwnedFolderPath(absolute, folderMode);
    if (!root) return std::unexpected(SnapshotError::system(root.error()));

    auto name = makeSnapshotFolder(root->get(), folderName(input.date, input.timeZone));
    if (!name) return std::unexpected(name.error());
    auto folder = openFolderAt(root->get(), *name);
    std::expected<void, int> private_ = folder ? changeMode(folder->get(), folderMode) : std::unexpected(folder.error());
    if (!private_) {
        (void)removeFolderAt(root->get(), *name);
        return std::unexpected(SnapshotError::system(private_.error()));
    }
    SnapshotWrite snapshot(std::move(*root), std::move(*folder), *name);
    std::map<int64_t, std::string> files;
    if (input.driving) {
        if (auto r = writeKeyImages(snapshot, input, compose, files); !r) return std::unexpected(r.error());
    }
    auto document = json(input, files, input.driving, std::nullopt);
    if (!document) return std::unexpected(SnapshotError::encodingFailed("snapshot.json"));
    if (auto r = snapshot.writeFile("snapshot.json", *document); !r) return std::unexpected(r.error());
    snapshot.commit();
    fs::path location = absolute;
    if (location.filename().empty()) location = location.parent_path();
    return location / *name;
}

}  // namespace KeypadSnapshot

}  // namespace vazadar
