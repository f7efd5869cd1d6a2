#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "VazadarScenes/Simulator/KeypadSimClip.hpp"
#include "VazadarScenes/Simulator/KeypadSimStateRow.hpp"
#include "VazadarScenes/Simulator/SimScript.hpp"
#include "tests/support/BuildLocations.hpp"

namespace vazadar {
namespace {

constexpr auto frosted = KeypadTheme::frosted;
constexpr auto dark = SiteMatte::dark;

std::string describe(const std::vector<KeypadSimStateRow>& rows) {
    std::string out;
    for (const auto& row : rows) out += row.description() + "\n";
    return out;
}

std::string readFixture(const std::string& name) {
    std::ifstream in(vazadar::testing::fixturesDir().string() + "/scenes/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sets a locale for the test and puts the C locale back.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* name) : ok_(std::setlocale(LC_ALL, name) != nullptr) {}
    ~ScopedLocale() { std::setlocale(LC_ALL, "C"); }
    bool ok() const { return ok_; }

private:
    bool ok_;
};

const KeypadSimStateRow& rowAt(const std::vector<KeypadSimStateRow>& rows, int64_t frame, int64_t slot) {
    return rows.at(static_cast<size_t>(frame * 9 + slot));
}

// Frame 18 is t = 18 / 30, the same double as 0.6: the hold is full and "allowed" shows.
TEST(KeypadSimStateRowTest, RowsOfAShortClipMatchTheGoldenFile) {
    const std::string golden = readFixture("appr-allow-frosted-dark.rows");
    ASSERT_FALSE(golden.empty());
    const auto rows = KeypadSimClip::named("appr-allow")->stateRows(frosted, dark);
    ASSERT_EQ(rows.size(), 48u * 9);
    EXPECT_EQ(describe(rows), golden);
    EXPECT_EQ(rowAt(rows, 17, 8).state, "waitingPermission approveAllow hold 94%");
    EXPECT_EQ(rowAt(rows, 18, 8).state, "waitingPermission approveAllow allowed 100%");
    EXPECT_EQ(rows, KeypadSimClip::named("appr-allow")->stateRows(frosted, dark));
}

// A comma locale (as Qt sets from the environment) must not reach the numbers.
TEST(KeypadSimStateRowTest, NumbersStayCFormattedUnderACommaLocale) {
    ScopedLocale locale("de_DE.UTF-8");
    if (!locale.ok()) GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/install-deps generates it)";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.2f", 1.5);
    ASSERT_STREQ(probe, "1,50") << "the locale did not take effect";
    const auto rows = KeypadSimClip::named("appr-allow")->stateRows(frosted, dark);
    EXPECT_EQ(describe(rows), readFixture("appr-allow-frosted-dark.rows"));
    const auto wait = KeypadSimClip::named("base")->stateRows(frosted, dark);
    EXPECT_EQ(rowAt(wait, 0, 0).description(),
              "0\t0\tclaude-code/local/sim-a\twaitingPermission\t-10.00\tBash  npm run db:migrate");
    EXPECT_EQ((KeypadSimStateRow{12345, 3, "x", "done", 4.5, "a b"}.description()), "12345\t3\tx\tdone\t4.50\ta b");
}

TEST(KeypadSimStateRowTest, GridRowsShowTheActorsTheStageAndTheHub) {
    const auto rows = KeypadSimClip::named("hub-2")->stateRows(frosted, dark);
    ASSERT_EQ(rows.size(), 1080u);
    for (int64_t frame = 0; frame < 120; ++frame) {
        const auto& hub = rowAt(rows, frame, 8);
        EXPECT_EQ(hub.frame, frame);
        EXPECT_EQ(hub.slot, 8);
        EXPECT_EQ(hub.session, "hub");
        EXPECT_EQ(hub.state, "hub-2 waiting");
        EXPECT_EQ(hub.since, 0);
    }
    EXPECT_EQ(rowAt(rows, 0, 8).text, "api-server");
    const auto& a = rowAt(rows, 7, 0);
    EXPECT_EQ(a, (KeypadSimStateRow{7, 0, "claude-code/local/sim-a", "waitingPermission", -10, "Bash  npm run db:migrate"}));
    EXPECT_EQ(a.description(), "7\t0\tclaude-code/local/sim-a\twaitingPermission\t-10.00\tBash  npm run db:migrate");
    EXPECT_EQ(rowAt(rows, 7, 1),
              (KeypadSimStateRow{7, 1, "claude-code/local/sim-b", "waitingQuestion", -12, "Which theme should the docs use?"}));
    EXPECT_EQ(rowAt(rows, 0, 7), (KeypadSimStateRow{0, 7, "codex/local/sim-s5", "idle", -1600, ""}));
    EXPECT_EQ(rowAt(rows, 0, 2).text,
              "Reconciled the invoice totals for this cycle. The proration pass now rounds once per line item, and the "
              "PDF renderer no longer repeats the footer on page two.");

    const auto after = KeypadSimClip::named("hub-0")->stateRows(frosted, dark);
    EXPECT_EQ(rowAt(after, 0, 8).state, "hub-0 waiting");
    EXPECT_EQ(rowAt(after, 0, 8).text, "");
    EXPECT_EQ(rowAt(after, 0, 0).description(),
              "0\t0\tclaude-code/local/sim-a\tdone\t4.50\tMigration applied. Three tables updated.");
    EXPECT_EQ(describe(KeypadSimClip::named("hub-1-a")->stateRows(frosted, dark)).find("hub-1 waiting") != std::string::npos,
              true);
}

TEST(KeypadSimStateRowTest, FirstLinesSkipEmptyLinesAndReplaceTabs) {
    const std::pair<std::string, std::string> cases[] = {
        {"one line", "one line"},
        {"first\nsecond", "first"},
        {"\n\r\n  \nthird", "  "},
        {"\r\n\r\nafter crlf\r\nnext", "after crlf"},
        {"\n\n\r\n", ""},
        {"", ""},
        {"a\tb\t", "a b "},
        {"\u2028\u2029x\u0085y", "x"},
        {"\x0b\x0cvt ff", "vt ff"},
        {"caf\u00e9\u2028bar", "caf\u00e9"},
        {"\u00c5\u2026 keeps characters", "\u00c5\u2026 keeps characters"},
    };
    for (const auto& [text, line] : cases) EXPECT_EQ(stateRowFirstLine(text), line) << text;
}

TEST(KeypadSimStateRowTest, FocusPartsAndOtherKeysHaveTheirTokens) {
    const SessionSnapshot a = SimScript::approvalWaiting(0);
    const auto token = [&](FocusPart part) { return KeypadSimStateRow::of(KeyContent::focus(a, std::move(part)), 0, 0).state; };
    const std::pair<FocusPart, std::string> cases[] = {
        {FocusPart::text(3), "text3"},
        {FocusPart::orb(), "orb"},
        {FocusPart::agents(), "agents"},
        {FocusPart::approveAllow(ApprovalKeyState(0.5, std::nullopt)), "approveAllow hold 50%"},
        {FocusPart::approveAllow(ApprovalKeyState(1.0, ApprovalFeedback::allowed)), "approveAllow allowed 100%"},
        {FocusPart::approveDeny(ApprovalKeyState(0.004, std::nullopt)), "approveDeny hold 0%"},
        {FocusPart::approveDeny(ApprovalKeyState(0.005, ApprovalFeedback::sent)), "approveDeny sent 1%"},
        {FocusPart::subagentsSummary({}), "subagentsSummary"},
        {FocusPart::questionOption({2, "Dark", "", true, false, false, false}), "questionOption 2 picked"},
        {FocusPart::questionText(1, QuestionStrip::make("Theme", "Which?", false, 0, 1, false, false, false, 0)),
         "questionText1 1/1 Theme"},
        {FocusPart::questionOther(false, false), "questionOther"},
        {FocusPart::questionOther(true, true), "questionOther readOnly dimmed"},
        {FocusPart::questionSend(QuestionSendState(QuestionSendMode::send, 0, true, "hold to send")),
         "questionSend send enabled hold to send"},
        {FocusPart::questionSend(QuestionSendState(QuestionSendMode::answerOnMac, 0.4, false, "")),
         "questionSend answerOnMac hold=40% "},
    };
    for (const auto& [part, expected] : cases) EXPECT_EQ(token(part), "waitingPermission " + expected);
    const auto focus = KeypadSimStateRow::of(KeyContent::focus(a, FocusPart::title()), 4, 1);
    EXPECT_EQ(focus, (KeypadSimStateRow{4, 1, "claude-code/local/sim-a", "waitingPermission title", 0, "api-server"}));

    EXPECT_EQ(KeypadSimStateRow::of(KeyContent::empty(), 2, 5), (KeypadSimStateRow{2, 5, "-", "empty", 0, ""}));
    EXPECT_EQ(KeypadSimStateRow::of(KeyContent::notice({"No keypad\nplugged in", std::nullopt, Notice::Tone::neutral}), 0, 4),
              (KeypadSimStateRow{0, 4, "-", "notice", 0, "No keypad"}));
    TopicKey topic;
    topic.topic.definition.name = "Docs\nsite";
    EXPECT_EQ(KeypadSimStateRow::of(KeyContent::topic(topic), 0, 0).state, "topic");
    topic.selected = true;
    EXPECT_EQ(KeypadSimStateRow::of(KeyContent::topic(topic), 0, 0).text, "\u2713 Docs");

    // A present detail wins even when empty.
    SessionSnapshot s = SimScript::approvalAfterAllow(0);
    s.statusDetail = "";
    EXPECT_EQ(KeypadSimStateRow::of(KeyContent::session(s), 0, 0).text, "");
    s.statusDetail.reset();
    EXPECT_EQ(KeypadSimStateRow::of(KeyContent::session(s), 0, 0).text, "Bash  npm run db:migrate");
}

TEST(KeypadSimStateRowTest, EmptyClipsAndEqualRows) {
    KeypadSimClip clip = *KeypadSimClip::named("base");
    clip.frames = 0;
    EXPECT_TRUE(clip.stateRows(frosted, dark).empty());
    clip.frames = -5;
    EXPECT_TRUE(clip.stateRows(frosted, dark).empty());
    clip.frames = 2;
    clip.sceneFrameStart = std::numeric_limits<int64_t>::max() - 1;
    EXPECT_TRUE(clip.stateRows(frosted, dark).empty());
    clip.sceneFrameStart = -3;
    EXPECT_EQ(clip.stateRows(frosted, dark).size(), 18u);
    const KeypadSimStateRow zero{0, 0, "-", "empty", 0.0, ""};
    const KeypadSimStateRow negativeZero{0, 0, "-", "empty", -0.0, ""};
    EXPECT_EQ(zero, negativeZero);
    EXPECT_EQ(std::hash<KeypadSimStateRow>{}(zero), std::hash<KeypadSimStateRow>{}(negativeZero));
    const std::string huge = KeypadSimStateRow{0, 0, "-", "empty", -std::numeric_limits<double>::max(), ""}.description();
    EXPECT_EQ(huge.size(), std::string("0\t0\t-\tempty\t\t").size() + 1 + 309 + 3);
    EXPECT_TRUE(huge.ends_with(".00\t"));
}

}  // namespace
}  // namespace vazadar
