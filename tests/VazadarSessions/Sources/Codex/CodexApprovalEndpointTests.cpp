#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "VazadarPlatform/System/PreferencesStore.hpp"
#include "VazadarSessions/Sources/Codex/CodexApprovalEndpoint.hpp"
#include "VazadarSessions/Sources/Codex/CodexApprovalSourceOptions.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

using Endpoint = CodexApprovalEndpoint;

TEST(CodexApprovalSourceOptions, EndpointSettingTable) {
    struct Case {
        std::string setting;
        std::optional<std::string> socket;
        std::optional<std::string> url;
    } cases[] = {
        {"", std::nullopt, std::nullopt},
        {"unix:///tmp/app.sock", "/tmp/app.sock", std::nullopt},
        {"ws://127.0.0.1:4500", std::nullopt, "ws://127.0.0.1:4500"},
        {"ws://user@127.0.0.1:4500", std::nullopt, "invalid://endpoint"},
        {"ws://u:p@127.0.0.1:4500", std::nullopt, "invalid://endpoint"},
        {"ws://127.0.0.1:4500/?a=1", std::nullopt, "invalid://endpoint"},
        {"ws://127.0.0.1:4500/#f", std::nullopt, "invalid://endpoint"},
        {"ws://bad host", std::nullopt, "invalid://endpoint"},
        {"unix://host/tmp/app.sock", std::nullopt, "unix://host/tmp/app.sock"},
        {"/tmp/app.sock", std::nullopt, "/tmp/app.sock"},
        {"unix:relative", std::nullopt, "unix:relative"},
    };
    for (const auto& c : cases) {
        CodexApprovalSourceOptions options;
        options.socket = "/old";
        options.webSocketURL = URL::literal("ws://old");
        options.setEndpoint(c.setting);
        EXPECT_EQ(options.socket ? std::optional(options.socket->string()) : std::nullopt, c.socket) << c.setting;
        EXPECT_EQ(options.webSocketURL ? std::optional(options.webSocketURL->absoluteString) : std::nullopt, c.url) << c.setting;
    }
}

TEST(CodexApprovalSourceOptions, DefaultsReadCodexHomeAndTheSetting) {
    PreferencesStore preferences;
    {
        testing::ScopedEnvironment env("CODEX_HOME", "/tmp/cx");
        auto options = CodexApprovalSourceOptions::makeDefault(preferences);
        EXPECT_EQ(options.home, "/tmp/cx");
        EXPECT_FALSE(options.socket);
        EXPECT_FALSE(options.webSocketURL);
        EXPECT_TRUE(options.answersEnabled);
        EXPECT_EQ(options.maxThreads, 96);
        EXPECT_TRUE(options.remoteHostsAllowed());
    }
    {
        testing::ScopedEnvironment env("CODEX_HOME", "");
        EXPECT_EQ(CodexApprovalSourceOptions::makeDefault(preferences).home.filename(), ".codex");
    }
    preferences.set("codexApprovalEndpoint", nlohmann::json("unix:///run/c.sock"));
    EXPECT_EQ(CodexApprovalSourceOptions::makeDefault(preferences).socket, std::filesystem::path("/run/c.sock"));
}

TEST(CodexApprovalSourceOptions, ControlCharacters) {
    EXPECT_FALSE(containsControlCharacters(""));
    EXPECT_FALSE(containsControlCharacters("codex_cli_rs/0.50 (Linux)"));
    EXPECT_TRUE(containsControlCharacters("a\tb"));
    EXPECT_TRUE(containsControlCharacters("a\nb"));
    EXPECT_TRUE(containsControlCharacters("a\u200Eb"));
}

TEST(CodexApprovalEndpoint, WebSocketURLs) {
    struct Case {
        std::string url;
        bool allowed;
    } cases[] = {
        {"ws://127.0.0.1:4500", true},  {"ws://LOCALHOST:4500", true}, {"ws://[::1]:4500", true},
        {"wss://127.0.0.1:4500", false}, {"ws://10.0.0.2:4500", false}, {"ws://example.com", false},
        {"ws://u@localhost:1", false},  {"ws://localhost:1/?q", false}, {"invalid://endpoint", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Endpoint::isAllowedWebSocketURL(URL::literal(c.url)), c.allowed) << c.url;
}

TEST(CodexApprovalEndpoint, RemoteHostNames) {
    struct Case {
        std::string host;
        bool valid;
    } cases[] = {
        {"devbox", true}, {"me@devbox.lan", true}, {"LOCAL", false}, {"local", false},
        {"-oProxyCommand=x", false}, {std::string(128, 'a'), true}, {std::string(129, 'a'), false},
        {"a b", false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Endpoint::isValidRemoteHost(c.host), c.valid) << c.host;
}

TEST(CodexApprovalEndpoint, SSHArguments) {
    auto arguments = Endpoint::sshArguments("me@box", "/");
    ASSERT_EQ(arguments.size(), 18u);
    EXPECT_EQ(arguments[0], "-T");
    EXPECT_EQ(arguments[15], "--");
    EXPECT_EQ(arguments[16], "me@box");
    EXPECT_EQ(arguments[17],
              "export PATH=\"$HOME/.local/bin:/opt/homebrew/bin:/usr/local/bin:$PATH\"; exec codex app-server proxy --sock "
              "\"${CODEX_HOME:-$HOME/.codex}/app-server-control/app-server-control.sock\"");
    EXPECT_TRUE(Endpoint::sshArguments("box", "/home/o'k").back().ends_with(
        "--sock '/home/o'\"'\"'k/app-server-control/app-server-control.sock'"));
}

void makeSocket(const std::filesystem::path& path, mode_t mode) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ::chmod(path.c_str(), mode);
}

TEST(CodexApprovalEndpoint, ControlSocketTrust) {
    testing::TempFolder folder("cxs");
    ::chmod(folder.path().c_str(), 0700);
    std::filesystem::create_directory(folder / "ok");
    ::chmod((folder / "ok").c_str(), 0700);
    makeSocket(folder / "ok/s.sock", 0600);
    EXPECT_TRUE(Endpoint::isTrustedSocket(folder / "ok/s.sock"));
    std::filesystem::create_symlink(folder / "ok/s.sock", folder / "link.sock");
    EXPECT_TRUE(Endpoint::isTrustedSocket(folder / "link.sock"));

    makeSocket(folder / "ok/wide.sock", 0660);
    EXPECT_FALSE(Endpoint::isTrustedSocket(folder / "ok/wide.sock"));
    std::filesystem::create_directory(folder / "group");
    ::chmod((folder / "group").c_str(), 0770);
    makeSocket(folder / "group/s.sock", 0600);
    EXPECT_FALSE(Endpoint::isTrustedSocket(folder / "group/s.sock"));
    testing::writeFile(folder / "ok/file", "x");
    ::chmod((folder / "ok/file").c_str(), 0600);
    EXPECT_FALSE(Endpoint::isTrustedSocket(folder / "ok/file"));
    EXPECT_FALSE(Endpoint::isTrustedSocket(folder / "ok/missing.sock"));
    makeSocket(folder / "ok/other.sock", 0600);
    ASSERT_EQ(::chown((folder / "ok/other.sock").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(Endpoint::isTrustedSocket(folder / "ok/other.sock"));
}

TEST(CodexApprovalEndpoint, LocatesTheFirstExecutable) {
    testing::TempFolder home;
    testing::writeFile(home / ".local/bin/codex", "#!/bin/sh\n");
    EXPECT_NE(Endpoint::locateCodexExecutable(home.path()), std::optional(home / ".local/bin/codex"));
    ::chmod((home / ".local/bin/codex").c_str(), 0755);
    EXPECT_EQ(Endpoint::locateCodexExecutable(home.path()), std::optional(home / ".local/bin/codex"));
}

}  // namespace
}  // namespace vazadar
