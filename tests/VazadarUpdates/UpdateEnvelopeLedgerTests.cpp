#include "VazadarUpdates/Release/UpdateEnvelopeLedger.hpp"

#include <gtest/gtest.h>

#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "VazadarUpdates/Release/UpdateReadyOffer.hpp"
#include "tests/VazadarUpdates/UpdatesFixtures.hpp"
#include "tests/support/ManualClock.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

using testing::issuedAtSeconds;
using testing::releaseDocument;
using testing::signedEnvelope;
using testing::unixDate;

struct MemoryLedger {
    std::optional<std::string> stored;
    int writes = 0;
    UpdateEnvelopeLedger ledger() {
        return {[this] { return stored; },
                [this](std::string_view bytes) -> std::expected<void, UpdateFailure> {
                    ++writes;
                    stored = std::string(bytes);
                    return {};
                }};
    }
};

const std::string& key() { return testing::releaseKey().publicKey(); }

TEST(UpdateEnvelopeLedgerTest, MovesOnlyForward) {
    MemoryLedger memory;
    const auto ledger = memory.ledger();
    const Date now = unixDate(issuedAtSeconds + 3600);
    const auto first = signedEnvelope(releaseDocument("1.4.0", issuedAtSeconds));
    ASSERT_TRUE(ledger.accept(first, key(), now).has_value());
    EXPECT_EQ(memory.stored, first);
    ASSERT_TRUE(ledger.accept(first, key(), now).has_value());
    EXPECT_EQ(memory.writes, 1);

    auto changed = releaseDocument("1.4.0", issuedAtSeconds);
    changed.message = "other notes";
    EXPECT_EQ(ledger.accept(signedEnvelope(changed), key(), now).error(), UpdateFailure(UpdateError::of(UpdateError::Kind::conflictingStatus)));
    EXPECT_EQ(ledger.accept(signedEnvelope(releaseDocument("1.4.0", issuedAtSeconds - 10)), key(), now).error(),
              UpdateFailure(UpdateError::of(UpdateError::Kind::replayedStatus)));
    const auto later = signedEnvelope(releaseDocument("1.4.1", issuedAtSeconds + 60));
    ASSERT_TRUE(ledger.accept(later, key(), now).has_value());
    EXPECT_EQ(memory.stored, later);
    EXPECT_EQ(memory.writes, 2);
    // A stale status is refused before the ledger is read.
    EXPECT_EQ(ledger.accept(signedEnvelope(releaseDocument("1.5.0", issuedAtSeconds - 90000)), key(), now).error(),
              UpdateFailure(UpdateError::of(UpdateError::Kind::authorizationExpired)));
    EXPECT_EQ(memory.writes, 2);
}

TEST(UpdateEnvelopeLedgerTest, StoredStatusFromTheFutureRefusesAFreshOne) {
    MemoryLedger memory;
    memory.stored = signedEnvelope(releaseDocument("1.4.0", issuedAtSeconds + 200));
    EXPECT_EQ(memory.ledger().accept(signedEnvelope(releaseDocument("1.4.0", issuedAtSeconds)), key(), unixDate(issuedAtSeconds)).error(),
              UpdateFailure(UpdateError::of(UpdateError::Kind::replayedStatus)));
    EXPECT_EQ(memory.writes, 0);
}

TEST(UpdateEnvelopeLedgerTest, AStoredStatusOfAnotherKeyGivesWay) {
    MemoryLedger memory;
    memory.stored = signedEnvelope(releaseDocument("1.4.0", issuedAtSeconds + 100), testing::otherKey());
    const auto fresh = signedEnvelope(releaseDocument("1.4.0", issuedAtSeconds));
    ASSERT_TRUE(memory.ledger().accept(fresh, key(), unixDate(issuedAtSeconds)).has_value());
    EXPECT_EQ(memory.stored, fresh);
}

TEST(UpdateEnvelopeLedgerTest, PreferencesLedgerKeepsTheRawBytes) {
    testing::TempFolder folder("vz-ledger");
    PreferencesStore store(folder / "preferences.json");
    const auto ledger = UpdateEnvelopeLedger::preferences(store, "vazadar.updates.acceptedEnvelope");
    EXPECT_FALSE(ledger.read().has_value());
    const auto envelope = signedEnvelope(releaseDocument());
    ASSERT_TRUE(ledger.accept(envelope, key(), unixDate(issuedAtSeconds)).has_value());
    PreferencesStore reread(folder / "preferences.json");
    EXPECT_EQ(reread.data("vazadar.updates.acceptedEnvelope"), envelope);
}

TEST(UpdateReadyOfferTest, RevalidatesAgainstTheClock) {
    testing::ManualClock clock(unixDate(issuedAtSeconds + 23 * 3600));
    const auto envelope = signedEnvelope(releaseDocument("1.4.0"));
    auto offer = UpdateReadyOffer::make(envelope, key(), "1.3.9", clock.reader());
    ASSERT_TRUE(offer.has_value());
    EXPECT_EQ(offer->release.version, "1.4.0");
    EXPECT_TRUE(offer->validate().has_value());
    clock.advance(2 * 3600);
    EXPECT_EQ(offer->validate().error(), UpdateFailure(UpdateError::of(UpdateError::Kind::authorizationExpired)));

    EXPECT_EQ(UpdateReadyOffer::make(envelope, key(), "1.4.0", clock.reader()).error(),
              UpdateFailure(UpdateError::of(UpdateError::Kind::authorizationExpired)));
    clock.set(unixDate(issuedAtSeconds));
    EXPECT_EQ(UpdateReadyOffer::make(envelope, key(), "1.4.0", clock.reader()).error(),
              UpdateFailure(UpdateError::invalid("Installer must be a newer release from updates.vazadar.test")));
}

}  // namespace
}  // namespace vazadar
