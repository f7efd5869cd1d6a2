#include <gtest/gtest.h>

#include "Vazadar/VazadarApp/Controller/RemoteStreamSet.hpp"

using namespace vazadar;

namespace {

struct StreamLog {
    std::vector<std::string> events;
};

class LoggedStream final : public RemoteEventStreaming {
public:
    LoggedStream(std::shared_ptr<StreamLog> log, std::string name) : log_(std::move(log)), name_(std::move(name)) {}
    void setOnEvent(std::function<void(HookEvent)>) override {}
    void setOnStateChange(std::function<void(RemoteStreamState)> handler) override { onState = std::move(handler); }
    void start() override {
        log_->events.push_back("start " + name_);
        if (onState) onState(RemoteStreamState::connected());
    }
    void stop() override { log_->events.push_back("stop " + name_); }
    std::function<void(RemoteStreamState)> onState;

private:
    std::shared_ptr<StreamLog> log_;
    std::string name_;
};

class LoggedMaker final : public RemoteEventStreamMaking {
public:
    explicit LoggedMaker(std::shared_ptr<StreamLog> log) : log_(std::move(log)) {}
    std::expected<std::unique_ptr<RemoteEventStreaming>, std::string> make(const std::string& host,
                                                                           const std::vector<std::string>& homes) override {
        if (host == "broken") return std::unexpected("The host broken is not reachable.");
        std::string name = host;
        for (const auto& h : homes) name += ":" + h;
        return std::make_unique<LoggedStream>(log_, name);
    }

private:
    std::shared_ptr<StreamLog> log_;
};

}  // namespace

TEST(RemoteStreamSet, KeepsUnchangedHostsAndRemakesHostsWhoseHomesChanged) {
    auto log = std::make_shared<StreamLog>();
    RemoteStreamSet set(std::make_shared<LoggedMaker>(log));
    std::vector<std::pair<std::string, RemoteStreamState>> states;
    RemoteStreamSet::Callbacks callbacks;
    callbacks.onState = [&](const std::string& host, uint64_t, RemoteStreamState state) { states.emplace_back(host, state); };

    auto first = set.apply({"a", "b", "broken"}, {{"b", {"/h1"}}}, callbacks);
    EXPECT_EQ(first.started, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(first.failures, (std::map<std::string, std::string>{{"broken", "The host broken is not reachable."}}));
    EXPECT_EQ(log->events, (std::vector<std::string>{"start a", "start b:/h1"}));
    EXPECT_EQ(states.size(), 2u);

    log->events.clear();
    auto second = set.apply({"a", "b"}, {{"b", {"/h1", "/h2"}}}, callbacks);
    EXPECT_EQ(second.removed, (std::vector<std::string>{"b"}));
    EXPECT_EQ(second.started, (std::vector<std::string>{"b"}));
    EXPECT_EQ(log->events, (std::vector<std::string>{"stop b:/h1", "start b:/h1:/h2"}));

    log->events.clear();
    auto third = set.apply({"b"}, {{"b", {"/h1", "/h2"}}}, callbacks);
    EXPECT_EQ(third.removed, (std::vector<std::string>{"a"}));
    EXPECT_TRUE(third.started.empty());
    EXPECT_EQ(log->events, (std::vector<std::string>{"stop a"}));
    EXPECT_FALSE(set.has("a"));

    log->events.clear();
    set.stopAll();
    EXPECT_EQ(log->events, (std::vector<std::string>{"stop b:/h1:/h2"}));
    EXPECT_EQ(set.size(), 0u);
}

TEST(RemoteStreamSet, AReplacedStreamIsNoLongerCurrentForItsHost) {
    auto log = std::make_shared<StreamLog>();
    RemoteStreamSet set(std::make_shared<LoggedMaker>(log));
    std::vector<uint64_t> reports;
    RemoteStreamSet::Callbacks callbacks;
    callbacks.onState = [&](const std::string&, uint64_t stream, RemoteStreamState) { reports.push_back(stream); };
    set.apply({"a"}, {}, callbacks);
    ASSERT_EQ(reports.size(), 1u);
    const uint64_t first = reports[0];
    EXPECT_TRUE(set.isCurrent("a", first));

    EXPECT_TRUE(set.remove("a"));
    EXPECT_FALSE(set.remove("a"));
    EXPECT_FALSE(set.isCurrent("a", first));
    set.apply({"a"}, {}, callbacks);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[1], first);
    EXPECT_TRUE(set.isCurrent("a", reports[1]));
    EXPECT_FALSE(set.isCurrent("a", first));
    EXPECT_EQ(log->events, (std::vector<std::string>{"start a", "stop a", "start a"}));
}
