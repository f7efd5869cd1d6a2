// The phones confirmed or denied on this computer: decisions, their file, the replacement of
// an unreadable file and the one-time migration of an older installation.
#include <gtest/gtest.h>

#include <ostream>

#include <set>
#include <utility>

#include "tests/VazadarPhonePad/Trust/AccountPhonesHarness.hpp"

namespace vazadar {
namespace {

namespace fs = std::filesystem;
using namespace testing;
using Events = std::vector<std::string>;
using IDs = std::set<std::string>;

const std::string ownerA = "acct-a/install";
const std::string ownerB = "acct-b/install";

// p3 shares p1's key.
const std::vector<AccountPhone> listed{accountPhone("p1", 'a'), accountPhone("p2", 'b'), accountPhone("p3", 'a')};

std::vector<std::pair<std::string, std::string>> pinsOf(const ConfirmedSaved& saved) {
    std::vector<std::pair<std::string, std::string>> pins;
    for (const auto& pin : saved.pins) pins.emplace_back(pin.id, pin.publicKey);
    return pins;
}

std::vector<std::string> deniedKeysOf(const ConfirmedSaved& saved) {
    std::vector<std::string> keys;
    for (const auto& entry : saved.denied) keys.push_back(entry.publicKey);
    return keys;
}

class ConfirmedPhonesTest : public ::testing::Test, protected AccountPhonesHarness {
protected:
    // A list of owner A with the three phones, fetched now.
    std::shared_ptr<AccountPhones> signedIn(bool readOnly = false) {
        auto phones = make(readOnly);
        phones->setOwner(ownerA);
        fetchList(*phones, listed);
        log.take();
        return phones;
    }
    ConfirmedSaved decisionsOf(std::string owner, std::vector<ConfirmedPin> pins) {
        return ConfirmedSaved{std::move(owner), std::move(pins), {}, false};
    }
    ConfirmedPin pin(const std::string& id, char key, PinSource source = PinSource::confirmed) {
        return ConfirmedPin{id, keyOf(key), wall.now(), source};
    }
};

struct Decision {
    enum class Kind { confirm, deny, forgetDenial };
    Kind kind;
    std::string id;
    char key = 0;
    bool accepted = true;  // what confirm answers
};

struct DecisionCase {
    const char* name;
    std::vector<Decision> decisions;
    std::vector<std::pair<std::string, char>> pins;
    std::vector<char> denied;
    IDs confirmedIDs;
    IDs deniedIDs;
};

void PrintTo(const DecisionCase& c, std::ostream* out) { *out << c.name; }

class DecisionCases : public ::testing::TestWithParam<DecisionCase>, protected AccountPhonesHarness {};

TEST_P(DecisionCases, AreKeptByKeyInMemoryAndOnDisk) {
    const auto& c = GetParam();
    {
        auto phones = make();
        phones->setOwner(ownerA);
        fetchList(*phones, listed);
        for (const auto& d : c.decisions) {
            log.take();
            switch (d.kind) {
            case Decision::Kind::confirm:
                EXPECT_EQ(phones->confirm(d.id, keyOf(d.key)), d.accepted) << d.id;
                EXPECT_EQ(log.take(), d.accepted ? Events{"change"} : Events{});
                break;
            case Decision::Kind::deny:
                phones->deny(d.id, keyOf(d.key));
                break;
            case Decision::Kind::forgetDenial:
                phones->forgetDenial(d.id);
                break;
            }
        }
        EXPECT_EQ(phones->confirmedPhoneIDs(), c.confirmedIDs);
        EXPECT_EQ(phones->deniedPhoneIDs(), c.deniedIDs);
    }
    const auto saved = savedDecisions();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->owner, ownerA);
    std::vector<std::pair<std::string, std::string>> pins;
    for (const auto& [id, key] : c.pins) pins.emplace_back(id, keyOf(key));
    EXPECT_EQ(pinsOf(*saved), pins);
    std::vector<std::string> denied;
    for (char key : c.denied) denied.push_back(keyOf(key));
    EXPECT_EQ(deniedKeysOf(*saved), denied);
    EXPECT_EQ(permissionsOf(folder / "confirmed-phones.json"), 0600u);

    auto restarted = make();
    restarted->setOwner(ownerA);
    EXPECT_EQ(restarted->confirmedPhoneIDs(), c.confirmedIDs);
    EXPECT_EQ(restarted->deniedPhoneIDs(), c.deniedIDs);
}

using K = Decision::Kind;
INSTANTIATE_TEST_SUITE_P(
    Sequences, DecisionCases,
    ::testing::Values(
        DecisionCase{"ConfirmAListedPhone", {{K::confirm, "p1", 'a'}}, {{"p1", 'a'}}, {}, {"p1"}, {}},
        DecisionCase{"ConfirmWithAnotherKeyStoresNothing", {{K::confirm, "p1", 'z', false}}, {}, {}, {}, {}},
        DecisionCase{"ConfirmAnUnlistedPhone", {{K::confirm, "p9", 'a', false}}, {}, {}, {}, {}},
        DecisionCase{"DenyThenConfirm", {{K::deny, "p2", 'b'}, {K::confirm, "p2", 'b'}}, {{"p2", 'b'}}, {}, {"p2"}, {}},
        DecisionCase{"ConfirmThenDeny", {{K::confirm, "p2", 'b'}, {K::deny, "p2", 'b'}}, {}, {'b'}, {}, {"p2"}},
        DecisionCase{"DenyingAKeyDeniesEveryPhoneWithIt", {{K::deny, "p1", 'a'}}, {}, {'a'}, {}, {"p1", "p3"}},
        DecisionCase{"DenyRemovesPinsOfOtherIDsWithTheSameKey",
                     {{K::confirm, "p1", 'a'}, {K::confirm, "p3", 'a'}, {K::deny, "p3", 'a'}},
                     {},
                     {'a'},
                     {},
                     {"p1", "p3"}},
        DecisionCase{"ConfirmReplacesOnlyPinsOfTheSameID",
                     {{K::confirm, "p3", 'a'}, {K::confirm, "p1", 'a'}, {K::confirm, "p3", 'a'}},
                     {{"p1", 'a'}, {"p3", 'a'}},
                     {},
                     {"p1", "p3"},
                     {}},
        DecisionCase{"DenyingAnotherPhoneKeepsAPin",
                     {{K::confirm, "p1", 'a'}, {K::deny, "p2", 'b'}},
                     {{"p1", 'a'}},
                     {'b'},
                     {"p1"},
                     {"p2"}},
        DecisionCase{"DenyWithTheWrongKeyIsIgnored", {{K::confirm, "p2", 'b'}, {K::deny, "p2", 'z'}}, {{"p2", 'b'}}, {}, {"p2"}, {}},
        DecisionCase{"ForgettingADenial", {{K::deny, "p2", 'b'}, {K::forgetDenial, "p2"}}, {}, {}, {}, {}}),
    [](const ::testing::TestParamInfo<DecisionCase>& info) { return std::string(info.param.name); });

TEST_F(ConfirmedPhonesTest, APhoneThatReRegistersWithANewKeyIsAskedForAgain) {
    auto phones = signedIn();
    ASSERT_TRUE(phones->confirm("p1", keyOf('a')));
    phones->deny("p2", keyOf('b'));
    // The next list has p1 with a new key and no p2.
    fetchList(*phones, {accountPhone("p1", 'n')});
    EXPECT_TRUE(phones->confirmedPhoneIDs().empty());
    EXPECT_FALSE(phones->authorize("p1"));
    const auto pending = phones->pendingConfirmation("p1");
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->publicKey, keyOf('n'));
    const auto saved = savedDecisions();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->pins.empty());
    // Denials outlive the list.
    EXPECT_EQ(deniedKeysOf(*saved), std::vector<std::string>{keyOf('b')});
}

TEST_F(ConfirmedPhonesTest, TheFirstDecisionMovesACorruptFileAsideUnderItsDatedName) {
    writeFile(folder / "confirmed-phones.json", "{\"owner\": \"acct-a/inst", fs::perms(0600));
    wall.advance(3723);
    // The first dated name is taken already.
    writeFile(folder / "confirmed-phones.unreadable-20260101-010203.json", "older", fs::perms(0600));
    auto phones = make();
    EXPECT_TRUE(phones->confirmedUnreadable());
    phones->setOwner(ownerA);
    fetchList(*phones, listed);
    EXPECT_TRUE(phones->confirmedUnreadable());
    EXPECT_EQ(readFile(folder / "confirmed-phones.json"), "{\"owner\": \"acct-a/inst");
    // No document: every listed phone is offered again, none is let in.
    EXPECT_FALSE(phones->authorize("p1"));
    EXPECT_TRUE(phones->pendingConfirmation("p1"));

    log.take();
    ASSERT_TRUE(phones->confirm("p1", keyOf('a')));
    EXPECT_EQ(log.take(), Events{"change"});
    EXPECT_FALSE(phones->confirmedUnreadable());
    EXPECT_EQ(readFile(folder / "confirmed-phones.unreadable-20260101-010203-2.json"), "{\"owner\": \"acct-a/inst");
    EXPECT_EQ(readFile(folder / "confirmed-phones.unreadable-20260101-010203.json"), "older");
    const auto saved = savedDecisions();
    ASSERT_TRUE(saved);
    EXPECT_EQ(pinsOf(*saved), (std::vector<std::pair<std::string, std::string>>{{"p1", keyOf('a')}}));
    EXPECT_FALSE(fs::exists(folder / "confirmed-phones.pending.json"));
    EXPECT_EQ(phones->authorize("p1")->id, "p1");
}

TEST_F(ConfirmedPhonesTest, OnlyAPendingCopyCountsAsUnreadableAndIsNeverRead) {
    ASSERT_TRUE(writePrivateDocument(decisionsOf(ownerA, {pin("p1", 'a')}), folder / "confirmed-phones.pending.json"));
    auto phones = make();
    EXPECT_TRUE(phones->confirmedUnreadable());
    phones->setOwner(ownerA);
    fetchList(*phones, listed);
    EXPECT_FALSE(phones->authorize("p1"));
    EXPECT_TRUE(phones->pendingConfirmation("p1"));
    phones->deny("p2", keyOf('b'));
    EXPECT_FALSE(phones->confirmedUnreadable());
    EXPECT_EQ(directoryEntries(folder), (std::vector<std::string>{"account-phones.json", "confirmed-phones.json"}));
    const auto saved = savedDecisions();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->pins.empty());
    EXPECT_EQ(deniedKeysOf(*saved), std::vector<std::string>{keyOf('b')});
}

TEST_F(ConfirmedPhonesTest, APendingCopyBesideAReadableFileIsDeletedUnlessReadOnly) {
    writeDecisions(decisionsOf(ownerA, {pin("p1", 'a')}));
    writeFile(folder / "confirmed-phones.pending.json", "leftover", fs::perms(0600));
    make(true);
    EXPECT_TRUE(fs::exists(folder / "confirmed-phones.pending.json"));
    auto phones = make();
    EXPECT_FALSE(phones->confirmedUnreadable());
    EXPECT_FALSE(fs::exists(folder / "confirmed-phones.pending.json"));
}

TEST_F(ConfirmedPhonesTest, AFailedReplacementKeepsDecisionsInMemoryAndRetriesWithTheNext) {
    writeFile(folder / "confirmed-phones.json", "garbage", fs::perms(0600));
    auto phones = make();
    phones->setOwner(ownerA);
    fetchList(*phones, listed);
    AccountPhonesTestAccess::setRename(*phones, [](const fs::path&, const fs::path&) { return false; });
    ASSERT_TRUE(phones->confirm("p1", keyOf('a')));
    EXPECT_TRUE(AccountPhonesTestAccess::unsavedDecisions(*phones));
    EXPECT_TRUE(phones->confirmedUnreadable());
    EXPECT_TRUE(phones->authorize("p1"));
    EXPECT_TRUE(fs::exists(folder / "confirmed-phones.pending.json"));
    EXPECT_FALSE(fs::exists(folder / "confirmed-phones.json"));
    EXPECT_EQ(readFile(folder / "confirmed-phones.unreadable-20260101-000000.json"), "garbage");
    // A decision in memory wins over the file: it is not read again.
    writeDecisions(decisionsOf(ownerA, {}));
    fetchList(*phones, listed);
    EXPECT_TRUE(phones->authorize("p1"));

    AccountPhonesTestAccess::setRename(*phones, [](const fs::path& from, const fs::path& to) {
        std::error_code error;
        fs::rename(from, to, error);
        return !error;
    });
    phones->deny("p2", keyOf('b'));
    EXPECT_FALSE(AccountPhonesTestAccess::unsavedDecisions(*phones));
    EXPECT_FALSE(phones->confirmedUnreadable());
    const auto saved = savedDecisions();
    ASSERT_TRUE(saved);
    EXPECT_EQ(pinsOf(*saved), (std::vector<std::pair<std::string, std::string>>{{"p1", keyOf('a')}}));
    EXPECT_EQ(deniedKeysOf(*saved), std::vector<std::string>{keyOf('b')});
    EXPECT_FALSE(fs::exists(folder / "confirmed-phones.pending.json"));
}

TEST_F(ConfirmedPhonesTest, AnUnreadableFileRepairedOnDiskIsReadAgain) {
    writeFile(folder / "confirmed-phones.json", "[", fs::perms(0600));
    auto phones = make();
    EXPECT_TRUE(phones->confirmedUnreadable());
    writeDecisions(decisionsOf(ownerA, {pin("p1", 'a')}));
    phones->setOwner(ownerA);
    EXPECT_FALSE(phones->confirmedUnreadable());
    fetchList(*phones, listed);
    EXPECT_TRUE(phones->authorize("p1"));
}

TEST_F(ConfirmedPhonesTest, ChangingOwnersStartsAnEmptyDocumentAndSigningOutKeepsIt) {
    auto phones = signedIn();
    ASSERT_TRUE(phones->confirm("p1", keyOf('a')));
    phones->setOwner(std::nullopt);
    EXPECT_EQ(log.take(), (Events{"change", "change"}));
    ASSERT_TRUE(savedDecisions());
    EXPECT_EQ(savedDecisions()->pins.size(), 1u);
    EXPECT_TRUE(phones->confirmedPhoneIDs().empty());
    phones->setOwner(ownerA);
    EXPECT_EQ(phones->confirmedPhoneIDs(), IDs{"p1"});

    phones->setOwner(ownerB);
    const auto saved = savedDecisions();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->owner, ownerB);
    EXPECT_TRUE(saved->pins.empty());
    EXPECT_FALSE(fs::exists(file));
    phones->setOwner(ownerA);
    fetchList(*phones, listed);
    EXPECT_TRUE(phones->confirmedPhoneIDs().empty());
}

TEST_F(ConfirmedPhonesTest, WithoutAFileDecisionsLiveInMemory) {
    auto phones = makeAt(std::nullopt);
    phones->setOwner(ownerA);
    fetchList(*phones, listed);
    ASSERT_TRUE(phones->confirm("p1", keyOf('a')));
    phones->deny("p2", keyOf('b'));
    EXPECT_EQ(phones->confirmedPhoneIDs(), IDs{"p1"});
    EXPECT_EQ(phones->deniedPhoneIDs(), IDs{"p2"});
    EXPECT_FALSE(fs::exists(folder));
}

// ---- migration -------------------------------------------------------------------------

class MigrationTest : public ConfirmedPhonesTest {
protected:
    // The cache an installation without local confirmation left behind.
    void writeOldCache(std::optional<std::string> owner, std::optional<int64_t> gate = std::nullopt) {
        writeList(AccountPhonesSaved{listed, wall.now().addingTimeInterval(-60), wall.now().addingTimeInterval(-60),
                                     std::move(owner), gate});
    }
};

TEST_F(MigrationTest, AnOlderInstallationKeepsItsPhonesOnceAndTellsTheUser) {
    writeOldCache(ownerA);
    auto phones = make();
    phones->setOwner(ownerA);
    EXPECT_EQ(log.take(), Events{"change"});
    EXPECT_TRUE(phones->noticePending());
    EXPECT_EQ(phones->migratedPhones(), listed);
    EXPECT_EQ(phones->confirmedPhoneIDs(), (IDs{"p1", "p2", "p3"}));
    const auto saved = savedDecisions();
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->pins.size(), 3u);
    EXPECT_EQ(saved->pins[1], pin("p2", 'b', PinSource::migrated));
    EXPECT_TRUE(saved->noticePending);
    EXPECT_EQ(savedList()->gate, 1);

    phones->acknowledgeMigrationNotice();
    EXPECT_EQ(log.take(), Events{"change"});
    EXPECT_FALSE(phones->noticePending());
    EXPECT_FALSE(savedDecisions()->noticePending);
    phones->acknowledgeMigrationNotice();
    EXPECT_TRUE(log.take().empty());
    // A phone the user confirms later is no longer a migrated one.
    ASSERT_TRUE(phones->confirm("p2", keyOf('b')));
    EXPECT_EQ(phones->migratedPhones(), (std::vector<AccountPhone>{listed[0], listed[2]}));

    phones->setOwner(ownerB);
    phones->setOwner(ownerA);
    EXPECT_TRUE(savedDecisions()->pins.empty());
    EXPECT_FALSE(phones->noticePending());
    // A later run finds the confirmed file and the gate.
    auto restarted = make();
    restarted->setOwner(ownerA);
    EXPECT_FALSE(restarted->noticePending());
}

TEST_F(MigrationTest, HappensOnlyWhenEveryConditionHolds) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::string owner;
    };
    const std::vector<Case> cases{
        {"the cache has the gate", [&] { writeOldCache(ownerA, 1); }, ownerA},
        {"the cache is another owner's", [&] { writeOldCache(ownerB); }, ownerA},
        {"a confirmed file exists", [&] {
             writeOldCache(ownerA);
             writeDecisions(decisionsOf(ownerB, {}));
         }, ownerA},
        {"a pending copy exists", [&] {
             writeOldCache(ownerA);
             writeFile(folder / "confirmed-phones.pending.json", "x", fs::perms(0600));
         }, ownerA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        c.prepare();
        auto phones = make();
        phones->setOwner(c.owner);
        EXPECT_FALSE(phones->noticePending());
        EXPECT_TRUE(phones->migratedPhones().empty());
        EXPECT_TRUE(phones->confirmedPhoneIDs().empty());
    }
}

}  // namespace
}  // namespace vazadar
