#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "VazadarPlatform/Net/LoopbackListeningPorts.hpp"

namespace vazadar {
namespace {

int listenOn(const char* address, uint16_t& port, bool listen = true) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in in{};
    in.sin_family = AF_INET;
    ::inet_pton(AF_INET, address, &in.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&in), sizeof in) != 0) return -1;
    socklen_t length = sizeof in;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&in), &length);
    port = ntohs(in.sin_port);
    if (listen) ::listen(fd, 1);
    return fd;
}

TEST(LoopbackListeningPorts, ParsesLoopbackListenRowsOnly) {
    const std::string table =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0100007F:1388 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 4242 1\n"
        "   1: 0100007F:1389 0100007F:9C40 01 00000000:00000000 00:00000000 00000000  1000        0 4343 1\n"
        "   2: 00000000:138A 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 4444 1\n"
        "   3: 0100007F:03FF 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 4545 1\n"
        "   4: 0101007F:138B 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 4646 1\n"
        "   5: 0100007F:138C 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 4747 1\n";
    EXPECT_EQ(parseLoopbackListeningSockets(table), (std::map<uint64_t, uint16_t>{{4242, 5000}, {4747, 5004}}));
}

TEST(LoopbackListeningPorts, SeesThisProcessesLoopbackListenersOnly) {
    uint16_t first = 0, second = 0, wildcard = 0, bound = 0;
    int a = listenOn("127.0.0.1", first);
    int b = listenOn("127.0.0.1", second);
    int c = listenOn("0.0.0.0", wildcard);
    int d = listenOn("127.0.0.1", bound, false);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_GE(c, 0);
    ASSERT_GE(d, 0);
    auto ports = listeningLoopbackPorts(::getpid());
    EXPECT_TRUE(std::is_sorted(ports.begin(), ports.end()));
    auto has = [&](uint16_t port) { return std::find(ports.begin(), ports.end(), port) != ports.end(); };
    EXPECT_TRUE(has(first));
    EXPECT_TRUE(has(second));
    EXPECT_FALSE(has(wildcard));
    EXPECT_FALSE(has(bound));
    EXPECT_TRUE(listeningLoopbackPorts(0).empty());
    for (int fd : {a, b, c, d}) ::close(fd);
}

}  // namespace
}  // namespace vazadar
