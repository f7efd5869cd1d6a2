#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "VazadarPlatform/Base/Hex.hpp"
#include "VazadarPlatform/Crypto/SHA1.hpp"
#include "VazadarPlatform/Crypto/SecureRandom.hpp"
#include "VazadarPlatform/Files/PathStatus.hpp"
#include "VazadarPlatform/Net/URLParts.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

TEST(URLParts, ComponentsOfEndpointTexts) {
    auto ws = URLParts::parse("ws://LocalHost:4500/path");
    ASSERT_TRUE(ws);
    EXPECT_EQ(ws->scheme, std::optional<std::string>("ws"));
    EXPECT_EQ(ws->host, std::optional<std::string>("LocalHost"));
    EXPECT_EQ(ws->port, std::optional<std::string>("4500"));
    EXPECT_EQ(ws->path, "/path");
    EXPECT_FALSE(ws->user);

    auto unix = URLParts::parse("unix:///tmp/app%20x.sock");
    ASSERT_TRUE(unix);
    EXPECT_EQ(unix->host, std::optional<std::string>(""));
    EXPECT_EQ(unix->path, "/tmp/app x.sock");

    auto v6 = URLParts::parse("ws://[::1]:1");
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->host, std::optional<std::string>("[::1]"));

    auto full = URLParts::parse("ws://u:p@h/?q#f");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->user, std::optional<std::string>("u"));
    EXPECT_EQ(full->password, std::optional<std::string>("p"));
    EXPECT_EQ(full->query, std::optional<std::string>("q"));
    EXPECT_EQ(full->fragment, std::optional<std::string>("f"));

    auto relative = URLParts::parse("/tmp/app.sock");
    ASSERT_TRUE(relative);
    EXPECT_FALSE(relative->scheme);
    EXPECT_FALSE(relative->host);
    EXPECT_FALSE(URLParts::parse(""));
    EXPECT_FALSE(URLParts::parse("ws://bad host"));
}

TEST(SHA1, KnownDigest) {
    EXPECT_EQ(lowercaseHex(*sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(SecureRandom, UUIDTextIsUpperCaseVersion4) {
    auto a = randomUUIDText();
    ASSERT_EQ(a.size(), 36u);
    EXPECT_EQ(a[14], '4');
    EXPECT_EQ(a.find_first_of("abcdef"), std::string::npos);
    EXPECT_NE(a, randomUUIDText());
}

TEST(PathStatus, SocketsAreTheirOwnKind) {
    testing::TempFolder folder("ps");
    const auto path = folder / "s.sock";
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    EXPECT_EQ(PathStatus::of(path, false)->kind, PathStatus::Kind::socket);
}

}  // namespace
}  // namespace vazadar
