#include "VazadarPlatform/Accessibility/AccessibilityTrustProbe.hpp"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <expected>
#include <memory>
#include <optional>
#include <string>

namespace vazadar {

namespace {

constexpr const char* busName = "org.a11y.Bus";
constexpr const char* busPath = "/org/a11y/bus";

struct BusCloser {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
using BusHandle = std::unique_ptr<sd_bus, BusCloser>;

std::string describe(const char* step, int r, const sd_bus_error& error) {
    std::string detail = error.message ? error.message : std::strerror(-r);
    return std::string("The accessibility bus could not be reached (") + step + ": " + detail + ").";
}

// The session bus's address: the given one, else the environment's, else the runtime folder's.
std::optional<std::string> sessionAddress(const AccessibilityTrustProbe::Options& options) {
    if (options.sessionBusAddress) return options.sessionBusAddress;
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return address;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return "unix:path=" + std::string(runtime) + "/bus";
    return std::nullopt;
}

// The session bus as a client, with the call time-out set before the Hello call, so a hung
// daemon costs no more than one time-out.
std::expected<BusHandle, std::string> openSession(const std::optional<std::string>& address, uint64_t microseconds) {
    if (!address) return std::unexpected("No session bus is known.");
    sd_bus* raw = nullptr;
    int r = 0;
    const sd_bus_error none = SD_BUS_ERROR_NULL;
    if ((r = sd_bus_new(&raw)) < 0) return std::unexpected(describe("session bus", r, none));
    BusHandle bus(raw);
    if ((r = sd_bus_set_address(raw, address->c_str())) < 0 || (r = sd_bus_set_bus_client(raw, 1)) < 0 ||
        (r = sd_bus_set_method_call_timeout(raw, microseconds)) < 0 || (r = sd_bus_start(raw)) < 0)
        return std::unexpected(describe("session bus", r, none));
    return bus;
}

}  // namespace

AccessibilityTrustProbe::Result AccessibilityTrustProbe::check(const Options& options) {
    Result result;
    const double timeout = std::isfinite(options.callTimeout) ? std::clamp(options.callTimeout, 0.001, 60.0) : 0.5;
    const auto microseconds = static_cast<uint64_t>(std::llround(timeout * 1e6));

    auto opened = openSession(sessionAddress(options), microseconds);
    if (!opened) {
        result.problem = opened.error();
        return result;
    }
    sd_bus* bus = opened->get();

    const char* preset = options.readEnvironment ? std::getenv("AT_SPI_BUS_ADDRESS") : nullptr;
    if (preset && *preset) {
        result.busReachable = true;
    } else {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        int r = sd_bus_call_method(bus, busName, busPath, "org.a11y.Bus", "GetAddress", &error, &reply, "");
        const char* address = nullptr;
        if (r >= 0) r = sd_bus_message_read(reply, "s", &address);
        if (r < 0) result.problem = describe("GetAddress", r, error);
        else if (!address || !*address) result.problem = "The accessibility bus has no address.";
        else result.busReachable = true;
        sd_bus_message_unref(reply);
        sd_bus_error_free(&error);
        if (!result.busReachable) return result;
    }

    sd_bus_error error = SD_BUS_ERROR_NULL;
    int enabled = 0;
    int r = sd_bus_get_property_trivial(bus, busName, busPath, "org.a11y.Status", "IsEnabled", &error, 'b', &enabled);
    if (r < 0) result.problem = describe("IsEnabled", r, error);
    else if (!enabled) result.problem = "Toolkit accessibility is switched off.";
    else result.enabled = true;
    sd_bus_error_free(&error);
    return result;
}

}  // namespace vazadar
