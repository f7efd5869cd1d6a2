#include "VazadarUpdates/Handoff/UpdateHandoffArguments.hpp"

#include <gtest/gtest.h>

#include "VazadarUpdates/Handoff/UpdateAcknowledgementWaits.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> goodEntries() {
    return {"/c/helper-1", "42", "/c/mount-1/Vazadar", "/i/Vazadar", "1.4.0", "/c/mount-1", "/c/launched-1", "aWRlbnRpdHk=", "/c/verified-1.tar.gz",
            "/c/released-1"};
}

TEST(UpdateHandoffArgumentsTest, ParsesOnlyTheExactCommandLine) {
    const auto parsed = UpdateHandoffArguments::parse(goodEntries());
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->applicationPID, 42);
    EXPECT_EQ(parsed->identity, "identity");
    EXPECT_EQ(parsed->cacheFolder(), "/c");
    EXPECT_EQ(parsed->entries(), goodEntries());

    struct Case {
        const char* name;
        std::function<void(std::vector<std::string>&)> change;
        bool accepted;
    };
    const Case cases[] = {
        {"nine entries", [](auto& e) { e.pop_back(); }, false},
        {"eleven entries", [](auto& e) { e.push_back("x"); }, false},
        {"pid 1", [](auto& e) { e[1] = "1"; }, false},
        {"pid 0", [](auto& e) { e[1] = "0"; }, false},
        {"pid -5", [](auto& e) { e[1] = "-5"; }, false},
        {"pid 12a", [](auto& e) { e[1] = "12a"; }, false},
        {"pid past 32 bits", [](auto& e) { e[1] = "2147483648"; }, false},
        {"pid with spaces", [](auto& e) { e[1] = " 42"; }, false},
        {"pid +42", [](auto& e) { e[1] = "+42"; }, true},
        {"identity with a line break", [](auto& e) { e[7] = "aWRl\nbnRpdHk="; }, false},
        {"identity not base64", [](auto& e) { e[7] = "a!"; }, false},
    };
    for (const auto& c : cases) {
        auto entries = goodEntries();
        c.change(entries);
        EXPECT_EQ(UpdateHandoffArguments::parse(entries).has_value(), c.accepted) << c.name;
    }
}

TEST(UpdateHandoffArgumentsTest, PathRules) {
    testing::TempFolder temp("vz-handoff");
    auto entries = goodEntries();
    const std::string cache = (temp / "Cache").string();
    entries[5] = cache + "/mount-1";
    entries[6] = cache + "/launched-1";
    entries[8] = cache + "/verified-1.tar.gz";
    entries[9] = cache + "/released-1";
    fs::create_directories(temp / "Cache");
    // The quit acknowledgement exists when the helper starts.
    testing::writeFile(temp / "Cache" / "released-1", "released:42");
    const fs::path installed = "/i/Vazadar";
    EXPECT_TRUE(UpdateHandoffArguments::parse(entries)->pathsAreValid(installed));
    EXPECT_FALSE(UpdateHandoffArguments::parse(entries)->pathsAreValid("/elsewhere/Vazadar"));
    auto outside = entries;
    outside[6] = (temp / "launched-1").string();
    EXPECT_FALSE(UpdateHandoffArguments::parse(outside)->pathsAreValid(installed));
    auto named = entries;
    named[9] = cache + "/quit-1";
    EXPECT_FALSE(UpdateHandoffArguments::parse(named)->pathsAreValid(installed));
    fs::create_directory_symlink(temp / "Cache", temp / "Link");
    auto linked = entries;
    for (int i : {5, 6, 8, 9}) linked[i] = (temp / "Link" / fs::path(entries[i]).filename()).string();
    EXPECT_FALSE(UpdateHandoffArguments::parse(linked)->pathsAreValid(installed));
}

TEST(UpdateAcknowledgementTest, WaitsAndExactBytes) {
    int pauses = 0;
    auto pause = [&] { ++pauses; };
    int runningFor = 3;
    EXPECT_TRUE(UpdateQuitAcknowledgement::wait(300, [&] { return runningFor-- > 0; }, [] { return true; }, pause));
    EXPECT_EQ(pauses, 3);
    pauses = 0;
    EXPECT_FALSE(UpdateQuitAcknowledgement::wait(300, [] { return true; }, [] { return true; }, pause));
    EXPECT_EQ(pauses, 300);
    EXPECT_FALSE(UpdateQuitAcknowledgement::wait(300, [] { return false; }, [] { return false; }, pause));
    pauses = 0;
    int missingFor = 5;
    EXPECT_TRUE(UpdateLaunchAcknowledgement::wait(300, [&] { return missingFor-- <= 0; }, pause));
    EXPECT_EQ(pauses, 5);
    EXPECT_FALSE(UpdateLaunchAcknowledgement::wait(3, [] { return false; }, pause));

    testing::TempFolder temp("vz-ack");
    ASSERT_TRUE(UpdateQuitAcknowledgement::write(temp / "released-1", 42).has_value());
    EXPECT_EQ(testing::readFile(temp / "released-1"), "released:42");
    EXPECT_TRUE(UpdateQuitAcknowledgement::isValid(temp / "released-1", 42));
    EXPECT_FALSE(UpdateQuitAcknowledgement::isValid(temp / "released-1", 43));
    testing::writeFile(temp / "released-2", "released:42\n");
    EXPECT_FALSE(UpdateQuitAcknowledgement::isValid(temp / "released-2", 42));
    EXPECT_FALSE(UpdateQuitAcknowledgement::isValid(temp / "missing", 42));
}

}  // namespace
}  // namespace vazadar
