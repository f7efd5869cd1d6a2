// The account list as the pad engine's authorizer, and trust that outlives a restart.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/VazadarPhonePad/Trust/AccountPhonesHarness.hpp"

namespace vazadar {
namespace {

using namespace testing;

const std::string ownerA = "acct-a/install";
const std::string ownerB = "acct-b/install";

class AccountPhonesAuthorizerTest : public ::testing::Test, protected AccountPhonesHarness {};

struct SituationCase {
    const char* name;
    std::function<void(AccountPhones&, AccountPhonesHarness&)> arrange;
    bool authorized;
    bool pending;
};

void PrintTo(const SituationCase& c, std::ostream* out) { *out << c.name; }

class AuthorizerSituations : public ::testing::TestWithParam<SituationCase>, protected AccountPhonesHarness {};

TEST_P(AuthorizerSituations, AnswerTheEngine) {
    const auto& c = GetParam();
    auto phones = make();
    phones->setOwner(ownerA);
    fetchList(*phones, {accountPhone("p1", 'a', "Ana's phone"), accountPhone("p1", 'x', "Later entry")});
    c.arrange(*phones, *this);
    PadAuthorizer& authorizer = *phones;
    const auto authorized = authorizer.authorize("p1");
    const auto pending = authorizer.pendingConfirmation("p1");
    EXPECT_EQ(authorized.has_value(), c.authorized);
    EXPECT_EQ(pending.has_value(), c.pending);
    // The first listed entry answers, with the account's label and key.
    for (const auto& phone : {authorized, pending}) {
        if (phone) {
            EXPECT_EQ(*phone, (AuthorizedPhone{"p1", "Ana's phone", keyOf('a')}));
        }
    }
    EXPECT_FALSE(authorizer.alwaysTrusted());
}

INSTANTIATE_TEST_SUITE_P(
    Situations, AuthorizerSituations,
    ::testing::Values(
        SituationCase{"NotListed", [](AccountPhones& p, AccountPhonesHarness& h) { h.fetchList(p, {accountPhone("p2", 'b')}); },
                      false, false},
        SituationCase{"AnotherOwnersList", [](AccountPhones& p, AccountPhonesHarness&) { p.setOwner(ownerB); }, false, false},
        SituationCase{"ListDropped", [](AccountPhones& p, AccountPhonesHarness&) { p.clear(false); }, false, false},
        SituationCase{"Confirmed", [](AccountPhones& p, AccountPhonesHarness&) { p.confirm("p1", keyOf('a')); }, true, false},
        SituationCase{"Denied", [](AccountPhones& p, AccountPhonesHarness&) { p.deny("p1", keyOf('a')); }, false, false},
        SituationCase{"NeitherConfirmedNorDenied", [](AccountPhones&, AccountPhonesHarness&) {}, false, true},
        SituationCase{"PinnedWithAnotherKey", [](AccountPhones& p, AccountPhonesHarness&) { p.confirm("p1", keyOf('x')); },
                      false, true},
        SituationCase{"AnotherKeyDenied", [](AccountPhones& p, AccountPhonesHarness&) { p.deny("p1", keyOf('x')); },
                      false, true}),
    [](const ::testing::TestParamInfo<SituationCase>& info) { return std::string(info.param.name); });

TEST_F(AccountPhonesAuthorizerTest, AnOwnerWithoutADocumentIsOfferedEveryListedPhone) {
    // An unreadable decisions file leaves the owner without a document.
    writeFile(folder / "confirmed-phones.json", "{", std::filesystem::perms(0600));
    auto phones = make();
    phones->setOwner(ownerA);
    fetchList(*phones, {accountPhone("p1", 'a')});
    EXPECT_FALSE(phones->authorize("p1"));
    EXPECT_TRUE(phones->pendingConfirmation("p1"));
}

TEST_F(AccountPhonesAuthorizerTest, RefreshRequestsAreSpacedByThirtySeconds) {
    auto phones = make();
    phones->setOwner(ownerA);
    for (int i = 0; i < 3; ++i) fetch.script(AccountPhonesFetch::unavailable());
    PadAuthorizer& authorizer = *phones;
    authorizer.refresh("unknownPhone");
    uptime.advance(10);
    authorizer.refresh("unknownPhone");
    AccountPhonesTestAccess::syncTasks(*phones);
    EXPECT_EQ(fetch.calls(), 1);
    uptime.advance(21);
    authorizer.refresh("unknownPhone");
    AccountPhonesTestAccess::syncTasks(*phones);
    EXPECT_EQ(fetch.calls(), 2);
}

TEST_F(AccountPhonesAuthorizerTest, DroppingTheListLetsTheNextRequestThrough) {
    auto phones = make();
    phones->setOwner(ownerA);
    fetchList(*phones, {accountPhone("p1", 'a')});
    fetch.script(AccountPhonesFetch::unavailable());
    fetch.script(AccountPhonesFetch::unavailable());
    phones->refresh(std::string("unknownPhone"));
    AccountPhonesTestAccess::syncTasks(*phones);
    EXPECT_EQ(fetch.calls(), 2);
    uptime.advance(1);
    phones->setOwner(ownerB);
    phones->refresh(std::string("unknownPhone"));
    AccountPhonesTestAccess::syncTasks(*phones);
    EXPECT_EQ(fetch.calls(), 3);
}

TEST_F(AccountPhonesAuthorizerTest, IsConfirmedPhoneNeedsTheKeyAndAnOpenWindow) {
    auto phones = make();
    phones->setOwner(ownerA);
    fetchList(*phones, {accountPhone("p1", 'x'), accountPhone("p1", 'a'), accountPhone("p2", 'b')});
    ASSERT_TRUE(phones->confirm("p1", keyOf('a')));
    EXPECT_TRUE(phones->isConfirmedPhone("p1", keyOf('a')));
    EXPECT_FALSE(phones->isConfirmedPhone("p1", keyOf('x')));
    EXPECT_FALSE(phones->isConfirmedPhone("p1", keyOf('b')));
    EXPECT_FALSE(phones->isConfirmedPhone("p2", keyOf('b')));
    // The engine's own lookup takes the first entry, whose key is not the confirmed one.
    EXPECT_FALSE(phones->authorize("p1"));
    wall.advance(7 * day);
    uptime.advance(7 * day);
    EXPECT_FALSE(phones->isConfirmedPhone("p1", keyOf('a')));
}

TEST_F(AccountPhonesAuthorizerTest, RenamingIsRefusedWithoutAnyChange) {
    auto phones = make();
    phones->setOwner(ownerA);
    fetchList(*phones, {accountPhone("p1", 'a', "Ana")});
    ASSERT_TRUE(phones->confirm("p1", keyOf('a')));
    log.take();
    const auto renamed = static_cast<PadAuthorizer&>(*phones).rename("p1", "New name", keyOf('a'));
    ASSERT_TRUE(renamed.has_value());
    EXPECT_FALSE(*renamed);
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(phones->authorize("p1")->label, "Ana");
}

// Two lists over one folder in sequence: a confirmed phone stays trusted offline after a
// restart, until the list's window closes.
TEST_F(AccountPhonesAuthorizerTest, AConfirmedPhoneIsTrustedAfterARestartUntilTheWindowCloses) {
    const Date fetched = wall.now();
    {
        auto phones = make();
        phones->setOwner(ownerA);
        fetchList(*phones, {accountPhone("p1", 'a', "Ana"), accountPhone("p2", 'b')});
        EXPECT_FALSE(phones->authorize("p1"));
        ASSERT_TRUE(phones->pendingConfirmation("p1"));
        ASSERT_TRUE(phones->confirm("p1", keyOf('a')));
        EXPECT_TRUE(phones->authorize("p1"));
    }
    // The process restarts three days later, offline: a new boot, a new uptime.
    wall.advance(3 * day);
    uptime.set(20);
    auto phones = make();
    phones->setOwner(ownerA);
    fetch.script(AccountPhonesFetch::unavailable());
    refreshNow(*phones);
    const auto authorized = phones->authorize("p1");
    ASSERT_TRUE(authorized);
    EXPECT_EQ(*authorized, (AuthorizedPhone{"p1", "Ana", keyOf('a')}));
    EXPECT_TRUE(phones->pendingConfirmation("p2"));
    ASSERT_TRUE(phones->trustedUntil());
    EXPECT_EQ(*phones->trustedUntil(), fetched.addingTimeInterval(7 * day));
    EXPECT_FALSE(phones->isExpired());
    EXPECT_TRUE(phones->isConfirmedPhone("p1", keyOf('a')));

    wall.advance(4 * day);
    uptime.advance(4 * day);
    EXPECT_TRUE(phones->isExpired());
    EXPECT_LE(*phones->trustedUntil(), wall.now());
    EXPECT_FALSE(phones->isConfirmedPhone("p1", keyOf('a')));
    // The engine closes trust by the date; the answer itself does not look at it.
    EXPECT_TRUE(phones->authorize("p1"));
}

}  // namespace
}  // namespace vazadar
