#include "VazadarPlatform/System/PreferencesStore.hpp"

#include <set>
#include <cmath>
#include <ctime>

#include "VazadarPlatform/JSON/JSONCoding.hpp"
#include "VazadarPlatform/System/AppLogSink.hpp"
#include "VazadarPlatform/Files/AppPaths.hpp"
#include "VazadarPlatform/Base/Base64.hpp"
#include "VazadarPlatform/Base/NumberFormat.hpp"
#include "VazadarPlatform/Files/PathStatus.hpp"
#include "VazadarPlatform/Files/FolderAccess.hpp"
#include "VazadarPlatform/Files/SafeFile.hpp"

namespace vazadar {

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaximumFileBytes = 16 * 1024 * 1024;
constexpr int kMaximumDepth = 64;

bool isStorable(const JSON& value, int depth = 0) {
    if (depth > kMaximumDepth) return false;
    switch (value.type()) {
        case JSON::value_t::null:
        case JSON::value_t::discarded: return false;
        case JSON::value_t::number_float: return std::isfinite(value.get<double>());
        case JSON::value_t::array:
        case JSON::value_t::object:
            for (const auto& v : value) {
                if (!isStorable(v, depth + 1)) return false;
            }
            return true;
        default: return true;
    }
}

// Same JSON types all the way down: 1, 1.0 and true are different stored values.
bool strictlyEqual(const JSON& a, const JSON& b) {
    if (a.type() != b.type()) return false;
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!strictlyEqual(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
            if (ia.key() != ib.key() || !strictlyEqual(*ia, *ib)) return false;
        return true;
    }
    return a == b;
}

std::string escapeKey(const std::string& key) { return key.starts_with('$') ? "$" + key : key; }

}  // namespace

JSON preferencesToFileForm(const JSON& value) {
    if (value.is_binary()) {
        const auto& bin = value.get_binary();
        return JSON{{"$data", base64Encode(std::string_view(reinterpret_cast<const char*>(bin.data()), bin.size()))}};
    }
    if (value.is_array()) {
        JSON out = JSON::array();
        for (const auto& v : value) out.push_back(preferencesToFileForm(v));
        return out;
    }
    if (value.is_object()) {
        JSON out = JSON::object();
        for (const auto& [k, v] : value.items()) out[escapeKey(k)] = preferencesToFileForm(v);
        return out;
    }
    return value;
}

std::optional<JSON> preferencesFromFileForm(const JSON& value) {
    if (value.is_array()) {
        JSON out = JSON::array();
        for (const auto& v : value) {
            auto d = preferencesFromFileForm(v);
            if (!d) return std::nullopt;
            out.push_back(std::move(*d));
        }
        return out;
    }
    if (value.is_object()) {
        if (value.size() == 1 && value.contains("$data")) {
            const auto& text = value["$data"];
            if (!text.is_string()) return std::nullopt;
            auto bytes = base64Decode(text.get_ref<const std::string&>());
            if (!bytes) return std::nullopt;
            return PreferencesStore::makeData(*bytes);
        }
        JSON out = JSON::object();
        for (const auto& [k, v] : value.items()) {
            auto d = preferencesFromFileForm(v);
            if (!d) return std::nullopt;
            // "$$x" reads as "$x"; a lone "$x" other than the data marker is kept as written.
            out[k.starts_with("$$") ? k.substr(1) : k] = std::move(*d);
        }
        return out;
    }
    return value;
}

JSON PreferencesStore::makeData(std::string_view bytes) {
    JSON::binary_t::container_type v(bytes.begin(), bytes.end());
    return JSON::binary(std::move(v));
}

PreferencesStore::PreferencesStore() = default;

PreferencesStore::PreferencesStore(fs::path file) : file_(std::move(file)) { load(); }

std::shared_ptr<PreferencesStore> PreferencesStore::standard() {
    static std::shared_ptr<PreferencesStore> store = std::make_shared<PreferencesStore>(AppPaths::preferencesFile());
    return store;
}

void PreferencesStore::load() {
    // Temp files of writes that were killed midway each hold a full copy (the hook token too).
    if (auto folder = openFolder(file_->parent_path(), false))
        removeStaleTemporaryFiles(folder->get(), file_->filename().string());
    auto bytes = readRegularFile(*file_, ReadOptions{kMaximumFileBytes, true});
    if (!bytes) {
        if (bytes.error().kind != FileError::Kind::notFound) {
            lastError_ = bytes.error().message;
            writeSystemLog("preferences", "load", lastError_);
        }
        return;
    }
    auto tree = parseJSON(*bytes);
    std::optional<JSON> values;
    if (tree && tree->is_object()) values = preferencesFromFileForm(*tree);
    if (!values) {
        // Keep the unreadable file for the user instead of writing over it.
        const fs::path aside = file_->string() + ".invalid-" + std::to_string(std::time(nullptr));
        std::error_code ec;
        fs::rename(*file_, aside, ec);
        lastError_ = "The preferences file " + file_->string() + " is not valid; it was moved to " + aside.string() +
                     " and the defaults are used.";
        writeSystemLog("preferences", "load", lastError_);
        return;
    }
    stored_ = std::move(*values);
    // The file holds the hook token: narrow a file that others could read.
    if (auto status = PathStatus::of(*file_, false); status && (status->permissions & 077) != 0) (void)saveLocked();
}

std::vector<std::string> PreferencesStore::reload() {
    if (!file_) return {};
    std::vector<std::string> changed;
    {
        // Read under the lock that our own writes hold, so a reload never sees an older file
        // than the values in memory.
        std::lock_guard lock(mutex_);
        auto bytes = readRegularFile(*file_, ReadOptions{kMaximumFileBytes, true});
        if (!bytes) return {};
        auto tree = parseJSON(*bytes);
        std::optional<JSON> values;
        if (tree && tree->is_object()) values = preferencesFromFileForm(*tree);
        if (!values || !values->is_object()) {
            writeSystemLog("preferences", "load", "The preferences file " + file_->string() +
                                                      " is not valid after an outside edit; the values in use are kept.");
            return {};
        }
        std::set<std::string> keys;
        for (const auto& [k, _] : stored_.items()) keys.insert(k);
        for (const auto& [k, _] : values->items()) keys.insert(k);
        for (const auto& k : keys) {
            const bool before = stored_.contains(k), after = values->contains(k);
            if (before != after || (before && stored_.at(k) != values->at(k))) changed.push_back(k);
        }
        stored_ = std::move(*values);
    }
    for (const auto& key : changed) notify(key);
    return changed;
}

std::expected<void, std::string> PreferencesStore::saveLocked() {
    if (!file_) return {};
    auto fail = [this](std::string sentence) -> std::expected<void, std::string> {
        lastError_ = std::move(sentence);
        writeSystemLog("preferences", "save", lastError_);
        return std::unexpected(lastError_);
    };
    if (auto dir = ensurePrivateDirectory(file_->parent_path()); !dir) return fail(dir.error());
    auto text = encodeJSONPretty(preferencesToFileForm(stored_));
    if (!text) return fail("The preferences could not be encoded; the file was left unchanged.");
    text->push_back('\n');
    if (auto w = writeFileAtomically(*file_, *text, WriteOptions{0600, true}); !w) return fail(w.error().message);
    lastError_.clear();
    return {};
}

void PreferencesStore::registerDefaults(const JSON& dictionary) {
    if (!dictionary.is_object()) return;
    std::lock_guard lock(mutex_);
    for (const auto& [k, v] : dictionary.items()) registered_[k] = v;
}

std::optional<JSON> PreferencesStore::object(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const std::string k(key);
    if (auto it = stored_.find(k); it != stored_.end()) return *it;
    if (auto it = registered_.find(k); it != registered_.end()) return *it;
    return std::nullopt;
}

std::optional<std::string> PreferencesStore::string(std::string_view key) const {
    auto v = object(key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

std::optional<std::vector<std::string>> PreferencesStore::stringArray(std::string_view key) const {
    auto v = object(key);
    if (!v || !v->is_array()) return std::nullopt;
    std::vector<std::string> out;
    out.reserve(v->size());
    for (const auto& e : *v) {
        if (!e.is_string()) return std::nullopt;
        out.push_back(e.get<std::string>());
    }
    return out;
}

std::optional<JSON> PreferencesStore::array(std::string_view key) const {
    auto v = object(key);
    if (!v || !v->is_array()) return std::nullopt;
    return v;
}

std::optional<JSON> PreferencesStore::dictionary(std::string_view key) const {
    auto v = object(key);
    if (!v || !v->is_object()) return std::nullopt;
    return v;
}

std::optional<std::string> PreferencesStore::data(std::string_view key) const {
    auto v = object(key);
    if (!v || !v->is_binary()) return std::nullopt;
    const auto& bin = v->get_binary();
    return std::string(bin.begin(), bin.end());
}

std::optional<int64_t> PreferencesStore::integer(std::string_view key) const {
    auto v = object(key);
    if (!v) return std::nullopt;
    if (v->is_number_integer() && !v->is_number_unsigned()) return v->get<int64_t>();
    if (v->is_number_unsigned()) {
        auto u = v->get<uint64_t>();
        if (u > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (v->is_number_float()) return checkedIntegerCast<int64_t>(v->get<double>());
    return std::nullopt;
}

std::optional<double> PreferencesStore::number(std::string_view key) const {
    auto v = object(key);
    if (!v || !v->is_number()) return std::nullopt;
    return v->get<double>();
}

std::optional<bool> PreferencesStore::boolean(std::string_view key) const {
    auto v = object(key);
    if (!v) return std::nullopt;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return v->get<double>() != 0;
    return std::nullopt;
}

bool PreferencesStore::set(std::string_view key, JSON value) {
    if (!isStorable(value)) return false;
    const std::string k(key);
    {
        std::lock_guard lock(mutex_);
        auto it = stored_.find(k);
        if (it != stored_.end() && strictlyEqual(*it, value)) return true;
        stored_[k] = std::move(value);
        (void)saveLocked();
    }
    notify(k);
    return true;
}

std::expected<void, std::string> PreferencesStore::setValues(const std::map<std::string, JSON>& values) {
    for (const auto& [key, value] : values) {
        if (!isStorable(value))
            return std::unexpected("The value of " + key + " cannot be stored; no setting was changed.");
    }
    std::vector<std::string> changed;
    {
        std::lock_guard lock(mutex_);
        JSON before = stored_;
        for (const auto& [key, value] : values) {
            auto it = stored_.find(key);
            if (it != stored_.end() && strictlyEqual(*it, value)) continue;
            stored_[key] = value;
            changed.push_back(key);
        }
        if (changed.empty()) return {};
        if (auto saved = saveLocked(); !saved) {
            stored_ = std::move(before);
            return std::unexpected(saved.error());
        }
    }
    for (const auto& key : changed) notify(key);
    return {};
}

bool PreferencesStore::setData(std::string_view key, std::string_view bytes) { return set(key, makeData(bytes)); }

void PreferencesStore::remove(std::string_view key) {
    const std::string k(key);
    {
        std::lock_guard lock(mutex_);
        if (stored_.erase(k) == 0) return;
        (void)saveLocked();
    }
    notify(k);
}

bool PreferencesStore::hasStoredValue(std::string_view key) const {
    std::lock_guard lock(mutex_);
    return stored_.contains(std::string(key));
}

JSON PreferencesStore::storedValues() const {
    std::lock_guard lock(mutex_);
    return stored_;
}

uint64_t PreferencesStore::addObserver(Observer observer) {
    std::lock_guard lock(mutex_);
    const uint64_t token = nextObserver_++;
    observers_.emplace(token, std::make_shared<Observer>(std::move(observer)));
    return token;
}

void PreferencesStore::removeObserver(uint64_t token) {
    std::lock_guard lock(mutex_);
    observers_.erase(token);
}

std::string PreferencesStore::lastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

void PreferencesStore::notify(const std::string& key) {
    std::vector<std::shared_ptr<Observer>> targets;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [token, o] : observers_) targets.push_back(o);
    }
    for (const auto& o : targets) (*o)(key);
}

}  // namespace vazadar
