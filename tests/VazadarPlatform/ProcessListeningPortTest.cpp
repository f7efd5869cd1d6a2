#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "VazadarPlatform/Net/ProcessListeningPort.hpp"

namespace vazadar {
namespace {

TEST(ProcessListeningPort, ParsesListenRowsOfOnePort) {
    const std::string table =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0100007F:1388 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 4242 1\n"
        "   1: 0100007F:1388 0100007F:9C40 01 00000000:00000000 00:00000000 00000000  1000        0 4343 1\n"
        "   2: 00000000000000000000000001000000:1388 00000000000000000000000000000000:0000 0A 0:0 00:0 0 1000 0 4444 1\n"
        "   3: 0100007F:1389 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 4545 1\n";
    EXPECT_EQ(parseListeningSocketInodes(table, 5000), (std::set<uint64_t>{4242, 4444}));
    EXPECT_TRUE(parseListeningSocketInodes(table, 5002).empty());
}

TEST(ProcessListeningPort, SeesThisProcessesOwnListener) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const uint16_t port = ntohs(address.sin_port);
    EXPECT_FALSE(processListensOnPort(::getpid(), port));  // bound, not listening yet
    ASSERT_EQ(::listen(fd, 1), 0);
    EXPECT_TRUE(processListensOnPort(::getpid(), port));
    EXPECT_FALSE(processListensOnPort(1, port));
    ::close(fd);
}

}  // namespace
}  // namespace vazadar
