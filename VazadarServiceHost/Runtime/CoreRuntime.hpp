#pragma once
// The one JavaScriptCore runtime of the services helper. It opens the services database and
// the memory index, evaluates the domain core script once in a context of its own serial
// queue with the host object `__VazadarHost`, and calls the script's `VazadarCore` functions
// by dotted name with a JSON array of arguments, answering JSON text ("null" for no value).
// Only JSON text crosses; everything touching the context runs on `queue()`.
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>

#include "VazadarPlatform/Tasks/SerialQueue.hpp"
#include "VazadarServiceHost/Files/StatSourcing.hpp"
#include "VazadarServiceHost/Runtime/ClockHost.hpp"
#include "VazadarServiceHost/Runtime/CoreRuntimeError.hpp"
#include "VazadarServiceHost/SQL/SQLiteError.hpp"

namespace vazadar {

class FileHost;

class CoreRuntime {
public:
    struct Options {
        ClockHost clocks;
        // Empty: the application's prefix followed by ".servicehost.core".
        std::string queueLabel;
        // Null: the running system's.
        std::shared_ptr<StatSourcing> statSource;
    };
    using StartError = std::variant<CoreRuntimeError, SQLiteError>;
    static std::string describe(const StartError& error);

    // Opens both databases (fullfsync profile), reads the script and installs the context.
    static std::expected<std::unique_ptr<CoreRuntime>, StartError> create(const std::filesystem::path& script,
                                                                          const std::filesystem::path& database,
                                                                          const std::filesystem::path& indexDatabase,
                                                                          Options options = {});
    // Releases the context and closes the databases on the queue, then stops it.
    ~CoreRuntime();
    CoreRuntime(const CoreRuntime&) = delete;
    CoreRuntime& operator=(const CoreRuntime&) = delete;

    SerialQueue& queue() { return *queue_; }

    // On `queue()` only.
    std::expected<std::string, CoreRuntimeError> call(const std::string& name, const std::string& argumentsJSON);
    // From any other queue: waits for `queue()`. Never from `queue()` itself.
    std::expected<std::string, CoreRuntimeError> callSynchronized(const std::string& name, const std::string& argumentsJSON);
    // As callSynchronized, then hands the result text to `then` within the same hold of the
    // queue and gives its value; a failed call does not run `then`.
    template <class Then>
    auto call(const std::string& name, const std::string& argumentsJSON, Then&& then)
        -> std::expected<std::invoke_result_t<Then&, const std::string&>, CoreRuntimeError> {
        using R = std::invoke_result_t<Then&, const std::string&>;
        checkNotOnQueue();
        return queue_->sync([&]() -> std::expected<R, CoreRuntimeError> {
            auto result = call(name, argumentsJSON);
            if (!result) return std::unexpected(result.error());
            if constexpr (std::is_void_v<R>) {
                then(*result);
                return {};
            } else {
                return then(*result);
            }
        });
    }

    struct State;

private:
    friend class CoreRuntimeTestAccess;
    CoreRuntime();
    std::expected<void, CoreRuntimeError> install(const std::string& scriptText);
    void checkNotOnQueue() const;
    FileHost& fileHost();

    std::unique_ptr<SerialQueue> queue_;
    std::unique_ptr<State> state_;
};

}  // namespace vazadar
