#include "VazadarPlatform/Accessibility/AccessibilityTrustProbe.hpp"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <expected>
#include <memory>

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

// The session bus, opened as a client with the call time-out set.
std::expected<BusHandle, std::string> openSession(const AccessibilityTrustProbe::Options& options) {
    sd_bus* raw = nullptr;
    int r = 0;
    const sd_bus_error none = SD_BUS_ERROR_NULL;
    if (!options.sessionBusAddress) {
        if ((r = sd_bus_open_user(&raw)) < 0) return std::unexpected(describe("session bus", r, none));
        BusHandle bus(raw);
        return bus;
    }
    if ((r = sd_bus_new(&raw)) < 0) return std::unexpected(describe("session bus", r, none));
    BusHandle bus(raw);
    if ((r = sd_bus_set_address(raw, options.sessionBusAddress->c_str())) < 0 ||
        (r = sd_bus_set_bus_client(raw, 1)) < 0)
        return std::unexpected(describe("session bus", r, none));
    return bus;
}

}  // namespace

AccessibilityTrustProbe::Result AccessibilityTrustProbe::check(const Options& options) {
    Result result;
    const double timeout = std::isfinite(options.callTimeout) ? std::clamp(options.callTimeout, 0.001, 60.0) : 0.5;
    const auto microseconds = static_cast<uint64_t>(std::llround(timeout * 1e6));

    auto opened = openSession(options);
    if (!opened) {
        result.problem = opened.error();
        return result;
    }
    sd_bus* bus = opened->get();
    sd_bus_set_method_call_timeout(bus, microseconds);
    if (options.sessionBusAddress) {
        if (int r = sd_bus_start(bus); r < 0) {
            result.problem = describe("session bus", r, SD_BUS_ERROR_NULL);
            return result;
        }
    }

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
