#include "Vazadar/VazadarApp/Settings/EmptyKeyLinkField.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "VazadarContracts/Settings/VazadarSettingsKey.hpp"

namespace vazadar {
namespace {

struct FieldRig {
    std::shared_ptr<PreferencesStore> store = std::make_shared<PreferencesStore>();
    EmptyKeyLinkField field{AppPrefs(store)};
    std::optional<std::string> stored() const { return store->string(VazadarSettingsKey::emptyKeyURL); }
};

TEST(EmptyKeyLinkField, TypingStoresEachValidTextAndNothingElse) {
    FieldRig rig;
    rig.field.appear();
    EXPECT_EQ(rig.field.draft(), "");
    EXPECT_FALSE(rig.field.error());
    EXPECT_FALSE(rig.field.clearEnabled());

    const std::string link = "https://e";
    for (size_t n = 1; n <= std::string("https://").size(); ++n) {
        rig.field.edit(link.substr(0, n));
        EXPECT_EQ(rig.field.error(), EmptyKeyURLError::malformed) << link.substr(0, n);
        EXPECT_FALSE(rig.stored()) << "nothing stored while typing " << link.substr(0, n);
        EXPECT_TRUE(rig.field.clearEnabled());
    }
    rig.field.edit(link);
    EXPECT_FALSE(rig.field.error());
    EXPECT_EQ(rig.stored(), "https://e");
    rig.field.edit("https://ex");
    EXPECT_EQ(rig.stored(), "https://ex") << "every valid keystroke stores again";

    // An invalid text leaves the link stored before in force.
    rig.field.edit("http://example.com");
    EXPECT_EQ(rig.field.error(), EmptyKeyURLError::insecureHTTP);
    EXPECT_EQ(rig.stored(), "https://ex");
    rig.field.edit("vazadar://off");
    EXPECT_EQ(rig.field.error(), EmptyKeyURLError::forbiddenScheme);
    rig.field.edit("https://ex ample");
    EXPECT_EQ(rig.field.error(), EmptyKeyURLError::malformed);
    EXPECT_EQ(rig.stored(), "https://ex");

    // Spaces around a valid link are dropped from what is stored, not from the field.
    rig.field.edit("  HTTP://LocalHost:3000/x \n");
    EXPECT_FALSE(rig.field.error());
    EXPECT_EQ(rig.stored(), "HTTP://LocalHost:3000/x") << "stored as typed";
    EXPECT_EQ(rig.field.draft(), "  HTTP://LocalHost:3000/x \n");

    // Emptying the field by typing stores no link.
    rig.field.edit("");
    EXPECT_FALSE(rig.field.error());
    EXPECT_EQ(rig.stored(), "");
    EXPECT_FALSE(rig.field.clearEnabled());
}

TEST(EmptyKeyLinkField, ClearAndReappearing) {
    FieldRig rig;
    rig.store->set(VazadarSettingsKey::emptyKeyURL, "yourapp://open");
    rig.field.appear();
    EXPECT_EQ(rig.field.draft(), "yourapp://open");
    EXPECT_FALSE(rig.field.error());
    rig.field.edit("yourapp://open now");
    ASSERT_TRUE(rig.field.error());
    rig.field.clear();
    EXPECT_EQ(rig.field.draft(), "");
    EXPECT_FALSE(rig.field.error());
    EXPECT_EQ(rig.stored(), "");

    // A stored text that is no longer valid (written by hand) shows its error on the next visit
    // and stays as it was.
    rig.store->set(VazadarSettingsKey::emptyKeyURL, "file:///etc/passwd");
    EmptyKeyLinkField visit{AppPrefs(rig.store)};
    visit.appear();
    EXPECT_EQ(visit.draft(), "file:///etc/passwd");
    EXPECT_EQ(visit.error(), EmptyKeyURLError::forbiddenScheme);
    EXPECT_EQ(rig.stored(), "file:///etc/passwd");
}

}  // namespace
}  // namespace vazadar
