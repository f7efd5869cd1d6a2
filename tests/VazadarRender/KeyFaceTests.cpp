#include <gtest/gtest.h>

#include <cmath>

#include "VazadarRender/Text/FocusTileText.hpp"
#include "VazadarRender/Text/HubText.hpp"
#include "VazadarRender/Text/KeyFaceText.hpp"
#include "VazadarRender/Text/KeyTextRects.hpp"
#include "VazadarRender/Text/KeyTextStamp.hpp"
#include "tests/VazadarRender/RenderTestSupport.hpp"
#include "VazadarRender/Text/TextLines.hpp"

namespace vazadar {
namespace {

using test::find;

using test::traced;

HubText hubWith(int64_t waiting, int64_t errors, int64_t working, int64_t done) {
    HubText h;
    h.waiting = waiting;
    h.errors = errors;
    h.working = working;
    h.done = done;
    return h;
}

TEST(HubTextTest, KeyLinesTable) {
    const FontSet& fonts = test::shippedFonts();
    const PaletteSet& palette = PaletteSet::standard();
    struct Row {
        HubText hub;
        const char* figure;
        const char* word;
        uint32_t wordInk;
        const char* third;
        uint32_t thirdInk;
        const char* floor;
    } rows[] = {
        {hubWith(0, 0, 0, 0), "0", "working", 0xF2E8DC, "none waiting", 0x6B5F52, ""},
        {hubWith(0, 1, 3, 2), "1", "error", palette.accent(OrbState::error), "none waiting", 0x6B5F52,
         "3 working \xC2\xB7 2 done"},
        {hubWith(2, 3, 0, 0), "2", "waiting", palette.accent(OrbState::permission), "", 0xA39482, "3 error"},
        {hubWith(0, 2, 0, 0), "2", "errors", palette.accent(OrbState::error), "none waiting", 0x6B5F52, ""},
        {hubWith(0, 0, 4, 0), "4", "working", 0xF2E8DC, "none waiting", 0x6B5F52, ""},
    };
    for (const auto& row : rows) {
        auto lines = row.hub.keyLines(fonts, palette);
        EXPECT_EQ(lines[0].text, row.figure);
        EXPECT_EQ(lines[1].text, row.word);
        EXPECT_EQ(lines[1].ink, row.wordInk);
        EXPECT_EQ(lines[2].text, row.third);
        EXPECT_EQ(lines[2].ink, row.thirdInk);
        EXPECT_EQ(lines[3].text, row.floor);
        EXPECT_EQ(lines[3].ink, 0xA39482u);
        double W = TextLines::measuredWidth(row.figure, fonts.hubBig);
        EXPECT_DOUBLE_EQ(lines[1].x, W + 13);
        EXPECT_DOUBLE_EQ(lines[1].maxW, 109 - (W + 13));
        EXPECT_EQ(lines[0].font, fonts.hubBig);
        EXPECT_EQ(lines[0].base, 46);
        EXPECT_EQ(lines[1].base, 44);
        EXPECT_EQ(lines[2].base, 60);
        EXPECT_EQ(lines[3].base, 74);
    }
    HubText named = hubWith(1, 1, 4, 5);
    named.firstWaitingName = "Parser";
    auto lines = named.keyLines(fonts, palette);
    EXPECT_EQ(lines[2].text, "Parser");
    std::string joined = "4 working \xC2\xB7 5 done";
    if (TextLines::measuredWidth(joined, fonts.hubFloor) <= 99) {
        EXPECT_EQ(lines[3].text, joined);
    } else {
        EXPECT_EQ(lines[3].text, "4 working");
    }
    // Large counts make the joined floor too wide: the first segment stays alone.
    auto wide = hubWith(1, 0, 123456789, 987654321).keyLines(fonts, palette);
    EXPECT_EQ(wide[3].text, "123456789 working");
}

TEST(HubTextTest, FitHubFontFallsThroughTheSizes) {
    const FontSet& fonts = test::shippedFonts();
    const std::string word = "waiting";
    double small = TextLines::measuredWidth(word, fonts.hubSmall);
    double tight = TextLines::measuredWidth(word, fonts.hubTight);
    double count = TextLines::measuredWidth(word, fonts.hubCount);
    EXPECT_EQ(fitHubFont(word, fonts, small + 1), fonts.hubSmall);
    EXPECT_EQ(fitHubFont(word, fonts, small + 0.99), fonts.hubTight);
    EXPECT_EQ(fitHubFont(word, fonts, tight + 0.99), fonts.hubCount);
    EXPECT_EQ(fitHubFont(word, fonts, count + 0.99), fonts.hubFloor);
}

TEST(HubTextTest, EqualityAndHashCoverInks) {
    HubText a = hubWith(1, 0, 2, 0);
    a.agents = {{AgentKind::codex, 2, 0x112233}};
    HubText b = a;
    EXPECT_EQ(std::hash<HubText>()(a), std::hash<HubText>()(b));
    b.agents[0].ink = 0x112234;
    EXPECT_NE(a, b);
    EXPECT_NE(std::hash<HubText>()(a), std::hash<HubText>()(b));
}

TEST(HubKeyTextTest, AgentPipsAndRow) {
    const FontSet& fonts = test::shippedFonts();
    HubText hub = hubWith(0, 0, 3, 0);
    hub.agents = {{AgentKind::claudeCode, 3, 0xFF0000}, {AgentKind::codex, 120, 0x00FF00}, {AgentKind::zcode, 1, 0x0000FF}};
    auto pips = hubAgentPips(hub);
    ASSERT_EQ(pips.size(), 3u);
    EXPECT_EQ(pips[1], (HubAgentPip{"99+", 0x00FF00, true}));
    auto trace = traced([&](Canvas& c) { drawHubKeyText(hub, c, fonts, PaletteSet::standard()); });
    std::vector<double> labelXs;
    for (const auto& s : trace.stamps) {
        if (s.font == fonts.hubCount && s.baseline == 88) labelXs.push_back(s.x);
    }
    EXPECT_EQ(labelXs, (std::vector<double>{15, 48, 82}));

    HubText six = hubWith(0, 0, 1, 0);
    for (int i = 1; i <= 6; ++i) six.agents.push_back({AgentKind("agent" + std::to_string(i)), i, 0x123456});
    auto sixPips = hubAgentPips(six);
    ASSERT_EQ(sixPips.size(), 4u);
    EXPECT_EQ(sixPips[3], (HubAgentPip{"+15", 0xA39482, false}));
    auto sixTrace = traced([&](Canvas& c) { drawHubKeyText(six, c, fonts, PaletteSet::standard()); });
    auto plus = find(sixTrace, "+15");
    ASSERT_NE(plus, nullptr);
    EXPECT_EQ(plus->x, 84);  // 9 + 25 x 3, no dot
    EXPECT_DOUBLE_EQ(plus->maxWidth, 25);

    HubText none = hubWith(0, 0, 0, 0);
    test::KeySurface key;
    auto noneTrace = traced([&](Canvas& c) { drawHubKeyText(none, c, fonts, PaletteSet::standard()); }, &key);
    EXPECT_EQ(key.alphaSum(0, 80, 118, 118), 0);  // no agent row
}

TEST(KeyFaceTextTest, SummaryTopicAndNotice) {
    const FontSet& fonts = test::shippedFonts();
    SummaryText summary{"Parser rewrite", 0xD97757, "3 of 5", std::nullopt, false};
    auto rects = measureKeyTextRects([&](Canvas& c) { drawSummaryKeyText(summary, c, fonts); });
    EXPECT_EQ(rects.size(), 3u);  // back, title, count
    test::KeySurface remote;
    summary.isRemote = true;
    summary.page = "Page 2 of 3";
    auto trace = traced([&](Canvas& c) { drawSummaryKeyText(summary, c, fonts); }, &remote);
    EXPECT_EQ(trace.stamps.size(), 4u);
    EXPECT_EQ(find(trace, "Page 2 of 3")->color, RGBAColor::fromRGB(0x6B5F52));
    EXPECT_GT(remote.alphaSum(95, 91, 113, 109), 0);

    TopicKeyFace topic{"A topic with a rather long name", 0x44AAFF, true, 2, 2, {"1 waiting", "1 working"}};
    test::KeySurface topicKey;
    auto topicTrace = traced([&](Canvas& c) { drawTopicKeyText(topic, c, fonts); }, &topicKey);
    EXPECT_DOUBLE_EQ(find(topicTrace, topic.name)->maxWidth, 80);
    EXPECT_GT(topicKey.alphaSum(3, 3, 5, 115), 0);  // the selection frame
    EXPECT_GT(topicKey.alphaSum(98, 19, 107, 28), 0);  // the globe
    topic.remoteCount = 1;
    topic.selected = false;
    test::KeySurface local;
    auto localTrace = traced([&](Canvas& c) { drawTopicKeyText(topic, c, fonts); }, &local);
    EXPECT_DOUBLE_EQ(find(localTrace, topic.name)->maxWidth, 102);
    EXPECT_EQ(local.alphaSum(0, 0, 6, 118), 0);
    EXPECT_EQ(find(localTrace, "1 waiting")->baseline, 65);
    EXPECT_EQ(find(localTrace, "1 working")->color, RGBAColor::fromRGB(0xA39482));

    TopicKey key;
    key.topic.definition.name = "Backend";
    key.topic.definition.color = VazadarColor::hex(0x44AAFF);
    key.topic.memberUIDs = {"a", "b"};
    key.topic.remote = 2;
    key.topic.waiting = 1;
    key.selected = true;
    TopicKeyFace face = topicKeyFace(key);
    EXPECT_EQ(face.color, 0x44AAFFu);
    EXPECT_EQ(face.memberCount, 2);
    EXPECT_EQ(face.countLines, key.countLines());
    auto keyTrace = traced([&](Canvas& c) { drawTopicKeyText(key, c, fonts); });
    EXPECT_DOUBLE_EQ(find(keyTrace, "Backend")->maxWidth, 80);

    std::string detail;
    for (int i = 0; i < 12; ++i) detail += "word" + std::to_string(i) + " ";
    auto notice = traced([&](Canvas& c) { drawNoticeKeyText("Heads up", detail, 0xE8A33C, c, fonts); });
    std::vector<double> bases;
    for (const auto& s : notice.stamps) {
        if (s.font == fonts.mono) bases.push_back(s.baseline);
    }
    EXPECT_EQ(bases, (std::vector<double>{36, 50, 64, 78}));
}

TEST(KeyFaceTextTest, ApproveWashes) {
    test::KeySurface strong, faint;
    drawApproveWash(strong.canvas(), true, true, 118);
    drawApproveWash(faint.canvas(), false, false, 118);
    EXPECT_NEAR(strong.alphaAt(60, 60), std::lround(0.16 * 255), 1);
    EXPECT_NEAR(faint.alphaAt(60, 60), std::lround(0.03 * 255), 1);
    EXPECT_GT(strong.alphaAt(0, 60), strong.alphaAt(60, 60));  // the outline
    EXPECT_EQ(faint.alphaAt(0, 60), faint.alphaAt(60, 60));

    using W = std::optional<FocusTileText::Wash>;
    EXPECT_EQ((FocusTileText{FocusTileText::ApproveAllow{0, std::nullopt, "x"}}.approveWash()), W(FocusTileText::Wash::strong));
    EXPECT_EQ((FocusTileText{FocusTileText::ApproveDeny{}}.approveWash()), W());
    QuestionSendState enabled(QuestionSendMode::send, 0, true, "");
    QuestionSendState disabled(QuestionSendMode::send, 0, false, "");
    QuestionSendState later(QuestionSendMode::sent, 0, true, "");
    EXPECT_EQ((FocusTileText{FocusTileText::QuestionSend{enabled}}.approveWash()), W(FocusTileText::Wash::strong));
    EXPECT_EQ((FocusTileText{FocusTileText::QuestionSend{disabled}}.approveWash()), W(FocusTileText::Wash::faint));
    EXPECT_EQ((FocusTileText{FocusTileText::QuestionSend{later}}.approveWash()), W());
    EXPECT_EQ(FocusTileText{}.approveWash(), W());
}

}  // namespace
}  // namespace vazadar
