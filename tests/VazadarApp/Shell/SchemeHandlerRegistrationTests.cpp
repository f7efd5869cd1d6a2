#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Shell/DesktopEntry.hpp"
#include "Vazadar/VazadarApp/Shell/SchemeHandlerRegistration.hpp"
#include "tests/support/TempFolder.hpp"

using namespace vazadar;
using namespace vazadar::testing;
namespace fs = std::filesystem;

TEST(SchemeHandlerRegistration, WritesTheEntryAndMakesItTheDefaultOnlyWhenNeeded) {
    TempFolder temp("scheme");
    const auto xdgMime = temp / "xdg-mime";
    writeFile(xdgMime, "#!/bin/sh\necho \"$@\" >> \"" + (temp / "calls").string() + "\"\n", fs::perms::owner_all);
    SchemeHandlerRegistration registration(temp / "applications", "/opt/vazadar/bin/vazadar", xdgMime);
    EXPECT_TRUE(registration.needed());
    ASSERT_TRUE(registration.ensure().has_value());
    EXPECT_EQ(readFile(temp / "calls"), "default com.vazadar.app.desktop x-scheme-handler/vazadar\n");
    const auto entry = DesktopEntry::parse(readFile(registration.file()));
    EXPECT_EQ(entry.value("MimeType"), "x-scheme-handler/vazadar;");
    EXPECT_EQ(entry.value("Exec"), "\"/opt/vazadar/bin/vazadar\" %u");
    EXPECT_FALSE(registration.needed());

    ASSERT_TRUE(registration.ensure().has_value());
    EXPECT_EQ(readFile(temp / "calls"), "default com.vazadar.app.desktop x-scheme-handler/vazadar\n")
        << "an entry naming this executable is left alone";

    SchemeHandlerRegistration moved(temp / "applications", "/usr/local/bin/vazadar", xdgMime);
    EXPECT_TRUE(moved.needed()) << "an entry naming another executable is replaced";
}

TEST(SchemeHandlerRegistration, AFailingXdgMimeIsReported) {
    TempFolder temp("scheme");
    const auto xdgMime = temp / "xdg-mime";
    writeFile(xdgMime, "#!/bin/sh\necho broken >&2\nexit 3\n", fs::perms::owner_all);
    SchemeHandlerRegistration registration(temp / "applications", "/opt/vazadar/bin/vazadar", xdgMime);
    auto result = registration.ensure();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "xdg-mime failed: broken");
}
