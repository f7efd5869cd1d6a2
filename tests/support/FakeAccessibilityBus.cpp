#include "tests/support/FakeAccessibilityBus.hpp"

#include <systemd/sd-bus.h>

#include "VazadarPlatform/System/SDBusConnection.hpp"

namespace vazadar::testing {

namespace {
constexpr const char* objectPath = "/org/a11y/bus";
}  // namespace

struct FakeAccessibilityBus::Peer {
    std::string busAddress;
    bool enabled = false;
    sd_bus_slot* busSlot = nullptr;
    sd_bus_slot* statusSlot = nullptr;

    static int getAddress(sd_bus_message* message, void* userdata, sd_bus_error*) {
        return sd_bus_reply_method_return(message, "s", static_cast<Peer*>(userdata)->busAddress.c_str());
    }
    static int isEnabled(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* userdata,
                         sd_bus_error*) {
        return sd_bus_message_append(reply, "b", static_cast<int>(static_cast<Peer*>(userdata)->enabled));
    }
};

namespace {

const sd_bus_vtable busTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetAddress", "", "s", &FakeAccessibilityBus::Peer::getAddress, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable statusTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("IsEnabled", "b", &FakeAccessibilityBus::Peer::isEnabled, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_VTABLE_END,
};

}  // namespace

FakeAccessibilityBus::FakeAccessibilityBus(const std::string& address, std::string busAddress, bool enabled)
    : peer_(std::make_unique<Peer>()) {
    peer_->busAddress = std::move(busAddress);
    peer_->enabled = enabled;
    auto connection = SDBusConnection::open(address, "fake-a11y-bus");
    if (!connection) return;
    connection_ = std::move(*connection);
    ready_ = connection_->queue().sync([this] {
        sd_bus* bus = connection_->bus();
        bool ok = sd_bus_add_object_vtable(bus, &peer_->busSlot, objectPath, "org.a11y.Bus", busTable, peer_.get()) >= 0 &&
                  sd_bus_add_object_vtable(bus, &peer_->statusSlot, objectPath, "org.a11y.Status", statusTable,
                                           peer_.get()) >= 0 &&
                  sd_bus_request_name(bus, "org.a11y.Bus", 0) >= 0;
        connection_->pump();
        return ok;
    });
}

FakeAccessibilityBus::~FakeAccessibilityBus() {
    thaw();
    if (!connection_) return;
    connection_->queue().sync([this] {
        peer_->busSlot = sd_bus_slot_unref(peer_->busSlot);
        peer_->statusSlot = sd_bus_slot_unref(peer_->statusSlot);
    });
    connection_.reset();
}

void FakeAccessibilityBus::setEnabled(bool enabled) {
    connection_->queue().sync([&] {
        peer_->enabled = enabled;
        sd_bus_emit_properties_changed(connection_->bus(), objectPath, "org.a11y.Status", "IsEnabled", nullptr);
        connection_->pump();
    });
}

void FakeAccessibilityBus::freeze() {
    if (frozen_) return;
    frozen_.emplace();
    connection_->queue().async([until = frozen_->get_future().share()] { until.wait(); });
}

void FakeAccessibilityBus::thaw() {
    if (!frozen_) return;
    frozen_->set_value();
    frozen_.reset();
}

}  // namespace vazadar::testing
