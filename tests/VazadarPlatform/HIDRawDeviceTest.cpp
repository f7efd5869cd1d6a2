#include "VazadarPlatform/HID/HIDRawDevice.hpp"

#include <cerrno>
#include <vector>

#include <gtest/gtest.h>

#include "VazadarPlatform/Net/SeqPacketSocket.hpp"
#include "VazadarPlatform/Tasks/FDPoll.hpp"
#include "VazadarPlatform/Tasks/WakeEvent.hpp"
#include "tests/support/TempFolder.hpp"

namespace vazadar {
namespace {

TEST(HIDRawDevice, CarriesOneReportPerMessageOverASocketAndSeesTheHangUp) {
    auto ends = SeqPacketSocket::pair();
    ASSERT_TRUE(ends);
    HIDRawDevice device(std::move(ends->first));
    UniqueFD peer = std::move(ends->second);
    EXPECT_TRUE(device.isSocket());

    const std::vector<uint8_t> first{0x11, 0xFF, 0x03}, second{0x14, 1, 2, 3, 4};
    ASSERT_EQ(device.write(first), first.size());
    ASSERT_EQ(device.write(second), second.size());
    std::vector<uint8_t> buffer(64);
    PollItem items[1] = {{peer.get()}};
    ASSERT_EQ(pollFDs(items, -1), 1);
    PacketRead read = SeqPacketSocket::receive(peer.get(), buffer);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + static_cast<long>(read.size)), first);
    read = SeqPacketSocket::receive(peer.get(), buffer);
    EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + static_cast<long>(read.size)), second);

    read = device.read(buffer);
    EXPECT_EQ(read.size, 0u);
    EXPECT_FALSE(read.ended);  // nothing waiting yet

    peer.reset();
    PollItem mine[1] = {{device.fd()}};
    ASSERT_EQ(pollFDs(mine, -1), 1);
    EXPECT_TRUE(mine[0].ready());
    EXPECT_TRUE(device.read(buffer).ended);
    EXPECT_FALSE(device.write(first).has_value());
}

TEST(HIDRawDevice, ExclusiveLockRefusesASecondHolderUntilUnlocked) {
    testing::TempFolder temp("vz-hidraw");
    const auto path = temp / "hidraw";
    testing::writeFile(path, "x");
    auto a = HIDRawDevice::open(path);
    auto b = HIDRawDevice::open(path);
    ASSERT_TRUE(a && b);
    HIDRawDevice first(std::move(*a)), second(std::move(*b));
    EXPECT_FALSE(first.isSocket());
    EXPECT_EQ(first.lockExclusive(), 0);
    EXPECT_EQ(second.lockExclusive(), EWOULDBLOCK);
    first.unlock();
    EXPECT_EQ(second.lockExclusive(), 0);
    EXPECT_EQ(HIDRawDevice::open(path.string() + "-missing").error(), ENOENT);
}

TEST(WakeEvent, WakesAPollUntilDrained) {
    WakeEvent wake;
    ASSERT_TRUE(wake.valid());
    wake.signal();
    wake.signal();
    PollItem items[1] = {{wake.fd()}};
    ASSERT_EQ(pollFDs(items, -1), 1);
    EXPECT_TRUE(items[0].readable);
    wake.drain();
    EXPECT_EQ(pollFDs(items, 0), 0);
    EXPECT_FALSE(items[0].readable);
}

}  // namespace
}  // namespace vazadar
