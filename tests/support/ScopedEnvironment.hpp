#pragma once
// Environment variables set or unset for a while; each comes back as it was when the value goes.
#include <map>
#include <optional>
#include <string>

namespace vazadar::testing {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    // Sets `name` to `value`, or unsets it when `value` is nullopt.
    ScopedEnvironment(const std::string& name, std::optional<std::string> value) { change(name, std::move(value)); }
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void set(const std::string& name, const std::string& value) { change(name, value); }
    void unset(const std::string& name) { change(name, std::nullopt); }

private:
    void change(const std::string& name, std::optional<std::string> value);

    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace vazadar::testing
