#include <gtest/gtest.h>

#include <sys/stat.h>

#include <mutex>

#include "Vazadar/VazadarApp/Shell/InstanceChannel.hpp"
#include "VazadarPlatform/Tasks/RunLoopMainQueue.hpp"
#include "tests/support/TempFolder.hpp"
#include "tests/support/WaitFor.hpp"

using namespace vazadar;
using namespace vazadar::testing;

namespace {

struct Received {
    std::vector<std::vector<std::string>> urls;
    int reopens = 0;
};

struct ChannelRig {
    TempFolder temp{"chan"};
    std::shared_ptr<RunLoopMainQueue> main = std::make_shared<RunLoopMainQueue>();
    Received received;
    std::unique_ptr<InstanceChannel> channel;

    ChannelRig() {
        auto listening = InstanceChannel::listen(
            temp.path(), *main,
            {.openURLs = [this](std::vector<std::string> urls) { received.urls.push_back(std::move(urls)); },
             .reopen = [this] { ++received.reopens; }});
        EXPECT_TRUE(listening.has_value()) << (listening ? "" : listening.error());
        if (listening) channel = std::move(*listening);
    }
    // Forwards, then waits until the owner handled `deliveries` messages.
    void forward(const std::vector<std::string>& urls) {
        auto sent = InstanceChannel::forward(temp.path(), urls);
        EXPECT_TRUE(sent.has_value()) << (sent ? "" : sent.error());
    }
    bool handled(size_t count) {
        return main->runUntil([&] { return received.urls.size() + static_cast<size_t>(received.reopens) >= count; }, defaultWaitLimit);
    }
};

}  // namespace

TEST(InstanceChannel, ForwardsOurURLsInOrderAndAShowRequestForAPlainReopen) {
    ChannelRig rig;
    struct stat status{};
    ASSERT_EQ(::stat((rig.temp / "open.sock").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    rig.forward({"vazadar://toggle", "https://example.com/x", "VAZADAR:menu"});
    ASSERT_TRUE(rig.handled(1));
    EXPECT_EQ(rig.received.urls, (std::vector<std::vector<std::string>>{{"vazadar://toggle", "VAZADAR:menu"}}));

    rig.forward({});
    ASSERT_TRUE(rig.handled(2));
    EXPECT_EQ(rig.received.reopens, 1);

    // Only foreign URLs: nothing is sent. The marker forward after it proves nothing came before.
    rig.forward({"https://example.com"});
    rig.forward({"vazadar://off"});
    ASSERT_TRUE(rig.handled(3));
    EXPECT_EQ(rig.received.urls.back(), std::vector<std::string>{"vazadar://off"});
    EXPECT_EQ(rig.received.urls.size() + static_cast<size_t>(rig.received.reopens), 3u);
}

TEST(InstanceChannel, ForwardingWithoutAnOwnerFailsQuickly) {
    TempFolder temp("chan");
    auto sent = InstanceChannel::forward(temp.path(), {"vazadar://on"}, 0.2);
    EXPECT_FALSE(sent.has_value());
}
