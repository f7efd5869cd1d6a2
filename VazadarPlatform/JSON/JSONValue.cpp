#include "VazadarPlatform/JSON/JSONValue.hpp"

#include <fmt/format.h>

#include "VazadarPlatform/Base/NumberFormat.hpp"
#include "VazadarPlatform/JSON/JSONCoding.hpp"

namespace vazadar {

// ---- lifetime ----------------------------------------------------------------------------

JSONValue& JSONValue::operator=(JSONValue&& other) noexcept {
    if (this != &other) {
        JSONValue old(std::move(*this));
        storage_ = std::exchange(other.storage_, Storage{});
    }
    return *this;
}

JSONValue::~JSONValue() {
    if (storage_.index() < 4) return;
    // Containers this value alone owns are taken apart here, children before parents are
    // freed, so freeing a deep tree never nests destructor calls.
    std::vector<Storage> pending;
    pending.push_back(std::move(storage_));
    while (!pending.empty()) {
        Storage node = std::move(pending.back());
        pending.pop_back();
        auto takeChild = [&pending](JSONValue& child) {
            if (child.storage_.index() >= 4) pending.push_back(std::exchange(child.storage_, Storage{}));
        };
        if (auto* array = std::get_if<std::shared_ptr<Array>>(&node)) {
            if (array->use_count() == 1) {
                for (auto& child : **array) takeChild(child);
            }
        } else if (auto* object = std::get_if<std::shared_ptr<Object>>(&node)) {
            if (object->use_count() == 1) {
                for (auto& [key, child] : **object) takeChild(child);
            }
        }
    }
}

// ---- lookups ---------------------------------------------------------------------------

const JSONValue* JSONValue::member(std::string_view key) const {
    const Object* object = objectValue();
    if (!object) return nullptr;
    auto it = object->find(key);
    return it == object->end() ? nullptr : &it->second;
}

const JSONValue* JSONValue::element(int64_t index) const {
    const Array* array = arrayValue();
    if (!array || index < 0 || static_cast<uint64_t>(index) >= array->size()) return nullptr;
    return &(*array)[static_cast<size_t>(index)];
}

std::optional<std::string_view> JSONValue::stringValue() const {
    if (const auto* s = std::get_if<std::string>(&storage_)) return std::string_view(*s);
    return std::nullopt;
}

std::optional<bool> JSONValue::boolValue() const {
    if (const auto* b = std::get_if<bool>(&storage_)) return *b;
    return std::nullopt;
}

std::optional<double> JSONValue::numberValue() const {
    if (const auto* d = std::get_if<double>(&storage_)) return *d;
    return std::nullopt;
}

std::optional<int64_t> JSONValue::intValue() const {
    const auto* d = std::get_if<double>(&storage_);
    if (!d) return std::nullopt;
    return checkedIntegerCast<int64_t>(*d);
}

const JSONValue::Array* JSONValue::arrayValue() const {
    if (const auto* a = std::get_if<std::shared_ptr<Array>>(&storage_)) return a->get();
    return nullptr;
}

const JSONValue::Object* JSONValue::objectValue() const {
    if (const auto* o = std::get_if<std::shared_ptr<Object>>(&storage_)) return o->get();
    return nullptr;
}

// ---- equality and hashing ------------------------------------------------------------------

bool operator==(const JSONValue& a, const JSONValue& b) {
    if (a.storage_.index() != b.storage_.index()) return false;
    switch (a.kind()) {
        case JSONValue::Kind::null: return true;
        case JSONValue::Kind::boolean: return std::get<bool>(a.storage_) == std::get<bool>(b.storage_);
        case JSONValue::Kind::number: return std::get<double>(a.storage_) == std::get<double>(b.storage_);
        case JSONValue::Kind::string: return std::get<std::string>(a.storage_) == std::get<std::string>(b.storage_);
        case JSONValue::Kind::array: return *a.arrayValue() == *b.arrayValue();
        case JSONValue::Kind::object: return *a.objectValue() == *b.objectValue();
    }
    return false;
}

void JSONValue::hashContents(Hasher& h) const {
    h.combineWord(static_cast<uint64_t>(storage_.index()));
    switch (kind()) {
        case Kind::null: break;
        case Kind::boolean: h.combine(std::get<bool>(storage_)); break;
        case Kind::number: h.combine(std::get<double>(storage_)); break;
        case Kind::string: h.combine(std::get<std::string>(storage_)); break;
        case Kind::array: h.combine(*arrayValue()); break;
        case Kind::object: h.combineUnorderedMap(*objectValue()); break;
    }
}

// ---- conversion from the parser's tree -------------------------------------------------------

namespace {

std::optional<JSONValue> scalarFromJSON(const JSON& json) {
    switch (json.type()) {
        case JSON::value_t::null: return JSONValue();
        case JSON::value_t::boolean: return JSONValue(json.get<bool>());
        case JSON::value_t::number_integer:
        case JSON::value_t::number_unsigned:
        case JSON::value_t::number_float: return JSONValue(json.get<double>());
        case JSON::value_t::string: return JSONValue(json.get_ref<const std::string&>());
        default: return std::nullopt;
    }
}

// Builds the value with an explicit stack of open arrays and objects.
std::optional<JSONValue> convertFromJSON(const JSON& root) {
    if (!root.is_array() && !root.is_object()) return scalarFromJSON(root);

    struct Frame {
        const JSON* node;
        JSON::const_iterator next;
        JSONValue::Array array;
        JSONValue::Object object;
        std::string pendingKey;  // key of the child being built, for objects
    };
    std::vector<Frame> stack;
    auto open = [&stack](const JSON& node) {
        Frame frame{&node, node.cbegin(), {}, {}, {}};
        if (node.is_array()) frame.array.reserve(node.size());
        else frame.object.reserve(node.size());
        stack.push_back(std::move(frame));
    };
    open(root);
    std::optional<JSONValue> finished;
    while (!stack.empty()) {
        if (finished) {
            Frame& parent = stack.back();
            if (parent.node->is_array()) parent.array.push_back(std::move(*finished));
            else parent.object.insert_or_assign(std::move(parent.pendingKey), std::move(*finished));
            finished.reset();
        }
        Frame& frame = stack.back();
        if (frame.next == frame.node->cend()) {
            JSONValue done = frame.node->is_array() ? JSONValue(std::move(frame.array)) : JSONValue(std::move(frame.object));
            stack.pop_back();
            if (stack.empty()) return done;
            finished = std::move(done);
            continue;
        }
        auto it = frame.next++;
        const JSON& child = *it;
        if (frame.node->is_object()) frame.pendingKey = it.key();
        if (child.is_array() || child.is_object()) {
            open(child);
            continue;
        }
        auto scalar = scalarFromJSON(child);
        if (!scalar) return std::nullopt;
        finished = std::move(*scalar);
    }
    return finished;
}

}  // namespace

DecodeResult<JSONValue> fromJSON(const JSONIn& in, JSONTag<JSONValue>) {
    auto value = convertFromJSON(in.json());
    if (!value) return std::unexpected(in.corrupted("Unsupported JSON value"));
    return std::move(*value);
}

DecodeResult<JSONValue> JSONValue::fromJSON(const JSON& tree, CodingPath path) {
    return vazadar::fromJSON(JSONIn(tree, std::move(path)), JSONTag<JSONValue>{});
}

namespace {

// Builds values straight from the reader's events, without the reader's own tree. The
// pre-scan has bounded the nesting, so the stack of open containers stays small.
class ValueBuilder : public nlohmann::json_sax<JSON> {
public:
    bool null() override { return add(JSONValue()); }
    bool boolean(bool v) override { return add(JSONValue(v)); }
    bool number_integer(number_integer_t v) override { return add(JSONValue(static_cast<double>(v))); }
    bool number_unsigned(number_unsigned_t v) override { return add(JSONValue(static_cast<double>(v))); }
    bool number_float(number_float_t v, const string_t&) override { return add(JSONValue(v)); }
    bool string(string_t& v) override { return add(JSONValue(std::move(v))); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override {
        open_.push_back(Open{true, {}, {}, {}});
        return true;
    }
    bool key(string_t& k) override {
        open_.back().key = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override {
        open_.push_back(Open{false, {}, {}, {}});
        return true;
    }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        error_ = ex.what();
        return false;
    }

    std::optional<JSONValue>& result() { return result_; }
    const std::optional<std::string>& error() const { return error_; }

private:
    struct Open {
        bool isObject;
        JSONValue::Array array;
        JSONValue::Object object;
        std::string key;
    };

    bool add(JSONValue v) {
        if (open_.empty()) {
            result_ = std::move(v);
        } else if (Open& top = open_.back(); top.isObject) {
            top.object.insert_or_assign(std::move(top.key), std::move(v));
        } else {
            top.array.push_back(std::move(v));
        }
        return true;
    }
    bool close() {
        Open done = std::move(open_.back());
        open_.pop_back();
        return add(done.isObject ? JSONValue(std::move(done.object)) : JSONValue(std::move(done.array)));
    }

    std::vector<Open> open_;
    std::optional<JSONValue> result_;
    std::optional<std::string> error_;
};

}  // namespace

DecodeResult<JSONValue> JSONValue::decode(std::string_view bytes) {
    if (jsonNestsDeeperThan(bytes, maximumNestingDepth)) {
        return std::unexpected(DecodeError::corrupted({}, fmt::format("JSON nests deeper than {} levels", maximumNestingDepth)));
    }
    ValueBuilder builder;
    bool ok = false;
    try {
        ok = JSON::sax_parse(bytes.begin(), bytes.end(), &builder);
    } catch (const JSON::exception& e) {
        DecodeError err = DecodeError::corrupted({}, "The given data was not valid JSON.");
        err.underlyingError = e.what();
        return std::unexpected(std::move(err));
    }
    if (!ok || !builder.result()) {
        DecodeError err = DecodeError::corrupted({}, "The given data was not valid JSON.");
        err.underlyingError = builder.error();
        return std::unexpected(std::move(err));
    }
    return std::move(*builder.result());
}

// ---- conversion to the parser's tree -----------------------------------------------------

JSON toJSON(const JSONValue& root) {
    auto scalar = [](const JSONValue& v) -> JSON {
        switch (v.kind()) {
            case JSONValue::Kind::boolean: return JSON(*v.boolValue());
            case JSONValue::Kind::number: return JSON(*v.numberValue());
            case JSONValue::Kind::string: return JSON(std::string(*v.stringValue()));
            default: return JSON(nullptr);
        }
    };
    auto isContainer = [](const JSONValue& v) { return v.arrayValue() || v.objectValue(); };
    if (!isContainer(root)) return scalar(root);

    // Each frame fills one array or object of the output tree in place. Child slots are created
    // before descending, and the tree's containers never move while their frame is open.
    struct Frame {
        const JSONValue* source;
        JSON* target;
        size_t nextIndex = 0;
        JSONValue::Object::const_iterator nextMember;
    };
    JSON out;
    std::vector<Frame> stack;
    auto open = [&stack](const JSONValue& source, JSON& target) {
        Frame frame{&source, &target, 0, {}};
        if (const auto* object = source.objectValue()) {
            target = JSON::object();
            frame.nextMember = object->begin();
        } else {
            target = JSON::array();
            target.get_ref<JSON::array_t&>().reserve(source.arrayValue()->size());
        }
        stack.push_back(frame);
    };
    open(root, out);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const JSONValue* child = nullptr;
        JSON* slot = nullptr;
        if (const auto* array = frame.source->arrayValue()) {
            if (frame.nextIndex == array->size()) {
                stack.pop_back();
                continue;
            }
            child = &(*array)[frame.nextIndex++];
            auto& targetArray = frame.target->get_ref<JSON::array_t&>();
            targetArray.emplace_back();
            slot = &targetArray.back();
        } else {
            const auto* object = frame.source->objectValue();
            if (frame.nextMember == object->end()) {
                stack.pop_back();
                continue;
            }
            auto it = frame.nextMember++;
            child = &it->second;
            slot = &(*frame.target)[it->first];
        }
        if (isContainer(*child)) open(*child, *slot);
        else *slot = scalar(*child);
    }
    return out;
}

EncodeResult<std::string> JSONValue::sortedJSONData(JSONWriteOptions options) const {
    return encodeJSON(toJSON(*this), options);
}

}  // namespace vazadar
