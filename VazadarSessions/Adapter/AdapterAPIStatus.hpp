#pragma once
// Whether the adapter API serves, as the settings page shows it.
#include <filesystem>

namespace vazadar {

struct AdapterAPIStatus {
    enum class Kind { off, serving, waitingForSocket };
    Kind kind = Kind::off;
    std::filesystem::path discoveryFile;  // serving only

    static AdapterAPIStatus off() { return {}; }
    static AdapterAPIStatus serving(std::filesystem::path file) { return {Kind::serving, std::move(file)}; }
    static AdapterAPIStatus waitingForSocket() { return {Kind::waitingForSocket, {}}; }

    bool operator==(const AdapterAPIStatus&) const = default;
};

}  // namespace vazadar
