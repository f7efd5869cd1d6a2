#include <gtest/gtest.h>

#include "tests/VazadarRender/Keys/FrostedKeypadRendererTestAccess.hpp"

using namespace vazadar;

namespace {

SessionSnapshot snap(SessionActivity activity, double since, std::string message = "") {
    SessionSnapshot s;
    s.id = "mem";
    s.agent = AgentKind::claudeCode;
    s.host = "local";
    s.title = "Memory";
    s.activity = activity;
    s.activitySince = Date{since};
    s.lastEventAt = Date{since};
    if (!message.empty()) {
        s.messageText = message;
        s.messageID = "id-" + std::to_string(message.size());
    }
    return s;
}

PhaseText text(OrbState state, double t0, std::string stream = "") {
    PhaseText p;
    p.state = state;
    p.t0 = t0;
    p.stream = std::move(stream);
    return p;
}

}  // namespace

TEST(KeyMemory, SameSnapshotKeepsTextStart) {
    auto r = PhoneRendererFactory::make(Appearance::standard(), std::nullopt);
    KeyJobResolver& resolver = FrostedKeypadRendererTestAccess::resolver(*r);
    auto s = snap(SessionActivity::thinking, 50);
    KeyMemory a = resolver.updateMemory(std::nullopt, s, true, true, true, 100);
    KeyMemory b = resolver.updateMemory(a, s, true, true, true, 101);
    EXPECT_EQ(b.cur.t0, a.cur.t0);
    EXPECT_EQ(b.observedAt, 101);
    EXPECT_FALSE(b.prev);
    // Another session's memory is replaced, with no previous text.
    auto other = s;
    other.id = "other";
    KeyMemory c = resolver.updateMemory(b, other, true, true, true, 102);
    EXPECT_EQ(c.uid, other.uid());
    EXPECT_FALSE(c.prev);
}

TEST(KeyMemory, PageKeyHoldsBackQuickChangesButNotErrors) {
    auto r = PhoneRendererFactory::make(Appearance::standard(), std::nullopt);
    KeyJobResolver& resolver = FrostedKeypadRendererTestAccess::resolver(*r);
    KeyMemory m;
    m.cur = text(OrbState::thinking, 90);
    m.shownAt = 100;
    KeyMemory held = resolver.holdText(m, text(OrbState::tool, 100.5), true, 100.5, 40);
    EXPECT_TRUE(held.heldBack);
    EXPECT_EQ(held.cur.state, OrbState::thinking);
    KeyMemory later = resolver.holdText(held, text(OrbState::tool, 100.5), true, 101.6, 40);
    EXPECT_EQ(later.cur.state, OrbState::tool);
    EXPECT_EQ(later.cur.t0, 101.6);  // the cross-fade starts when the text really appears
    KeyMemory error = resolver.holdText(m, text(OrbState::error, 100.5), true, 100.5, 40);
    EXPECT_EQ(error.cur.state, OrbState::error);
    KeyMemory focus = resolver.holdText(m, text(OrbState::tool, 100.5), false, 100.5, 40);
    EXPECT_EQ(focus.cur.state, OrbState::tool);
}

TEST(KeyMemory, StreamedTextIsHeldAfterTheStreamEnds) {
    auto r = PhoneRendererFactory::make(Appearance::standard(), std::nullopt);
    KeyJobResolver& resolver = FrostedKeypadRendererTestAccess::resolver(*r);
    KeyMemory m;
    m.cur = text(OrbState::streaming, 90, std::string(180, 'a'));
    m.cur.streamT0 = 95;
    m.shownAt = 0;
    KeyMemory after = resolver.holdText(m, text(OrbState::idle, 100), true, 100, 18);
    ASSERT_TRUE(after.heldText);
    EXPECT_DOUBLE_EQ(after.holdUntil, 115);
}

TEST(KeyMemory, NewMessageRestartsStreamAndSubagentBecomesSession) {
    auto r = PhoneRendererFactory::make(Appearance::standard(), std::nullopt);
    KeyJobResolver& resolver = FrostedKeypadRendererTestAccess::resolver(*r);
    auto s = snap(SessionActivity::streaming, 50, "first words");
    KeyMemory a = resolver.updateMemory(std::nullopt, s, false, true, true, 100);
    auto s2 = snap(SessionActivity::streaming, 50, "another message entirely");
    KeyMemory b = resolver.updateMemory(a, s2, false, true, true, 103);
    EXPECT_EQ(b.streamT0, 103);
    EXPECT_FALSE(b.focusHeldText);

    SubagentSnapshot sub;
    sub.id = "child";
    sub.parentUID = s.uid();
    sub.name = "Helper";
    sub.activity = SessionActivity::thinking;
    sub.detail = "Searching";
    KeyContent content = KeyJobResolver::sessionContent(KeyContent::focus(s, FocusPart::subagent(sub)));
    auto session = content.as<KeyContent::Session>();
    ASSERT_TRUE(session);
    EXPECT_EQ(session->session.id, sub.uid());
    EXPECT_EQ(session->session.statusDetail, "Searching");
    EXPECT_EQ(session->session.title, "Helper");
}
