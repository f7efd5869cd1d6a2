// Keypad snapshots written into temporary folders: links, foreign owners, taken names,
// undecodable images and the document's contents.
#include <gtest/gtest.h>

#include <cairo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Vazadar/VazadarApp/Snapshot/KeypadSnapshot.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "tests/support/SessionSnapshots.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
namespace KS = KeypadSnapshot;
using testing::TempFolder;

// 2026-03-01 13:05:09 UTC.
constexpr double snapshotUnix = 1772370309;

std::vector<uint8_t> keyJPEG(uint8_t shade) {
    std::vector<uint8_t> bgrx(118 * 118 * 4, shade);
    return encodeJPEG(bgrx.data(), 118, 118, 118 * 4, 90).value();
}

KeypadSnapshotInput input(bool driving) {
    KeypadSnapshotInput in;
    in.date = Date::fromUnix(snapshotUnix);
    in.timeZone = TimeZone::utc();
    in.appVersion = "1.2.3";
    in.build = "45";
    in.takeover = driving ? "seized" : "released";
    in.driving = driving;
    in.page = 1;
    in.pageCount = 3;
    return in;
}

std::set<std::string> entries(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// A composer that records which keys had images and returns a small picture.
struct RecordingComposer {
    std::vector<bool> present;
    bool fail = false;
    KS::PadComposer composer() {
        return [this](std::span<const std::optional<DecodedImage>> images) -> std::optional<DecodedImage> {
            present.clear();
            for (const auto& image : images) present.push_back(image.has_value());
            if (fail) return std::nullopt;
            return DecodedImage{2, 2, std::vector<uint8_t>(12, 7)};
        };
    }
};

JSON document(const fs::path& folder) {
    return parseJSON(testing::readFile(folder / "snapshot.json")).value();
}

TEST(KeypadSnapshotTest, NotDrivenWritesOnlyTheDocument) {
    TempFolder temp;
    RecordingComposer compose;
    auto root = temp / "Pictures" / "Vazadar Snapshots";
    auto written = KS::write(input(false), root, compose.composer());
    ASSERT_TRUE(written) << written.error().description();
    EXPECT_EQ(*written, root / "2026-03-01 13.05.09");
    EXPECT_EQ(entries(*written), std::set<std::string>{"snapshot.json"});
    EXPECT_EQ(testing::permissionsOf(root), 0700u);
    EXPECT_EQ(testing::permissionsOf(temp / "Pictures"), 0700u);
    EXPECT_EQ(testing::permissionsOf(*written), 0700u);
    EXPECT_EQ(testing::permissionsOf(*written / "snapshot.json"), 0600u);
    auto doc = document(*written);
    EXPECT_EQ(doc["images"], false);
    EXPECT_EQ(doc["driving"], false);
    EXPECT_FALSE(doc.contains("pad"));
    EXPECT_FALSE(doc.contains("keys"));
    EXPECT_FALSE(doc.contains("testInput"));
    EXPECT_EQ(doc["time"], "2026-03-01T13:05:09Z");
    EXPECT_EQ(doc["app"]["version"], "1.2.3");
    EXPECT_EQ(doc["app"]["build"], "45");
    EXPECT_EQ(doc["takeover"], "released");
    EXPECT_TRUE(compose.present.empty());
}

TEST(KeypadSnapshotTest, DrivenWithSomeKeysWritesTheirImagesAndThePad) {
    TempFolder temp;
    RecordingComposer compose;
    auto in = input(true);
    in.jpegs = {keyJPEG(40), std::nullopt, std::nullopt, std::nullopt, keyJPEG(200)};
    in.layout = PadLayout({KeyContent::session(testing::session("s1", 0))}, PadMode::grid());
    auto written = KS::write(in, temp.path(), compose.composer());
    ASSERT_TRUE(written) << written.error().description();
    EXPECT_EQ(entries(*written), (std::set<std::string>{"key-1.jpg", "key-1.png", "key-5.jpg", "key-5.png", "pad.png",
                                                       "snapshot.json"}));
    auto jpeg = testing::readFile(*written / "key-5.jpg");
    EXPECT_EQ(std::vector<uint8_t>(jpeg.begin(), jpeg.end()), *in.jpegs[4]);
    EXPECT_EQ(compose.present, (std::vector<bool>{true, false, false, false, true, false, false, false, false}));

    // The PNG holds the decoded key.
    auto* png = cairo_image_surface_create_from_png((*written / "key-5.png").c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), 118);
    auto* pixel = cairo_image_surface_get_data(png);
    EXPECT_NEAR(pixel[0], 200, 2);
    cairo_surface_destroy(png);

    auto doc = document(*written);
    EXPECT_EQ(doc["images"], true);
    EXPECT_EQ(doc["pad"], parseJSON(R"({"mode":"grid","page":1,"pageCount":3})").value());
    ASSERT_EQ(doc["keys"].size(), 9u);
    EXPECT_EQ(doc["keys"][0]["file"], "key-1.jpg");
    EXPECT_EQ(doc["keys"][0]["uid"], "claude-code/local/s1");
    EXPECT_FALSE(doc["keys"][1].contains("file"));
    EXPECT_EQ(doc["keys"][4]["file"], "key-5.jpg");
    EXPECT_EQ(doc["keys"][8]["key"], 9);
    EXPECT_EQ(doc["keys"][8]["kind"], "empty");
}

TEST(KeypadSnapshotTest, DrivenWithoutLayoutReadsUnknown) {
    TempFolder temp;
    RecordingComposer compose;
    auto written = KS::write(input(true), temp.path(), compose.composer());
    ASSERT_TRUE(written);
    auto doc = document(*written);
    EXPECT_EQ(doc["pad"]["mode"], "unknown");
    for (const auto& key : doc["keys"]) EXPECT_EQ(key["kind"], "unknown");
    EXPECT_EQ(compose.present, std::vector<bool>(9, false));
}

TEST(KeypadSnapshotTest, SameSecondTakesNumberedNamesUntilNoneIsFree) {
    TempFolder temp;
    RecordingComposer compose;
    for (int n = 1; n <= 3; ++n) {
        auto written = KS::write(input(false), temp.path(), compose.composer());
        ASSERT_TRUE(written);
        EXPECT_EQ(written->filename(), n == 1 ? "2026-03-01 13.05.09" : "2026-03-01 13.05.09 " + std::to_string(n));
    }
    for (int n = 4; n <= 99; ++n) fs::create_directory(temp / ("2026-03-01 13.05.09 " + std::to_string(n)));
    auto before = entries(temp.path());
    auto refused = KS::write(input(false), temp.path(), compose.composer());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), KS::SnapshotError::folderTaken());
    EXPECT_EQ(refused.error().description(), "no free snapshot folder name");
    EXPECT_EQ(entries(temp.path()), before);
}

TEST(KeypadSnapshotTest, LinksOnTheWayAreRefused) {
    struct Case {
        std::string name;
        fs::path link;       // made a link to `real`
        fs::path snapshots;  // given to the writer
    };
    std::vector<Case> cases{
        {"snapshots folder is a link", "link", "link"},
        {"a folder above is a link", "link", "link/inner"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        RecordingComposer compose;
        fs::create_directory(temp / "real");
        fs::create_directory_symlink(temp / "real", temp / c.link);
        auto refused = KS::write(input(false), temp / c.snapshots, compose.composer());
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().kind, KS::SnapshotError::Kind::system);
        // The kernel reports a link met with O_NOFOLLOW | O_DIRECTORY as "not a directory".
        EXPECT_TRUE(refused.error().errnoValue == ENOTDIR || refused.error().errnoValue == ELOOP)
            << refused.error().description();
        EXPECT_TRUE(entries(temp / "real").empty());
    }
}

TEST(KeypadSnapshotTest, FolderOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand a folder to another user";
    TempFolder temp;
    RecordingComposer compose;
    auto foreign = temp / "foreign";
    fs::create_directory(foreign);
    ::chmod(foreign.c_str(), 0755);
    ASSERT_EQ(::chown(foreign.c_str(), testing::otherUserID(), testing::otherUserID()), 0);
    auto refused = KS::write(input(false), foreign, compose.composer());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), KS::SnapshotError::system(EPERM));
    EXPECT_EQ(refused.error().description(), "Operation not permitted");
    EXPECT_TRUE(entries(foreign).empty());
    EXPECT_EQ(testing::permissionsOf(foreign), 0755u);
}

TEST(KeypadSnapshotTest, FailureAfterTheFolderExistsRemovesEverything) {
    struct Case {
        std::string name;
        std::vector<std::optional<std::vector<uint8_t>>> jpegs;
        bool composerFails;
        std::string expected;
    };
    std::vector<uint8_t> garbage{0xFF, 0xD8, 0xFF, 0x00, 0x01, 0x02, 0x03};
    std::vector<Case> cases{
        {"undecodable JPEG", {keyJPEG(90), std::nullopt, garbage}, false, "could not encode key-3.jpg"},
        {"empty JPEG", {std::vector<uint8_t>{}}, false, "could not encode key-1.jpg"},
        {"pad picture fails", {keyJPEG(90)}, true, "could not encode pad.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        RecordingComposer compose;
        compose.fail = c.composerFails;
        auto in = input(true);
        in.jpegs = c.jpegs;
        auto failed = KS::write(in, temp.path(), compose.composer());
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().description(), c.expected);
        EXPECT_TRUE(entries(temp.path()).empty());
    }
}

TEST(KeypadSnapshotTest, RootFolderIsNoSnapshotsFolder) {
    RecordingComposer compose;
    auto refused = KS::write(input(false), "/", compose.composer());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), KS::SnapshotError::folderTaken());
}

TEST(KeypadSnapshotTest, FolderNamesAndTimesFollowTheZone) {
    struct Case {
        TimeZone zone;
        std::string folder;
        std::string time;
    };
    auto date = Date::fromUnix(snapshotUnix);
    std::vector<Case> cases{
        {TimeZone::utc(), "2026-03-01 13.05.09", "2026-03-01T13:05:09Z"},
        {TimeZone::fixed(3600), "2026-03-01 14.05.09", "2026-03-01T14:05:09+01:00"},
        {TimeZone::fixed(-(13 * 3600 + 30 * 60)), "2026-02-28 23.35.09", "2026-02-28T23:35:09-13:30"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KS::folderName(date, c.zone), c.folder);
        auto in = input(false);
        in.timeZone = c.zone;
        EXPECT_EQ(parseJSON(KS::json(in, {}, false, std::nullopt).value()).value()["time"], c.time);
    }
}

TEST(KeypadSnapshotTest, DocumentIsPrettySortedWithSlashesUnescaped) {
    auto in = input(true);
    in.layout = PadLayout({KeyContent::session(testing::session("s1", 0))}, PadMode::subagents("claude-code/local/s1", 2));
    auto text = KS::json(in, {{0, "key-1.jpg"}}, true, TestInputStatus{true, false, 4}).value();
    EXPECT_NE(text.find('\n'), std::string::npos);
    EXPECT_NE(text.find("claude-code/local/s1"), std::string::npos);
    EXPECT_EQ(text.find("\\/"), std::string::npos);
    EXPECT_LT(text.find("\"app\""), text.find("\"driving\""));
    EXPECT_LT(text.find("\"pad\""), text.find("\"takeover\""));
    auto doc = parseJSON(text).value();
    EXPECT_EQ(doc["pad"], parseJSON(R"({"mode":"subagents","page":1,"pageCount":3,"subagentsPage":2})").value());
    EXPECT_EQ(doc["testInput"], parseJSON(R"({"enabled":true,"keyActions":false,"queued":4})").value());
    EXPECT_EQ(doc["images"], true);
}

TEST(KeypadSnapshotTest, KeyEntries) {
    auto s = testing::session("s7", 7, SessionActivity::waitingQuestion, "box", AgentKind("codex"));
    SubagentSnapshot helper;
    helper.name = "scout";
    helper.activity = SessionActivity::tool;
    HubSummary hub;
    hub.counts = {{SessionActivity::idle, 2}, {SessionActivity::waitingPermission, 1}};
    TopicKey topic;
    topic.topic.definition.name = "Work";
    struct Case {
        KeyContent content;
        std::string expected;
    };
    std::string sessionFields = R"("agent":"codex","host":"box","slot":7,"title":"title s7","uid":"codex/box/s7")";
    std::vector<Case> cases{
        {KeyContent::empty(), R"({"key":3,"kind":"empty"})"},
        {KeyContent::session(s), R"({"activity":"waitingQuestion",)" + sessionFields + R"(,"key":3,"kind":"session"})"},
        {KeyContent::focus(s, FocusPart::text(2)),
         R"({"activity":"waitingQuestion",)" + sessionFields + R"(,"key":3,"kind":"focus","part":"text","tile":2})"},
        {KeyContent::focus(s, FocusPart::subagent(helper)),
         R"({"activity":"tool",)" + sessionFields + R"(,"key":3,"kind":"focus","name":"scout","part":"subagent"})"},
        {KeyContent::focus(s, FocusPart::questionOther(false, false)),
         R"({"activity":"waitingQuestion",)" + sessionFields + R"(,"key":3,"kind":"focus","part":"questionOther"})"},
        {KeyContent::hub(hub), R"({"counts":{"idle":2,"waitingPermission":1},"key":3,"kind":"hub"})"},
        {KeyContent::topic(topic), R"({"key":3,"kind":"topic","title":"Work"})"},
        {KeyContent::notice(Notice{"Heads up", std::nullopt, Notice::Tone::neutral}),
         R"({"key":3,"kind":"notice","title":"Heads up"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(KS::keyEntry(2, c.content, std::nullopt), parseJSON(c.expected).value());
    }
    EXPECT_EQ(KS::keyEntry(0, std::nullopt, "key-1.jpg"), parseJSON(R"({"file":"key-1.jpg","key":1,"kind":"unknown"})").value());
}

}  // namespace
}  // namespace vazadar
