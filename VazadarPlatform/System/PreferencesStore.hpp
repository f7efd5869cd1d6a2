#pragma once
// The user defaults store: a registration domain kept in memory (never written) under a
// persistent domain kept in one JSON file. Values are JSON values; data is a binary value,
// kept apart from strings.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

class PreferencesStore {
public:
    // Called with the key after its value really changed (stored, replaced or removed).
    using Observer = std::function<void(const std::string& key)>;

    // An in-memory store that writes nothing.
    PreferencesStore();
    // A store over `file`; loads it now. A missing file is an empty store.
    explicit PreferencesStore(std::filesystem::path file);
    PreferencesStore(const PreferencesStore&) = delete;
    PreferencesStore& operator=(const PreferencesStore&) = delete;

    // The process-wide store over AppPaths::preferencesFile(), created on first use.
    static std::shared_ptr<PreferencesStore> standard();

    // Merges `dictionary` (a JSON object) into the registration domain.
    void registerDefaults(const JSON& dictionary);

    // The stored value, else the registered one, else nullopt.
    std::optional<JSON> object(std::string_view key) const;
    // Typed reads: nullopt when the key holds nothing or its value does not convert.
    std::optional<std::string> string(std::string_view key) const;
    std::optional<std::vector<std::string>> stringArray(std::string_view key) const;  // every element a string
    std::optional<JSON> array(std::string_view key) const;
    std::optional<JSON> dictionary(std::string_view key) const;
    std::optional<std::string> data(std::string_view key) const;  // binary values only
    std::optional<int64_t> integer(std::string_view key) const;   // integers, and finite doubles truncated
    std::optional<double> number(std::string_view key) const;
    std::optional<bool> boolean(std::string_view key) const;      // Booleans, and numbers (non-zero is true)

    // Stores `value` in the persistent domain. Refused (false) when it holds a non-finite
    // number or null. Writing the value already stored changes nothing and notifies nobody.
    bool set(std::string_view key, JSON value);
    bool setData(std::string_view key, std::string_view bytes);
    // Stores every value in one replace of the file: all of them or none. Values already stored
    // change nothing; each key whose value changed is notified once, after the file was
    // replaced. A value that cannot be stored, or a file that cannot be written, changes
    // nothing and gives a whole sentence.
    std::expected<void, std::string> setValues(const std::map<std::string, JSON>& values);
    void remove(std::string_view key);
    // Whether the persistent domain holds a value for the key.
    bool hasStoredValue(std::string_view key) const;
    // The persistent domain.
    JSON storedValues() const;

    // Reads the file again after an outside edit and notifies the keys whose values changed;
    // returns them. A missing or unreadable file changes nothing.
    std::vector<std::string> reload();

    uint64_t addObserver(Observer observer);
    void removeObserver(uint64_t token);

    // The file, when there is one.
    const std::optional<std::filesystem::path>& file() const { return file_; }
    // The last load or save problem, a whole sentence; empty when none.
    std::string lastError() const;

    // Builds a data value.
    static JSON makeData(std::string_view bytes);

private:
    void notify(const std::string& key);
    // Writes the persistent domain; the sentence also becomes lastError().
    std::expected<void, std::string> saveLocked();
    void load();

    mutable std::mutex mutex_;
    std::optional<std::filesystem::path> file_;
    JSON registered_ = JSON::object();
    JSON stored_ = JSON::object();
    std::string lastError_;
    std::map<uint64_t, std::shared_ptr<Observer>> observers_;
    uint64_t nextObserver_ = 1;
};

// The file form of preference values: a data value is {"$data": base64}; an object key that
// begins with "$" gets one more "$" so nothing else can read as data.
JSON preferencesToFileForm(const JSON& value);
// The inverse; nullopt when a "$data" member is not valid base64.
std::optional<JSON> preferencesFromFileForm(const JSON& value);

}  // namespace vazadar
