#include "VazadarPlatform/System/LogindMonitor.hpp"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <utility>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include "VazadarPlatform/Base/UniqueFD.hpp"
#include "VazadarPlatform/System/AppLogSink.hpp"
#include "VazadarPlatform/System/SDBusConnection.hpp"
#include "VazadarPlatform/Tasks/QueueCheck.hpp"

namespace vazadar {

namespace {

constexpr const char* loginService = "org.freedesktop.login1";
constexpr const char* managerPath = "/org/freedesktop/login1";
constexpr const char* managerInterface = "org.freedesktop.login1.Manager";
constexpr const char* sessionInterface = "org.freedesktop.login1.Session";

void log(const std::string& line) { writeSystemLog("com.vazadar.app", "logind", line, LogLevel::info); }

std::atomic<bool> unavailableLogged{false};

void logUnavailable(const std::string& why) {
    if (unavailableLogged.exchange(true)) return;
    log("logind: not available (" + why + "); the keypad is not handed back around sleep and the screen lock is not followed");
}

struct BusError {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    ~BusError() { sd_bus_error_free(&error); }
    std::string text(int r) const {
        if (error.message) return error.message;
        if (error.name) return error.name;
        return std::strerror(r < 0 ? -r : r);
    }
};

struct Message {
    sd_bus_message* message = nullptr;
    ~Message() { sd_bus_message_unref(message); }
};

std::optional<std::string> loginServiceMissing(sd_bus* bus) {
    BusError error;
    Message reply;
    int r = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                               &error.error, &reply.message, "s", loginService);
    if (r < 0) return error.text(r);
    int owned = 0;
    if (sd_bus_message_read(reply.message, "b", &owned) < 0 || !owned) return std::string(loginService) + " is not on the bus";
    return std::nullopt;
}

// The session of this process: XDG_SESSION_ID when set, else the session of our process id.
std::expected<std::string, std::string> findSessionPath(sd_bus* bus) {
    BusError error;
    Message reply;
    const char* id = std::getenv("XDG_SESSION_ID");
    int r = (id && *id) ? sd_bus_call_method(bus, loginService, managerPath, managerInterface, "GetSession", &error.error,
                                             &reply.message, "s", id)
                        : sd_bus_call_method(bus, loginService, managerPath, managerInterface, "GetSessionByPID",
                                             &error.error, &reply.message, "u", static_cast<uint32_t>(getpid()));
    if (r < 0) return std::unexpected(error.text(r));
    const char* path = nullptr;
    if ((r = sd_bus_message_read(reply.message, "o", &path)) < 0 || !path) return std::unexpected(std::strerror(-r));
    return std::string(path);
}

std::optional<bool> readFlag(sd_bus* bus, const std::string& sessionPath, const char* name) {
    BusError error;
    int value = 0;
    if (sd_bus_get_property_trivial(bus, loginService, sessionPath.c_str(), sessionInterface, name, &error.error, 'b',
                                    &value) < 0)
        return std::nullopt;
    return value != 0;
}

std::optional<LoginSessionState> readSessionState(sd_bus* bus, const std::string& sessionPath) {
    auto locked = readFlag(bus, sessionPath, "LockedHint");
    auto active = readFlag(bus, sessionPath, "Active");
    if (!locked || !active) return std::nullopt;
    return LoginSessionState{*locked, *active};
}

std::expected<UniqueFD, std::string> takeInhibitor(sd_bus* bus, const std::string& who, const std::string& why) {
    BusError error;
    Message reply;
    int r = sd_bus_call_method(bus, loginService, managerPath, managerInterface, "Inhibit", &error.error, &reply.message,
                               "ssss", "sleep", who.c_str(), why.c_str(), "delay");
    if (r < 0) return std::unexpected(error.text(r));
    int fd = -1;
    if ((r = sd_bus_message_read(reply.message, "h", &fd)) < 0) return std::unexpected(std::strerror(-r));
    // The message owns its descriptor; keep our own copy.
    int copy = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (copy < 0) return std::unexpected(std::strerror(errno));
    return UniqueFD(copy);
}

}  // namespace

struct LogindMonitor::State {
    Handlers handlers;
    Options options;
    std::unique_ptr<SDBusConnection> connection;
    std::weak_ptr<State> self;

    // Queue only.
    std::optional<std::string> sessionPath;
    sd_bus_slot* sleepSlot = nullptr;
    sd_bus_slot* lockSlot = nullptr;
    sd_bus_slot* unlockSlot = nullptr;
    sd_bus_slot* propertiesSlot = nullptr;
    sd_bus_slot* shutdownSlot = nullptr;
    UniqueFD inhibitor;
    bool sleeping = false;
    uint64_t sleepGeneration = 0;

    // Read from any thread.
    mutable std::mutex mutex;
    LoginSessionState session;
    bool holdsInhibitor = false;
    bool closed = false;

    ~State() { shutdown(); }

    SerialQueue& queue() { return connection->queue(); }
    sd_bus* bus() { return connection->bus(); }

    bool begin();
    void followSession();
    void shutdown();
    void post(std::function<void()> work);
    void setInhibitor(UniqueFD fd);
    void retakeInhibitor();
    void handBack(uint64_t generation);
    void prepareForSleep(bool sleeping);
    void reportLock(bool locked);
    void reportActive(bool active);
    void propertiesChanged(sd_bus_message* message);

    static int onPrepareForSleep(sd_bus_message* message, void* userdata, sd_bus_error*);
    static int onPrepareForShutdown(sd_bus_message* message, void* userdata, sd_bus_error*);
    static int onLock(sd_bus_message*, void* userdata, sd_bus_error*);
    static int onUnlock(sd_bus_message*, void* userdata, sd_bus_error*);
    static int onPropertiesChanged(sd_bus_message* message, void* userdata, sd_bus_error*);
};

bool LogindMonitor::State::begin() {
    VAZADAR_DCHECK_ON(queue());
    if (auto missing = loginServiceMissing(bus())) {
        logUnavailable(*missing);
        return false;
    }
    // Only logind's own signals: the bus checks the sender against the name's owner.
    int r = sd_bus_match_signal(bus(), &sleepSlot, loginService, managerPath, managerInterface, "PrepareForSleep",
                                &State::onPrepareForSleep, this);
    if (r < 0) {
        logUnavailable(std::string("PrepareForSleep: ") + std::strerror(-r));
        return false;
    }
    if (handlers.willPowerOff) {
        r = sd_bus_match_signal(bus(), &shutdownSlot, loginService, managerPath, managerInterface, "PrepareForShutdown",
                                &State::onPrepareForShutdown, this);
        if (r < 0) log(std::string("logind: PrepareForShutdown is not followed (") + std::strerror(-r) + ")");
    }
    if (handlers.willSleep) {
        if (auto taken = takeInhibitor(bus(), options.who, options.why)) setInhibitor(std::move(*taken));
        else log("logind: the sleep inhibitor was refused (" + taken.error() + "); the keypad is not handed back before sleep");
    }

    if (handlers.lockChanged || handlers.activeChanged) followSession();
    connection->pump();
    return true;
}

void LogindMonitor::State::followSession() {
    auto path = findSessionPath(bus());
    if (!path) {
        log("logind: no login session of ours (" + path.error() + "); the screen lock is not followed");
    } else if (auto state = readSessionState(bus(), *path)) {
        sessionPath = *path;
        {
            std::lock_guard lock(mutex);
            session = *state;
        }
        sd_bus_match_signal(bus(), &lockSlot, loginService, path->c_str(), sessionInterface, "Lock", &State::onLock, this);
        sd_bus_match_signal(bus(), &unlockSlot, loginService, path->c_str(), sessionInterface, "Unlock", &State::onUnlock,
                            this);
        sd_bus_match_signal(bus(), &propertiesSlot, loginService, path->c_str(), "org.freedesktop.DBus.Properties",
                            "PropertiesChanged", &State::onPropertiesChanged, this);
    }
}

void LogindMonitor::State::shutdown() {
    {
        std::lock_guard lock(mutex);
        if (closed) return;
        closed = true;
    }
    if (!connection) return;
    queue().sync([this] {
        for (sd_bus_slot** slot : {&sleepSlot, &lockSlot, &unlockSlot, &propertiesSlot, &shutdownSlot})
            *slot = sd_bus_slot_unref(*slot);
        setInhibitor(UniqueFD());
        connection->close();
    });
    connection.reset();
}

void LogindMonitor::State::post(std::function<void()> work) {
    std::lock_guard lock(mutex);
    if (!closed && connection) queue().async(std::move(work));
}

void LogindMonitor::State::setInhibitor(UniqueFD fd) {
    // The one given up closes last, so nobody sees it gone while the flag still says held.
    UniqueFD previous = std::exchange(inhibitor, std::move(fd));
    std::lock_guard lock(mutex);
    holdsInhibitor = inhibitor.valid();
}

void LogindMonitor::State::retakeInhibitor() {
    if (inhibitor.valid() || !bus() || !handlers.willSleep) return;
    if (auto taken = takeInhibitor(bus(), options.who, options.why)) setInhibitor(std::move(*taken));
    else log("logind: the sleep inhibitor could not be taken again (" + taken.error() + ")");
}

void LogindMonitor::State::handBack(uint64_t generation) {
    VAZADAR_DCHECK_ON(queue());
    // A hand-back that comes after the wake belongs to a sleep that is over.
    if (!sleeping || generation != sleepGeneration) return;
    setInhibitor(UniqueFD());
}

void LogindMonitor::State::prepareForSleep(bool start) {
    VAZADAR_DCHECK_ON(queue());
    if (start) {
        if (sleeping) return;
        sleeping = true;
        const uint64_t generation = ++sleepGeneration;
        if (!handlers.willSleep) {
            handBack(generation);
            return;
        }
        auto once = std::make_shared<std::atomic<bool>>(false);
        std::weak_ptr<State> weak = self;
        handlers.willSleep([weak, once, generation] {
            if (once->exchange(true)) return;
            auto state = weak.lock();
            if (!state) return;
            State* raw = state.get();
            // The queue stops before the state goes, so the raw pointer outlives the work.
            state->post([raw, generation] { raw->handBack(generation); });
        });
        return;
    }
    if (!sleeping) return;
    sleeping = false;
    retakeInhibitor();
    if (handlers.didWake) handlers.didWake();
}

void LogindMonitor::State::reportLock(bool locked) {
    {
        std::lock_guard lock(mutex);
        if (session.lockedHint == locked) return;
        session.lockedHint = locked;
    }
    if (handlers.lockChanged) handlers.lockChanged(locked);
}

void LogindMonitor::State::reportActive(bool active) {
    {
        std::lock_guard lock(mutex);
        if (session.active == active) return;
        session.active = active;
    }
    if (handlers.activeChanged) handlers.activeChanged(active);
}

void LogindMonitor::State::propertiesChanged(sd_bus_message* message) {
    const char* interface = nullptr;
    if (sd_bus_message_read(message, "s", &interface) < 0 || !interface || std::strcmp(interface, sessionInterface) != 0)
        return;
    std::optional<bool> locked, active;
    if (sd_bus_message_enter_container(message, 'a', "{sv}") < 0) return;
    while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
        const char* name = nullptr;
        if (sd_bus_message_read(message, "s", &name) < 0 || !name) return;
        std::optional<bool>* target = std::strcmp(name, "LockedHint") == 0 ? &locked
                                      : std::strcmp(name, "Active") == 0   ? &active
                                                                           : nullptr;
        int value = 0;
        if (target && sd_bus_message_enter_container(message, 'v', "b") > 0) {
            if (sd_bus_message_read(message, "b", &value) < 0) return;
            sd_bus_message_exit_container(message);
            *target = value != 0;
        } else if (sd_bus_message_skip(message, "v") < 0) {
            return;
        }
        sd_bus_message_exit_container(message);
    }
    sd_bus_message_exit_container(message);
    // Properties announced without their value are read again.
    if (sd_bus_message_enter_container(message, 'a', "s") > 0) {
        const char* name = nullptr;
        while (sd_bus_message_read(message, "s", &name) > 0) {
            if (std::strcmp(name, "LockedHint") == 0 && !locked) locked = readFlag(bus(), *sessionPath, "LockedHint");
            if (std::strcmp(name, "Active") == 0 && !active) active = readFlag(bus(), *sessionPath, "Active");
        }
        sd_bus_message_exit_container(message);
    }
    if (locked) reportLock(*locked);
    if (active) reportActive(*active);
}

int LogindMonitor::State::onPrepareForSleep(sd_bus_message* message, void* userdata, sd_bus_error*) {
    int start = 0;
    if (sd_bus_message_read(message, "b", &start) >= 0) static_cast<State*>(userdata)->prepareForSleep(start != 0);
    return 0;
}

int LogindMonitor::State::onPrepareForShutdown(sd_bus_message* message, void* userdata, sd_bus_error*) {
    int start = 0;
    auto* state = static_cast<State*>(userdata);
    if (sd_bus_message_read(message, "b", &start) >= 0 && start && state->handlers.willPowerOff)
        state->handlers.willPowerOff();
    return 0;
}

int LogindMonitor::State::onLock(sd_bus_message*, void* userdata, sd_bus_error*) {
    static_cast<State*>(userdata)->reportLock(true);
    return 0;
}

int LogindMonitor::State::onUnlock(sd_bus_message*, void* userdata, sd_bus_error*) {
    static_cast<State*>(userdata)->reportLock(false);
    return 0;
}

int LogindMonitor::State::onPropertiesChanged(sd_bus_message* message, void* userdata, sd_bus_error*) {
    static_cast<State*>(userdata)->propertiesChanged(message);
    return 0;
}

std::unique_ptr<LogindMonitor> LogindMonitor::start(Handlers handlers, Options options) {
    auto connection = SDBusConnection::open(options.busAddress, "com.vazadar.logind", options.callTimeout);
    if (!connection) {
        logUnavailable(connection.error());
        return nullptr;
    }
    auto state = std::make_shared<State>();
    state->handlers = std::move(handlers);
    state->options = std::move(options);
    state->connection = std::move(*connection);
    state->self = state;
    if (!state->queue().sync([&] { return state->begin(); })) return nullptr;
    return std::unique_ptr<LogindMonitor>(new LogindMonitor(std::move(state)));
}

LogindMonitor::~LogindMonitor() { state_->shutdown(); }

LoginSessionState LogindMonitor::sessionState() const {
    std::lock_guard lock(state_->mutex);
    return state_->session;
}

bool LogindMonitor::followsSession() const {
    return state_->connection && state_->queue().sync([this] { return state_->sessionPath.has_value(); });
}

bool LogindMonitor::holdsInhibitor() const {
    std::lock_guard lock(state_->mutex);
    return state_->holdsInhibitor;
}

std::optional<LoginSessionState> LogindMonitor::readSession(const std::optional<std::string>& busAddress,
                                                            double callTimeout) {
    auto connection = SDBusConnection::open(busAddress, "com.vazadar.logind-read", callTimeout);
    if (!connection) return std::nullopt;
    SDBusConnection& bus = **connection;
    return bus.queue().sync([&]() -> std::optional<LoginSessionState> {
        if (loginServiceMissing(bus.bus())) return std::nullopt;
        auto path = findSessionPath(bus.bus());
        if (!path) return std::nullopt;
        return readSessionState(bus.bus(), *path);
    });
}

}  // namespace vazadar
