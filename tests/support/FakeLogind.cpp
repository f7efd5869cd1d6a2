#include "tests/support/FakeLogind.hpp"

#include <fcntl.h>
#include <poll.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <vector>

#include "VazadarPlatform/Base/UniqueFD.hpp"
#include "VazadarPlatform/System/SDBusConnection.hpp"

namespace vazadar::testing {

namespace {
constexpr const char* managerInterface = "org.freedesktop.login1.Manager";
constexpr const char* sessionInterface = "org.freedesktop.login1.Session";
}  // namespace

struct FakeLogind::Peer {
    bool lockedHint = false;
    bool active = true;
    std::vector<UniqueFD> inhibitorEnds;  // read ends
    sd_bus_slot* managerSlot = nullptr;
    sd_bus_slot* sessionSlot = nullptr;

    static int inhibit(sd_bus_message* message, void* userdata, sd_bus_error*) {
        auto* peer = static_cast<Peer*>(userdata);
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return -errno;
        peer->inhibitorEnds.emplace_back(ends[0]);
        // The reply carries a copy; ours goes, so the caller holds the only write end.
        int r = sd_bus_reply_method_return(message, "h", ends[1]);
        close(ends[1]);
        return r;
    }
    static int session(sd_bus_message* message, void*, sd_bus_error*) {
        return sd_bus_reply_method_return(message, "o", sessionPath);
    }
    static int flag(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply, void* userdata,
                    sd_bus_error*) {
        auto* peer = static_cast<Peer*>(userdata);
        int value = std::string(property) == "LockedHint" ? peer->lockedHint : peer->active;
        return sd_bus_message_append(reply, "b", value);
    }
};

namespace {

const sd_bus_vtable managerTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Inhibit", "ssss", "h", &FakeLogind::Peer::inhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetSession", "s", "o", &FakeLogind::Peer::session, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetSessionByPID", "u", "o", &FakeLogind::Peer::session, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("PrepareForSleep", "b", 0),
    SD_BUS_SIGNAL("PrepareForShutdown", "b", 0),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable sessionTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("LockedHint", "b", &FakeLogind::Peer::flag, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_PROPERTY("Active", "b", &FakeLogind::Peer::flag, 0, SD_BUS_VTABLE_PROPERTY_EMITS_CHANGE),
    SD_BUS_SIGNAL("Lock", "", 0),
    SD_BUS_SIGNAL("Unlock", "", 0),
    SD_BUS_VTABLE_END,
};

}  // namespace

FakeLogind::FakeLogind(const std::string& address, bool lockedHint, bool active) : peer_(std::make_unique<Peer>()) {
    peer_->lockedHint = lockedHint;
    peer_->active = active;
    auto connection = SDBusConnection::open(address, "fake-logind");
    if (!connection) return;
    connection_ = std::move(*connection);
    ready_ = connection_->queue().sync([this] {
        sd_bus* bus = connection_->bus();
        bool ok = sd_bus_add_object_vtable(bus, &peer_->managerSlot, "/org/freedesktop/login1", managerInterface,
                                           managerTable, peer_.get()) >= 0 &&
                  sd_bus_add_object_vtable(bus, &peer_->sessionSlot, sessionPath, sessionInterface, sessionTable,
                                           peer_.get()) >= 0 &&
                  sd_bus_request_name(bus, "org.freedesktop.login1", 0) >= 0;
        connection_->pump();
        return ok;
    });
}

FakeLogind::~FakeLogind() {
    thaw();
    if (!connection_) return;
    connection_->queue().sync([this] {
        peer_->managerSlot = sd_bus_slot_unref(peer_->managerSlot);
        peer_->sessionSlot = sd_bus_slot_unref(peer_->sessionSlot);
    });
    connection_.reset();
}

size_t FakeLogind::inhibitCalls() {
    return connection_->queue().sync([this] { return peer_->inhibitorEnds.size(); });
}

bool FakeLogind::inhibitorReleased(size_t index) {
    return connection_->queue().sync([&] {
        if (index >= peer_->inhibitorEnds.size()) return false;
        pollfd item{peer_->inhibitorEnds[index].get(), POLLIN, 0};
        return poll(&item, 1, 0) == 1 && (item.revents & POLLHUP);
    });
}

void FakeLogind::prepareForSleep(bool start) {
    connection_->queue().sync([&] {
        sd_bus_emit_signal(connection_->bus(), "/org/freedesktop/login1", managerInterface, "PrepareForSleep", "b",
                           static_cast<int>(start));
        connection_->pump();
    });
}

void FakeLogind::prepareForShutdown(bool start) {
    connection_->queue().sync([&] {
        sd_bus_emit_signal(connection_->bus(), "/org/freedesktop/login1", managerInterface, "PrepareForShutdown", "b",
                           static_cast<int>(start));
        connection_->pump();
    });
}

void FakeLogind::lock() {
    connection_->queue().sync([&] {
        sd_bus_emit_signal(connection_->bus(), sessionPath, sessionInterface, "Lock", "");
        connection_->pump();
    });
}

void FakeLogind::unlock() {
    connection_->queue().sync([&] {
        sd_bus_emit_signal(connection_->bus(), sessionPath, sessionInterface, "Unlock", "");
        connection_->pump();
    });
}

void FakeLogind::setLockedHint(bool locked) {
    connection_->queue().sync([&] {
        peer_->lockedHint = locked;
        sd_bus_emit_properties_changed(connection_->bus(), sessionPath, sessionInterface, "LockedHint", nullptr);
        connection_->pump();
    });
}

void FakeLogind::setActive(bool active) {
    connection_->queue().sync([&] {
        peer_->active = active;
        sd_bus_emit_properties_changed(connection_->bus(), sessionPath, sessionInterface, "Active", nullptr);
        connection_->pump();
    });
}

void FakeLogind::invalidateLockedHint(bool locked) {
    connection_->queue().sync([&] {
        peer_->lockedHint = locked;
        sd_bus_message* message = nullptr;
        sd_bus_message_new_signal(connection_->bus(), &message, sessionPath, "org.freedesktop.DBus.Properties",
                                  "PropertiesChanged");
        sd_bus_message_append(message, "sa{sv}as", sessionInterface, 0, 1, "LockedHint");
        sd_bus_send(connection_->bus(), message, nullptr);
        sd_bus_message_unref(message);
        connection_->pump();
    });
}

}  // namespace vazadar::testing

namespace vazadar::testing {

void FakeLogind::freeze() {
    if (frozen_) return;
    frozen_.emplace();
    connection_->queue().async([until = frozen_->get_future().share()] { until.wait(); });
}

void FakeLogind::thaw() {
    if (!frozen_) return;
    frozen_->set_value();
    frozen_.reset();
}

}  // namespace vazadar::testing
