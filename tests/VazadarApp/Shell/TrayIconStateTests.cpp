#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Shell/TrayIconState.hpp"

using namespace vazadar;
using Mode = TrayIconState::Mode;

namespace {

struct IconCase {
    const char* name;
    TakeoverState takeover;
    int64_t waiting;
    bool dot;
    bool count;
    TrayIconState expected;
};

}  // namespace

TEST(TrayIconState, ModeLabelAndCountFromTakeoverAndWaitingSessions) {
    const std::vector<IconCase> cases = {
        {"seized, nobody waits", TakeoverState::seized(), 0, true, true, {Mode::normal, "Vazadar: in control", ""}},
        {"released", TakeoverState::released(), 0, true, false, {Mode::released, "Vazadar: keypad released", ""}},
        {"seizing counts as released", TakeoverState::seizing(), 0, true, false,
         {Mode::released, "Vazadar: keypad released", ""}},
        {"error counts as released", TakeoverState::error("x"), 1, true, false,
         {Mode::waitingReleased, "Vazadar: a session needs you", ""}},
        {"seized and waiting", TakeoverState::seized(), 2, true, false,
         {Mode::waiting, "Vazadar: a session needs you", ""}},
        {"dot off keeps glyph and label, count shows", TakeoverState::seized(), 3, false, true,
         {Mode::normal, "Vazadar: in control", "3"}},
        {"count on with nobody waiting", TakeoverState::disconnected(), 0, true, true,
         {Mode::released, "Vazadar: keypad released", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(TrayIconState::make(c.takeover, c.waiting, c.dot, c.count), c.expected) << c.name;
}
