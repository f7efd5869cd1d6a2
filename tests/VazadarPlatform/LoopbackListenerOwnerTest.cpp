#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "VazadarPlatform/Net/LoopbackListenerOwner.hpp"
#include "VazadarPlatform/Process/ProcessInfo.hpp"

using namespace vazadar;

TEST(LoopbackListenerOwner, ReadsTheListenersUserFromTheTable) {
    const std::string table =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0100007F:0CEA 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1001        0 1 1\n"
        "   1: 0100007F:1F90 0100007F:9C40 01 00000000:00000000 00:00000000 00000000  1002        0 2 1\n"
        "   2: 00000000:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1003        0 3 1\n"
        "   3: 0A00000F:2000 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1004        0 4 1\n";
    struct Case {
        uint16_t port;
        std::optional<uint32_t> uid;
    };
    for (const Case& c : {Case{0x0CEA, 1001}, Case{0x1F90, 1003}, Case{0x2000, {}}, Case{1, {}}}) {
        EXPECT_EQ(parseLoopbackListenerOwner(table, c.port), c.uid) << c.port;
    }
    const std::string v6 =
        "  sl  local_address                         remote_address                        st tx_queue rx_queue tr tm->when retrnsmt   uid\n"
        "   0: 0000000000000000FFFF00000100007F:0050 00000000000000000000000000000000:0000 0A 00000000:00000000 00:00000000 00000000   7\n";
    EXPECT_EQ(parseLoopbackListenerOwner(v6, 80), 7u);
}

TEST(LoopbackListenerOwner, FindsOurOwnListener) {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    EXPECT_EQ(loopbackListenerOwner(acceptor.local_endpoint().port()), effectiveUserID());
}
