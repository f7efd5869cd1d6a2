#include "VazadarIntegration/ZCode/ZCodeConfigNode.hpp"

#include "VazadarIntegration/Core/OrderedJSON.hpp"

namespace vazadar::ZCodeConfig {

Node Node::object(std::vector<Member> members) {
    Node node;
    node.kind = Kind::object;
    node.members = std::move(members);
    return node;
}

Node Node::array(std::vector<Node> elements) {
    Node node;
    node.kind = Kind::array;
    node.elements = std::move(elements);
    return node;
}

Node Node::scalar(std::string raw, std::optional<std::string> string) {
    Node node;
    node.raw = std::move(raw);
    node.string = std::move(string);
    return node;
}

Node Node::quoted(std::string_view text) { return scalar(OrderedJSON::quote(text), std::string(text)); }

const Node* Node::member(std::string_view key) const {
    if (!isObject()) return nullptr;
    for (const auto& m : members) {
        if (m.key == key) return &m.value;
    }
    return nullptr;
}

Node* Node::mutableMember(std::string_view key) {
    if (!isObject()) return nullptr;
    for (auto& m : members) {
        if (m.key == key) return &m.value;
    }
    return nullptr;
}

Node& Node::objectMember(std::string_view key) {
    if (Node* found = mutableMember(key)) {
        if (!found->isObject()) *found = object();
        return *found;
    }
    members.push_back({std::string(key), OrderedJSON::quote(key), object()});
    return members.back().value;
}

Node Node::removingMembers(std::string_view key) const {
    Node out = object();
    if (!isObject()) return out;
    for (const auto& m : members) {
        if (m.key != key) out.members.push_back(m);
    }
    return out;
}

void Node::setMember(std::string_view key, Node value) {
    for (auto& m : members) {
        if (m.key == key) {
            m.value = std::move(value);
            return;
        }
    }
    members.push_back({std::string(key), OrderedJSON::quote(key), std::move(value)});
}

void Node::setMemberFirst(std::string_view key, Node value) {
    for (auto& m : members) {
        if (m.key == key) {
            m.value = std::move(value);
            return;
        }
    }
    members.insert(members.begin(), Member{std::string(key), OrderedJSON::quote(key), std::move(value)});
}

const Node& trueValue() {
    static const Node value = Node::scalar("true");
    return value;
}

}  // namespace vazadar::ZCodeConfig
