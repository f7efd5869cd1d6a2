#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>

#include "VazadarPlatform/Net/LoopbackHTTPClient.hpp"

namespace vazadar {
namespace {

// A listener that takes connections into its backlog and never answers.
struct SilentListener {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    uint16_t port = 0;
    SilentListener() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd, 8);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(fd); }
};

TEST(LoopbackHTTPClient, DeadlinesAndCancellation) {
    SilentListener silent;
    LoopbackHTTPClient::Request request;
    request.port = silent.port;
    request.timeout = 0.1;
    auto fetched = LoopbackHTTPClient::fetch(request);
    ASSERT_FALSE(fetched);
    EXPECT_EQ(fetched.error(), LoopbackHTTPClient::Failure::timedOut);

    std::promise<LoopbackHTTPClient::Result> pending;
    {
        LoopbackHTTPClient client("test.loopback-http");
        request.timeout = 60;
        client.send(request, [&](LoopbackHTTPClient::Result result) { pending.set_value(std::move(result)); });
    }
    auto result = pending.get_future().get();
    ASSERT_FALSE(result) << "a call still running when the client goes ends";
    EXPECT_EQ(result.error(), LoopbackHTTPClient::Failure::cancelled);
}

TEST(LoopbackHTTPClient, NothingListening) {
    SilentListener closed;
    uint16_t port = closed.port;
    ::close(closed.fd);
    closed.fd = -1;
    LoopbackHTTPClient::Request request;
    request.port = port;
    auto fetched = LoopbackHTTPClient::fetch(request);
    ASSERT_FALSE(fetched);
    EXPECT_EQ(fetched.error(), LoopbackHTTPClient::Failure::connection);
}

}  // namespace
}  // namespace vazadar
