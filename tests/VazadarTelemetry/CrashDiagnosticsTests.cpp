// Crash reports from a diagnostics service, read from fixtures in the service's JSON shape.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/Tasks/RunLoopMainQueue.hpp"
#include "VazadarTelemetry/Diagnostics/CrashDiagnostics.hpp"
#include "VazadarTelemetry/ExitCapture/ExitRecordIntake.hpp"
#include "tests/support/BuildLocations.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

struct Fixture {
    std::vector<ExitRecorder::LoadedImage> images;
    std::string executableName;
    JSON cases;
};

Fixture loadFixture() {
    const JSON document =
        parseJSON(testing::readFile(vazadar::testing::fixturesDir().string() + "/VazadarTelemetry/crash-diagnostics.json"))
            .value();
    const JSONIn in(document);
    return {in.decode<std::vector<ExitRecorder::LoadedImage>>("images").value(),
            in.decode<std::string>("executableName").value(), document.at("cases")};
}

// The service's crash object: its metadata, and the call-stack tree as the service's JSON text
// (a fixture's string stands for text that is not JSON).
CrashDiagnosticPayload::Crash crashFrom(const JSON& json) {
    const JSONIn in(json);
    CrashDiagnosticPayload::Crash crash;
    crash.applicationVersion = in.decode<std::string>("appVersion").value();
    crash.applicationBuildVersion = in.decode<std::string>("appBuildVersion").value();
    crash.osVersion = in.decode<std::string>("osVersion").value();
    crash.signal = in.decodeIfPresent<int32_t>("signal").value();
    crash.exceptionType = in.decodeIfPresent<int32_t>("exceptionType").value();
    const JSON& tree = json.at("callStackTree");
    crash.callStackTree = tree.is_string() ? tree.get<std::string>() : encodeJSON(tree).value();
    return crash;
}

// A chain of `depth` frames of the own image, each the first sub-frame of the one before.
std::string chainOfFrames(int depth) {
    JSON frame;
    for (int n = depth - 1; n >= 0; --n) {
        JSON next = {{"binaryUUID", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"},
                     {"binaryName", "Vazadar"},
                     {"offsetIntoBinaryTextSegment", n},
                     {"address", 4294967296 + n}};
        if (!frame.is_null()) next["subFrames"] = JSON::array({frame});
        frame = std::move(next);
    }
    return encodeJSON(JSON{{"callStacks", JSON::array({JSON{{"threadAttributed", true},
                                                            {"callStackRootFrames", JSON::array({frame})}}})}})
        .value();
}

class RecordingIntake : public ExitRecordIntake {
public:
    void recordExit(const ExitRecord& record) override { records.push_back(record); }
    std::vector<ExitRecord> records;
};

TEST(CrashDiagnostics, CrashesBecomeAnonymousRecords) {
    const Fixture fixture = loadFixture();
    for (const JSON& c : fixture.cases) {
        SCOPED_TRACE(c.at("name").get<std::string>());
        const ExitRecord record = CrashDiagnostics::makeRecord(crashFrom(c.at("crash")), "2024-05-02", fixture.images,
                                                               fixture.executableName);
        EXPECT_EQ(record.id.size(), 16u);
        EXPECT_EQ(record.id.find_first_not_of("0123456789abcdef"), std::string::npos);
        JSON written = toJSON(record);
        written.erase("id");
        EXPECT_EQ(written, c.at("expected")) << written.dump();
    }
}

TEST(CrashDiagnostics, AStackIsFollowedForAtMost32Frames) {
    const Fixture fixture = loadFixture();
    CrashDiagnosticPayload::Crash crash;
    crash.callStackTree = chainOfFrames(40);
    const auto record = CrashDiagnostics::makeRecord(crash, "2024-05-02", fixture.images, fixture.executableName);
    ASSERT_TRUE(record.frames.has_value());
    ASSERT_EQ(record.frames->size(), 32u);
    EXPECT_EQ(record.frames->back(), (ExitRecord::Frame{0, 31, std::nullopt}));
    EXPECT_EQ(record.images->size(), 1u);
}

TEST(CrashDiagnostics, NamesOfExceptionsAndSystemVersions) {
    EXPECT_EQ(CrashDiagnostics::exceptionName(1), "EXC_BAD_ACCESS");
    EXPECT_EQ(CrashDiagnostics::exceptionName(12), "EXC_GUARD");
    EXPECT_EQ(CrashDiagnostics::exceptionName(4), "EXC_4");
    EXPECT_EQ(CrashDiagnostics::exceptionName(-3), "EXC_-3");
    const std::vector<std::pair<std::string, std::optional<std::string>>> versions{
        {"macOS 14.5 (23F79)", "14.5"}, {"Version 123.45", "23.45"}, {"9.1", std::nullopt},
        {"10.", std::nullopt},          {"", std::nullopt},          {"11.222", "11.22"}};
    for (const auto& [text, version] : versions) EXPECT_EQ(CrashDiagnostics::osVersion(text), version) << text;
}

TEST(CrashDiagnostics, RecordsReachTheServiceOnTheMainQueueWhileItLives) {
    auto main = std::make_shared<RunLoopMainQueue>();
    auto intake = std::make_shared<RecordingIntake>();
    auto& diagnostics = CrashDiagnostics::shared();
    diagnostics.start(intake, main);
    EXPECT_TRUE(diagnostics.started());

    CrashDiagnosticPayload::Crash crash;
    crash.applicationVersion = "1.4.2";
    crash.signal = 11;
    CrashDiagnosticPayload twoCrashes{Date::fromUnix(1714694399), {crash, crash}};  // 2024-05-02 23:59:59 UTC
    CrashDiagnosticPayload onlyHangs{Date::fromUnix(1714694399), {}};
    diagnostics.receive({onlyHangs, twoCrashes});
    EXPECT_TRUE(intake->records.empty()) << "delivered on the main queue, never inside receive";
    ASSERT_TRUE(main->runUntil([&] { return intake->records.size() == 2; }, 20));
    EXPECT_EQ(intake->records[0].day, "2024-05-02");
    EXPECT_EQ(intake->records[1].day, "2024-05-02");
    EXPECT_NE(intake->records[0].id, intake->records[1].id);
    EXPECT_EQ(intake->records[0].src, "mk");

    // A payload with no crash delivers nothing: the next crash is the only one to arrive.
    diagnostics.receive({onlyHangs});
    diagnostics.receive({CrashDiagnosticPayload{Date::fromUnix(1714608000), {crash}}});
    ASSERT_TRUE(main->runUntil([&] { return intake->records.size() == 3; }, 20));
    EXPECT_EQ(intake->records[2].day, "2024-05-02");

    // The service is held weakly: once it is gone, records are dropped, not kept for later.
    diagnostics.receive({twoCrashes});
    std::weak_ptr<RecordingIntake> gone = intake;
    intake.reset();
    bool marker = false;
    main->post([&] { marker = true; });
    ASSERT_TRUE(main->runUntil([&] { return marker; }, 20));
    auto next = std::make_shared<RecordingIntake>();
    diagnostics.start(next, main);
    marker = false;
    main->post([&] { marker = true; });
    ASSERT_TRUE(main->runUntil([&] { return marker; }, 20));
    EXPECT_TRUE(next->records.empty());
    EXPECT_TRUE(gone.expired());
}

}  // namespace
}  // namespace vazadar
