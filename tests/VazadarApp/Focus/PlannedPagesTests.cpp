// Real pages planned from snapshots, with every surface's words and shapes computed together.
#include <gtest/gtest.h>

#include <set>

#include "Vazadar/VazadarApp/Focus/DetailTileTextBuilder.hpp"
#include "Vazadar/VazadarApp/Focus/FocusContent.hpp"
#include "Vazadar/VazadarApp/Focus/FocusTranscripts.hpp"
#include "Vazadar/VazadarApp/Focus/PadFocusBuilder.hpp"
#include "Vazadar/VazadarApp/Popover/PagerBarModel.hpp"
#include "Vazadar/VazadarApp/Text/PopoverKeyLabel.hpp"
#include "VazadarContracts/Pad/PadFocusGeometry.hpp"
#include "VazadarContracts/Pad/TileFrames.hpp"
#include "VazadarSessions/Layout/PadLayoutPlanner.hpp"
#include "VazadarSessions/Layout/QuestionViewState.hpp"
#include "tests/support/SessionSnapshots.hpp"

namespace vazadar {
namespace {

const Date now{800000000};

PendingApprovalInfo approval() {
    PendingApprovalInfo a;
    a.requestID = "r1";
    a.toolName = "Bash";
    a.commandSummary = "npm test";
    a.command = "npm test -- --watch=false";
    a.requestedAt = Date{now.secondsSinceReferenceDate - 5};
    a.maxAgeSeconds = 600;
    return a;
}

PendingQuestionInfo twoQuestions() {
    PendingQuestionInfo q;
    q.requestID = "q1";
    q.digest = "d1";
    q.requestedAt = Date{now.secondsSinceReferenceDate - 5};
    q.maxAgeSeconds = 600;
    q.questions = {QuestionSpec{"Which files should I touch?", "Scope", false, {{"Only src", "leave tests"}, {"Everything", ""}}},
                   QuestionSpec{"Run the tests after?", "Tests", true, {{"Unit", ""}, {"Integration", "slow"}}}};
    return q;
}

// One session per activity, on slots 0 to 11; mixed agents, one remote session.
std::vector<SessionSnapshot> sessions() {
    std::vector<SessionSnapshot> out;
    const AgentKind agents[] = {AgentKind::claudeCode, AgentKind::codex, AgentKind("org.example.bot")};
    for (size_t i = 0; i < sessionActivityAllCases.size(); ++i) {
        const SessionActivity activity = sessionActivityAllCases[i];
        auto s = testing::session("s" + std::to_string(i), int64_t(i), activity, i == 4 ? "build-box" : "local",
                                  activity == SessionActivity::waitingPermission || activity == SessionActivity::waitingQuestion
                                      ? AgentKind::claudeCode
                                      : agents[i % 3]);
        s.title = "Session " + std::to_string(i);
        s.activitySince = Date{now.secondsSinceReferenceDate - 30 * double(i + 1)};
        s.lastEventAt = now;
        s.messageText = "Message of " + s.title;
        if (activity == SessionActivity::tool) s.toolLabel = "Bash  ls -la";
        if (activity == SessionActivity::waitingPermission) {
            s.pendingApproval = approval();
            s.toolLabel = "Bash npm test";
        }
        if (activity == SessionActivity::waitingQuestion) s.pendingQuestion = twoQuestions();
        out.push_back(std::move(s));
    }
    return out;
}

const SessionSnapshot& withActivity(const std::vector<SessionSnapshot>& all, SessionActivity a) {
    for (const auto& s : all)
        if (s.activity == a) return s;
    throw std::logic_error("no such session");
}

// Every focus button has a face and a region in each geometry, and its region shows its key.
void checkFocusShapes(const PadFocus& focus, const FocusContent& content) {
    const auto phone = PadFocusGeometry::make(focus, *PadTileLayout::rect(300, 200, 660, 120));
    const auto landscape = PadFocusGeometry::make(focus, *PadTileLayout::rect(300, 200, 1300, 120));
    const auto split = PadFocusGeometry::split(focus, 1176, 648);
    ASSERT_TRUE(phone && landscape);
    for (const auto* g : {&*phone, &*landscape, &split}) {
        EXPECT_EQ(g->region(PadFocus::headerKey)->role, PadFocus::Role::header);
        EXPECT_EQ(g->region(PadFocus::textKey)->role, PadFocus::Role::text);
        for (const auto& button : focus.buttons) {
            auto region = g->region(button.key);
            ASSERT_TRUE(region.has_value()) << button.key;
            EXPECT_EQ(region->role, button.role);
            EXPECT_LE(region->x + region->width, g->width);
            EXPECT_LE(region->y + region->height, g->height);
        }
    }
    for (const auto& button : focus.buttons) {
        ASSERT_TRUE(content.faces.contains(button.key)) << button.key;
        EXPECT_EQ(content.faces.at(button.key).role, button.role);
        EXPECT_EQ(content.faces.at(button.key).keyLabel, std::to_string(button.key + 1));
    }
    EXPECT_EQ(content.faces.size(), focus.buttons.size());
    EXPECT_TRUE(split.isSplit);
    EXPECT_DOUBLE_EQ(split.splitScale, 2.0);
}

TEST(PlannedPagesTest, GridPagesWithEveryActivityAndTheHub) {
    const auto all = sessions();
    std::set<SessionActivity> seen;
    for (int64_t page = 0; page < 2; ++page) {
        const PadPlan plan = PadLayoutPlanner::plan(all, page, PadMode::grid());
        EXPECT_EQ(plan.pageCount, 2);
        const PagerBarModel pager = PagerBarModel::make(plan, all);
        EXPECT_EQ(pager.pages.size(), 2u);
        EXPECT_EQ(pager.current, page);
        EXPECT_EQ(pager.showsPrevious, page == 1);
        EXPECT_EQ(pager.showsNext, page == 0);
        for (size_t key = 0; key < 8; ++key) {
            const KeyContent& content = plan.layout.keys[key];
            const auto* session = content.as<KeyContent::Session>();
            const auto& cell = pager.pages[page].cells[key];
            if (!session) {
                EXPECT_FALSE(cell.has_value()) << page << " " << key;
                continue;
            }
            const SessionSnapshot& s = session->session;
            seen.insert(s.activity);
            const auto label = PopoverKeyLabel::make(content);
            EXPECT_EQ(label.title, s.title);
            EXPECT_EQ(label.detail, PopoverKeyLabel::activityTitle(s.activity));
            EXPECT_EQ(label.accessibilityText(), s.title + "\n" + label.detail + "\nMessage of " + s.title);
            const auto tile = DetailTileTextBuilder::make(content, now);
            EXPECT_EQ(tile.kind, DetailTileText::Kind::session);
            EXPECT_EQ(tile.uid, s.uid());
            EXPECT_EQ(tile.state, label.detail);
            EXPECT_EQ(tile.isRemote, s.host != "local");
            EXPECT_FALSE(tile.timer.empty());
            EXPECT_EQ(tile.accessibility().substr(0, s.title.size()), s.title);
            ASSERT_TRUE(cell.has_value());
            EXPECT_EQ(cell->activity, s.activity);
            EXPECT_EQ(cell->agent, s.agent);
        }
        const auto* hub = plan.layout.keys[8].as<KeyContent::Hub>();
        ASSERT_NE(hub, nullptr);
        const auto hubTile = DetailTileTextBuilder::make(plan.layout.keys[8], now);
        EXPECT_EQ(hubTile.kind, DetailTileText::Kind::hub);
        EXPECT_EQ(hubTile.state, "2 waiting");
        EXPECT_EQ(hubTile.timer, "Page " + std::to_string(page + 1) + " of 2");
        EXPECT_EQ(hubTile.lines.front(), "2 waiting \u00B7 4 working \u00B7 1 done");
        EXPECT_EQ(hubTile.accessibility().substr(0, 14), "Hub, 2 waiting");
    }
    EXPECT_EQ(seen.size(), sessionActivityAllCases.size());
    const auto tool = DetailTileTextBuilder::make(KeyContent::session(withActivity(all, SessionActivity::tool)), now);
    EXPECT_EQ(tool.tool, "Bash");
    EXPECT_EQ(tool.lines, (std::vector<std::string>{"ls -la", "Message of Session 4", "on build-box"}));
}

TEST(PlannedPagesTest, TopicPickerAndItsBackNotice) {
    const auto all = sessions();
    TopicPresentation topics;
    topics.pickerOpen = true;
    topics.pickerPageCount = 1;
    for (int i = 0; i < 3; ++i) {
        TopicSnapshot entry;
        entry.definition.id = "project:p" + std::to_string(i);
        entry.definition.name = "Project " + std::to_string(i);
        entry.waiting = i;
        entry.working = 1;
        topics.entries.push_back(entry);
    }
    const PadPlan plan = PadLayoutPlanner::plan(all, 0, PadMode::grid(), "HID", {}, {}, {}, topics);
    const PagerBarModel pager = PagerBarModel::make(plan, all);
    EXPECT_EQ(pager.pages.size(), 1u);
    EXPECT_TRUE(pager.mapInteractive);
    size_t topicKeys = 0;
    for (const auto& content : plan.layout.keys) {
        const auto label = PopoverKeyLabel::make(content);
        const auto tile = DetailTileTextBuilder::make(content, now);
        if (const auto* topic = content.as<KeyContent::Topic>()) {
            ++topicKeys;
            EXPECT_EQ(label.title, topic->key.title());
            EXPECT_EQ(label.accessibilityText(), topic->key.accessibilityLabel());
            EXPECT_EQ(tile.kind, DetailTileText::Kind::other);
            EXPECT_EQ(tile.lines.size(), 1u);
            EXPECT_EQ(tile.state, topic->key.countLines()[0]);
            EXPECT_EQ(tile.accessibility(), topic->key.accessibilityLabel());
        } else if (const auto* notice = content.as<KeyContent::NoticeCase>()) {
            EXPECT_EQ(label.title, notice->notice.title);
            EXPECT_EQ(tile.kind, DetailTileText::Kind::other);
            EXPECT_EQ(tile.title, notice->notice.title);
        }
    }
    EXPECT_EQ(topicKeys, 3u);
    EXPECT_TRUE(plan.layout.keys[8].is<KeyContent::NoticeCase>());
}

TEST(PlannedPagesTest, FocusPageWithAPendingApproval) {
    const auto all = sessions();
    const SessionSnapshot& s = withActivity(all, SessionActivity::waitingPermission);
    ASSERT_TRUE(s.canAnswerApproval());
    const PadPlan plan = PadLayoutPlanner::plan(all, 0, PadMode::focus(s.uid()));
    const auto focus = PadFocusBuilder::make(plan.layout);
    ASSERT_TRUE(focus.has_value());
    using Role = PadFocus::Role;
    using Touch = PadFocus::Touch;
    EXPECT_EQ(focus->buttons, (std::vector<PadFocus::Button>{{Role::deny, 6, Touch::tap, std::nullopt},
                                                             {Role::allow, 8, Touch::hold, std::nullopt},
                                                             {Role::exit, 0, Touch::tap, std::nullopt}}));
    EXPECT_EQ(PopoverKeyLabel::make(plan.layout.keys[6]).title, "Deny");
    EXPECT_EQ(PopoverKeyLabel::make(plan.layout.keys[8]).detail, "Hold on keypad");

    FocusTranscripts transcripts;
    transcripts.observeSessions(plan.layout);
    const HubSummary hub = PadLayoutPlanner::hubSummary(all, 0, "HID", std::nullopt);
    const auto content = FocusContent::make(plan.layout, focus, now, &transcripts.logs.at(s.uid()), hub);
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(content->heading, "Bash");
    EXPECT_EQ(content->body, "Allow Bash?\n\nnpm test -- --watch=false");
    EXPECT_TRUE(content->transcript.empty());
    EXPECT_EQ(content->faces.at(8).label, "Allow");
    EXPECT_EQ(content->faces.at(8).detail, "hold");
    EXPECT_EQ(content->faces.at(6).label, "Deny");
    EXPECT_EQ(content->splitRequest.bodyKind, SplitRequestContent::Body::command);
    EXPECT_EQ(content->splitRequest.tag, "Bash \u00B7 needs approval");
    EXPECT_EQ(content->splitHeader.state, "Approval");
    EXPECT_EQ(content->splitHeader.waiting, 2);
    EXPECT_EQ(content->header.title, s.title);
    EXPECT_EQ(content->exit.exitLine, "Press to exit");
    EXPECT_EQ(PagerBarModel::make(plan, all).mapInteractive, false);
    checkFocusShapes(*focus, *content);

    // A plain focus page of a working session shows its transcript instead.
    const SessionSnapshot& working = withActivity(all, SessionActivity::streaming);
    const PadPlan plain = PadLayoutPlanner::plan(all, 0, PadMode::focus(working.uid()));
    transcripts.observeSessions(plain.layout);
    const auto plainFocus = PadFocusBuilder::make(plain.layout);
    const auto plainContent =
        FocusContent::make(plain.layout, plainFocus, now, &transcripts.logs.at(working.uid()), hub);
    EXPECT_EQ(plainFocus->buttons.size(), 1u);
    EXPECT_EQ(plainContent->transcript.size(), 1u);
    EXPECT_EQ(plainContent->transcript[0].text, "Message of " + working.title);
    EXPECT_EQ(plainContent->splitRequest.tag, "Writing");
    checkFocusShapes(*plainFocus, *plainContent);
}

TEST(PlannedPagesTest, FocusPageWithATwoQuestionPendingQuestion) {
    const auto all = sessions();
    const SessionSnapshot& s = withActivity(all, SessionActivity::waitingQuestion);
    const QuestionViewState view(s.uid(), *s.pendingQuestion, now);
    const PadPlan plan = PadLayoutPlanner::plan(all, 0, PadMode::focus(s.uid()), "HID", std::nullopt, view);
    const auto focus = PadFocusBuilder::make(plan.layout);
    ASSERT_TRUE(focus.has_value());
    std::vector<int64_t> optionKeys;
    bool hasSend = false, hasExit = false;
    for (const auto& b : focus->buttons) {
        if (b.role == PadFocus::Role::option) optionKeys.push_back(b.key);
        hasSend |= b.role == PadFocus::Role::send;
        hasExit |= b.role == PadFocus::Role::exit && b.key == 3;
    }
    EXPECT_EQ(optionKeys.size(), 2u);
    EXPECT_TRUE(hasExit);
    ASSERT_TRUE(focus->question.has_value());
    EXPECT_NE(focus->question->find("Which files should I touch?"), std::string::npos);

    const auto content = FocusContent::make(plan.layout, focus, now, nullptr, std::nullopt);
    ASSERT_TRUE(content.has_value());
    EXPECT_NE(content->body.find("Which files should I touch?"), std::string::npos);
    EXPECT_EQ(content->splitRequest.bodyKind, SplitRequestContent::Body::question);
    EXPECT_EQ(content->splitRequest.tail, "2 options");
    EXPECT_EQ(content->splitRequest.tag, "Question \u00B7 single choice");
    EXPECT_EQ(content->splitRequest.hint, hasSend ? "tap 1 or 2 below, then hold 9 to send" : content->splitRequest.hint);
    for (int64_t key : optionKeys) {
        const auto& face = content->faces.at(key);
        EXPECT_EQ(face.tone, SessionActivity::waitingQuestion);
        EXPECT_FALSE(face.grid);
        const auto label = PopoverKeyLabel::make(plan.layout.keys[size_t(key)]);
        EXPECT_EQ(label.title, std::to_string(face.number) + ". " + face.label);
        const auto tile = DetailTileTextBuilder::make(plan.layout.keys[size_t(key)], now);
        EXPECT_EQ(tile.title, label.title);
        EXPECT_EQ(tile.uid, s.uid());
    }
    EXPECT_EQ(content->splitHeader.state, "Question");
    checkFocusShapes(*focus, *content);

    // The tile frames of the phone layout the geometry was made for hold every key.
    const auto frames = tileFrames(*PadTileLayout::rect(300, 200, 660, 120));
    EXPECT_EQ(frames[8].width, 660);
}

}  // namespace
}  // namespace vazadar
