#include "JSONValue.hpp"

#include <fmt/format.h>

#include "NumberFormat.hpp"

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

void hashInto(Hasher& h, const JSONValue& v) {
    h.combineWord(static_cast<uint64_t>(v.storage_.index()));
    switch (v.kind()) {
        case JSONValue::Kind::null: break;
        case JSONValue::Kind::boolean: h.combine(std::get<bool>(v.storage_)); break;
        case JSONValue::Kind::number: h.combine(std::get<double>(v.storage_)); break;
        case JSONValue::Kind::string: h.combine(std::get<std::string>(v.storage_)); break;
        case JSONValue::Kind::array: h.combine(*v.arrayValue()); break;
        case JSONValue::Kind::object: h.combineUnorderedMap(*v.objectValue()); break;
    }
}

// ---- conversion from the parser's tree -------------------------------------------------------

namespace {

std::optional<JSONValue> scalarFromJson(const Json& json) {
    switch (json.type()) {
        case Json::value_t::null: return JSONValue();
        case Json::value_t::boolean: return JSONValue(json.get<bool>());
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float: return JSONValue(json.get<double>());
        case Json::value_t::string: return JSONValue(json.get_ref<const std::string&>());
        default: return std::nullopt;
    }
}

// Builds the value with an explicit stack of open arrays and objects.
std::optional<JSONValue> convertFromJson(const Json& root) {
    if (!root.is_array() && !root.is_object()) return scalarFromJson(root);

    struct Frame {
        const Json* node;
        Json::const_iterator next;
        JSONValue::Array array;
        JSONValue::Object object;
        std::string pendingKey;  // key of the child being built, for objects
    };
    std::vector<Frame> stack;
    auto open = [&stack](const Json& node) {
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
        const Json& child = *it;
        if (frame.node->is_object()) frame.pendingKey = it.key();
        if (child.is_array() || child.is_object()) {
            open(child);
            continue;
        }
        auto scalar = scalarFromJson(child);
        if (!scalar) return std::nullopt;
        finished = std::move(*scalar);
    }
    return finished;
}

}  // namespace

DecodeResult<JSONValue> fromJSON(const JSONIn& in, JSONTag<JSONValue>) {
    auto value = convertFromJson(in.json());
    if (!value) return std::unexpected(in.corrupted("Unsupported JSON value"));
    return std::move(*value);
}

DecodeResult<JSONValue> JSONValue::decode(std::string_view bytes) {
    auto tree = parseJSON(bytes, maximumNestingDepth);
    if (!tree) return std::unexpected(std::move(tree.error()));
    return fromJSON(JSONIn(*tree), JSONTag<JSONValue>{});
}

// ---- conversion to the parser's tree -----------------------------------------------------

Json toJSON(const JSONValue& root) {
    auto scalar = [](const JSONValue& v) -> Json {
        switch (v.kind()) {
            case JSONValue::Kind::boolean: return Json(*v.boolValue());
            case JSONValue::Kind::number: return Json(*v.numberValue());
            case JSONValue::Kind::string: return Json(std::string(*v.stringValue()));
            default: return Json(nullptr);
        }
    };
    auto isContainer = [](const JSONValue& v) { return v.arrayValue() || v.objectValue(); };
    if (!isContainer(root)) return scalar(root);

    // Each frame fills one array or object of the output tree in place. Child slots are created
    // before descending, and the tree's containers never move while their frame is open.
    struct Frame {
        const JSONValue* source;
        Json* target;
        size_t nextIndex = 0;
        JSONValue::Object::const_iterator nextMember;
    };
    Json out;
    std::vector<Frame> stack;
    auto open = [&stack](const JSONValue& source, Json& target) {
        Frame frame{&source, &target, 0, {}};
        if (const auto* object = source.objectValue()) {
            target = Json::object();
            frame.nextMember = object->begin();
        } else {
            target = Json::array();
            target.get_ref<Json::array_t&>().reserve(source.arrayValue()->size());
        }
        stack.push_back(frame);
    };
    open(root, out);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const JSONValue* child = nullptr;
        Json* slot = nullptr;
        if (const auto* array = frame.source->arrayValue()) {
            if (frame.nextIndex == array->size()) {
                stack.pop_back();
                continue;
            }
            child = &(*array)[frame.nextIndex++];
            auto& targetArray = frame.target->get_ref<Json::array_t&>();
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

EncodeResult<std::string> JSONValue::sortedJSONData() const { return encodeJSON(toJSON(*this)); }

}  // namespace vazadar
