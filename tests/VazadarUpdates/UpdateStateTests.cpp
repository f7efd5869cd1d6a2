#include "VazadarUpdates/State/UpdateState.hpp"

#include <gtest/gtest.h>

#include "VazadarUpdates/Progress/UpdateProgressCopy.hpp"
#include "VazadarUpdates/State/UpdateFailure.hpp"
#include "tests/support/StandardErrorCapture.hpp"

namespace vazadar {
namespace {

const UpdateState idle{UpdateState::Idle{}};
const UpdateState checking{UpdateState::Checking{}};
const UpdateState downloading{UpdateState::Downloading{}};
const UpdateState installing{UpdateState::Installing{}};
const UpdateState upToDate{UpdateState::UpToDate{}};
const UpdateState ready{UpdateState::Ready{"1.4.0"}};
const UpdateState failed{UpdateState::Failed{"x"}};

TEST(UpdateStateTest, TransitionRule) {
    const UpdateState all[] = {idle, checking, downloading, installing, upToDate, ready, failed};
    auto allowed = [](const UpdateState& from, const UpdateState& to) {
        if (to.is<UpdateState::Failed>() || to.is<UpdateState::Idle>()) return true;
        if (to.is<UpdateState::Ready>()) return from.is<UpdateState::Checking>() || from.is<UpdateState::Downloading>();
        if (to.is<UpdateState::UpToDate>() || to.is<UpdateState::Downloading>()) return from.is<UpdateState::Checking>();
        if (to.is<UpdateState::Installing>()) return from.is<UpdateState::Ready>();
        return from.is<UpdateState::Idle>() || from.is<UpdateState::UpToDate>() || from.is<UpdateState::Ready>() ||
               from.is<UpdateState::Failed>();
    };
    for (const auto& from : all)
        for (const auto& to : all) {
            UpdateState state = from;
            const bool expected = allowed(from, to);
            EXPECT_EQ(state.transition(to), expected) << from.value.index() << " -> " << to.value.index();
            EXPECT_EQ(state, expected ? to : from);
        }
    UpdateState r = ready;
    EXPECT_FALSE(r.transition(UpdateState{UpdateState::Ready{"2.0.0"}}));
    EXPECT_EQ(r, ready);
}

TEST(UpdateStateTest, BeginInstalling) {
    UpdateState state = ready;
    EXPECT_FALSE(state.beginInstalling(true));
    EXPECT_EQ(state, ready);
    EXPECT_TRUE(state.beginInstalling(false));
    EXPECT_EQ(state, installing);
    UpdateState other = checking;
    EXPECT_FALSE(other.beginInstalling(false));
    EXPECT_EQ(other, checking);
}

TEST(UpdateFailureTest, DescribesEachKindAndLogsTheDetail) {
    struct Case {
        const char* name;
        UpdateFailure failure;
        std::string text;
        std::string log;
    };
    const Case cases[] = {
        {"refusal", UpdateError::invalid("Installer size mismatch"), "Installer size mismatch", ""},
        {"expired", UpdateError::of(UpdateError::Kind::authorizationExpired),
         "Update authorization expired; check for updates again before installing", ""},
        {"replayed", UpdateError::of(UpdateError::Kind::replayedStatus), "An older signed update status was refused", ""},
        {"conflict", UpdateError::of(UpdateError::Kind::conflictingStatus), "Conflicting signed update status was refused", ""},
        {"unstable", UpdateError::of(UpdateError::Kind::unstableIdentity),
         "Vazadar can't confirm how this copy was signed, so it can't update itself. Download Vazadar from updates.vazadar.test/download.", ""},
        {"different", UpdateError::of(UpdateError::Kind::differentSigningIdentity),
         "This copy of Vazadar was signed differently from the published release, so it can't update itself. Download Vazadar once from "
         "updates.vazadar.test/download; updates work in the app again after that.",
         ""},
        {"fetch", BetaFetchError::http(500), "Vazadar got an unexpected answer from updates.vazadar.test",
         "vazadar: update: status fetch failed (HTTP 500)\n"},
        {"channel", BetaStatusError::wrongChannel("stable"), "Wrong update status channel", ""},
        {"codec", BetaStatusError::of(BetaStatusError::Kind::badSignature), "bad signature", ""},
        {"offline", HTTPSClient::Failure::offline, "This computer isn't connected to the internet",
         "vazadar: update: network request failed (offline)\n"},
        {"timed out", HTTPSClient::Failure::timedOut, "Vazadar couldn't reach updates.vazadar.test",
         "vazadar: update: network request failed (timedOut)\n"},
        {"other", SystemFailure{"errno", 28}, "Something went wrong during the update", "vazadar: update: operation failed (errno code 28)\n"},
    };
    for (const auto& c : cases) {
        std::string text;
        EXPECT_EQ(testing::captureStandardError([&] { text = UpdateFailure::describeStatusFailure(c.failure); }), c.log) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
    EXPECT_EQ(BetaFetchError::of(BetaFetchError::Kind::notHTTP).description(), "not an HTTP response");
    EXPECT_EQ(BetaFetchError::of(BetaFetchError::Kind::tooLarge).description(), "response larger than 65536 bytes");
}

}  // namespace
}  // namespace vazadar
