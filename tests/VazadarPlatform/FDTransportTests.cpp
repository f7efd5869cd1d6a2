#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "VazadarPlatform/Base/UniqueFD.hpp"
#include "VazadarPlatform/Net/FDTransport.hpp"
#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "tests/support/WaitFor.hpp"

using namespace vazadar;

namespace {

struct Pair {
    int ours = -1;
    int theirs = -1;
    Pair() {
        int fds[2];
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds);
        ours = fds[0];
        theirs = fds[1];
        // Our end as accept4 leaves an accepted descriptor; the peer's reads block.
        ::fcntl(ours, F_SETFL, ::fcntl(ours, F_GETFL) | O_NONBLOCK);
    }
    ~Pair() {
        if (theirs >= 0) ::close(theirs);
    }
};

struct Received {
    std::optional<std::string> data;
    bool isComplete = false;
    bool failed = false;
};

std::future<Received> receiveOnce(SerialQueue& queue, const std::shared_ptr<FDTransport>& transport, size_t max) {
    auto promise = std::make_shared<std::promise<Received>>();
    auto future = promise->get_future();
    queue.sync([&] {
        transport->receive(max, [promise](std::optional<std::string> data, bool isComplete, bool failed) {
            promise->set_value(Received{std::move(data), isComplete, failed});
        });
    });
    return future;
}

template <class T>
T await(std::future<T>& future) {
    EXPECT_EQ(future.wait_for(vazadar::testing::defaultWaitDuration), std::future_status::ready);
    return future.get();
}

std::string readExactly(int fd, size_t count) {
    std::string out;
    char buffer[65536];
    while (out.size() < count) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    return out;
}

}  // namespace

TEST(FDTransport, ReceivesBytesAndEndOfStream) {
    SerialQueue queue("test.transport");
    Pair pair;
    auto transport = std::make_shared<FDTransport>(UniqueFD(pair.ours));
    EXPECT_TRUE(transport->isUnixSocket());
    queue.sync([&] { transport->start(queue, [] {}); });

    ASSERT_EQ(::write(pair.theirs, "hello world", 11), 11);
    auto first = receiveOnce(queue, transport, 5);
    auto r1 = await(first);
    EXPECT_EQ(r1.data, std::optional<std::string>("hello"));
    EXPECT_FALSE(r1.isComplete);
    EXPECT_FALSE(r1.failed);

    auto second = receiveOnce(queue, transport, 64);
    EXPECT_EQ(await(second).data, std::optional<std::string>(" world"));

    ::shutdown(pair.theirs, SHUT_WR);
    auto end = receiveOnce(queue, transport, 64);
    auto r3 = await(end);
    EXPECT_FALSE(r3.data.has_value());
    EXPECT_TRUE(r3.isComplete);
    EXPECT_FALSE(r3.failed);
    queue.sync([&] { transport->cancel(); });
}

TEST(FDTransport, AdoptedDescriptorBecomesNonBlockingAndCloseOnExec) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    UniqueFD peer(fds[1]);
    auto transport = FDTransport::adopting(UniqueFD(fds[0]), false);
    EXPECT_FALSE(transport->isUnixSocket());
    EXPECT_NE(::fcntl(fds[0], F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(::fcntl(fds[0], F_GETFD) & FD_CLOEXEC, 0);
    transport->cancel();
}

// Reads share one buffer per queue thread: each delivers exactly its own bytes, whatever
// a larger earlier read (of this or another transport) left there.
TEST(FDTransport, ReadsOfSeveralSizesDeliverOnlyTheirBytes) {
    SerialQueue queue("test.transport");
    Pair big, small;
    auto first = std::make_shared<FDTransport>(UniqueFD(big.ours));
    auto second = std::make_shared<FDTransport>(UniqueFD(small.ours));
    queue.sync([&] {
        first->start(queue, [] {});
        second->start(queue, [] {});
    });
    const std::string large(40000, 'L');
    ASSERT_EQ(::write(big.theirs, large.data(), large.size()), static_cast<ssize_t>(large.size()));
    std::string got;
    while (got.size() < large.size()) {
        auto part = receiveOnce(queue, first, 65536);
        auto received = await(part);
        ASSERT_TRUE(received.data);
        got += *received.data;
    }
    EXPECT_EQ(got, large);
    struct Case {
        std::string bytes;
        size_t max;
        std::string expected;
    };
    const std::vector<Case> cases = {{"abc", 65536, "abc"}, {"defgh", 2, "de"}, {"", 100000, "fgh"}, {"z", 1, "z"}};
    for (const auto& c : cases) {
        if (!c.bytes.empty()) {
            ASSERT_EQ(::write(small.theirs, c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
        }
        auto future = receiveOnce(queue, second, c.max);
        EXPECT_EQ(await(future).data, std::optional<std::string>(c.expected)) << c.max;
    }
    queue.sync([&] {
        first->cancel();
        second->cancel();
    });
}

TEST(FDTransport, SecondReceiveReplacesTheFirst) {
    SerialQueue queue("test.transport");
    Pair pair;
    auto transport = std::make_shared<FDTransport>(UniqueFD(pair.ours));
    queue.sync([&] { transport->start(queue, [] {}); });
    bool firstCalled = false;
    queue.sync([&] { transport->receive(16, [&](auto, bool, bool) { firstCalled = true; }); });
    auto second = receiveOnce(queue, transport, 16);
    ASSERT_EQ(::write(pair.theirs, "x", 1), 1);
    EXPECT_EQ(await(second).data, std::optional<std::string>("x"));
    queue.sync([&] { transport->cancel(); });
    EXPECT_FALSE(firstCalled);
}

TEST(FDTransport, SendsInOrderAndAsynchronously) {
    SerialQueue queue("test.transport");
    Pair pair;
    auto transport = std::make_shared<FDTransport>(UniqueFD(pair.ours));
    std::vector<int> order;
    std::promise<void> done;
    queue.sync([&] {
        transport->start(queue, [] {});
        transport->send("a", [&](bool failed) { EXPECT_FALSE(failed); order.push_back(1); });
        transport->send("b", [&](bool failed) { EXPECT_FALSE(failed); order.push_back(2); });
        // Completions are never called inside send.
        EXPECT_TRUE(order.empty());
        transport->send("c", [&](bool failed) { EXPECT_FALSE(failed); order.push_back(3); done.set_value(); });
    });
    auto future = done.get_future();
    await(future);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(readExactly(pair.theirs, 3), "abc");
    queue.sync([&] { transport->cancel(); });
}

TEST(FDTransport, LargeSendIsWrittenInPiecesAndOverflowGivesUp) {
    SerialQueue queue("test.transport");
    Pair pair;
    auto transport = std::make_shared<FDTransport>(UniqueFD(pair.ours));
    const std::string big(1 << 20, 'm');
    std::promise<bool> bigDone;
    std::mutex mutex;
    std::vector<bool> overflowResults;
    queue.sync([&] {
        transport->start(queue, [] {});
        transport->send(big, [&](bool failed) { bigDone.set_value(failed); });
    });
    // 200 KiB may wait behind the write in progress ...
    std::promise<bool> behindDone;
    queue.sync([&] { transport->send(std::string(200 * 1024, 'b'), [&](bool failed) { behindDone.set_value(failed); }); });
    // ... but not 100 KiB more: every queued send and this one fail, and the transport closes.
    std::promise<bool> overflowDone;
    queue.sync([&] { transport->send(std::string(100 * 1024, 'o'), [&](bool failed) { overflowDone.set_value(failed); }); });
    auto f1 = bigDone.get_future(), f2 = behindDone.get_future(), f3 = overflowDone.get_future();
    EXPECT_TRUE(await(f1));
    EXPECT_TRUE(await(f2));
    EXPECT_TRUE(await(f3));
    EXPECT_TRUE(transport->isCancelled());
    // The peer sees part of the big buffer, then the end.
    std::string got = readExactly(pair.theirs, big.size() + 1);
    EXPECT_LT(got.size(), big.size() + 200 * 1024);
}

TEST(FDTransport, LargeSendOnIdleTransportCompletes) {
    SerialQueue queue("test.transport");
    Pair pair;
    auto transport = std::make_shared<FDTransport>(UniqueFD(pair.ours));
    const std::string big(1 << 20, 'q');
    std::promise<bool> done;
    queue.sync([&] {
        transport->start(queue, [] {});
        transport->send(big, [&](bool failed) { done.set_value(failed); });
    });
    std::string got = readExactly(pair.theirs, big.size());
    auto f = done.get_future();
    EXPECT_FALSE(await(f));
    EXPECT_EQ(got, big);
    queue.sync([&] { transport->cancel(); });
}

TEST(FDTransport, CancelClosesTheDescriptor) {
    {
        Pair pair;
        auto transport = std::make_shared<FDTransport>(UniqueFD(pair.ours));
        transport->cancel();  // never started: closed at once
        char byte;
        EXPECT_EQ(::read(pair.theirs, &byte, 1), 0);
        transport->cancel();
    }
    SerialQueue queue("test.transport");
    Pair pair;
    auto transport = std::make_shared<FDTransport>(UniqueFD(pair.ours));
    bool called = false;
    queue.sync([&] {
        transport->start(queue, [] {});
        transport->receive(8, [&](auto, bool, bool) { called = true; });
        transport->cancel();
        transport->send("late", [&](bool) { called = true; });
    });
    char byte;
    EXPECT_EQ(::read(pair.theirs, &byte, 1), 0);
    queue.sync([] {});
    EXPECT_FALSE(called);
}

TEST(FDTransport, WriteErrorFailsQueuedSendsButKeepsTheTransport) {
    SerialQueue queue("test.transport");
    Pair pair;
    auto transport = std::make_shared<FDTransport>(UniqueFD(pair.ours));
    ::close(pair.theirs);
    pair.theirs = -1;
    std::promise<bool> done;
    queue.sync([&] {
        transport->start(queue, [] {});
        transport->send("x", [&](bool failed) { done.set_value(failed); });
    });
    auto f = done.get_future();
    EXPECT_TRUE(await(f));  // EPIPE, and no SIGPIPE kills the process
    EXPECT_FALSE(transport->isCancelled());
    queue.sync([&] { transport->cancel(); });
}
