#include "VazadarSessions/Sources/Adapter/AdapterSessionUpdate.hpp"

#include <algorithm>
#include <set>

#include "VazadarPlatform/Base/Unicode.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterFieldRules.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterRegistration.hpp"
#include "VazadarSessions/Sources/Adapter/AdapterReply.hpp"

namespace vazadar {

namespace {

namespace R = AdapterFieldRules;

const std::set<std::string>& sessionUpdateKeys() {
    static const std::set<std::string> keys{"title",  "activity", "cwd",          "project", "model",      "toolLabel",
                                            "toolKind", "statusDetail", "message", "subagentCount", "host", "openURL",
                                            "pid",    "background", "liveText",  "ttlSeconds", "approval", "question"};
    return keys;
}

const JSONValue* member(const JSONValue::Object& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &it->second;
}

std::string cut(std::string_view text) { return std::string(unicode::prefixGraphemes(text, 64)); }

// Null clears; otherwise the visible-text rule.
AdapterSessionUpdate::Clearable<std::string> clearableText(const JSONValue* value, const std::string& field, int64_t max) {
    if (!value) return std::nullopt;
    if (value->isNull()) return std::optional<std::string>();
    return R::visibleText(value, field, 0, max);
}

std::string trimmed(const std::string& text) {
    auto scalars = unicode::decodeUTF8(text);
    auto blank = [](char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x85 || c == 0xA0 || c == 0x2028 || c == 0x2029 || c == 0x3000 || (c >= 0x2000 && c <= 0x200A); };
    size_t start = 0, end = scalars.size();
    while (start < end && blank(scalars[start])) ++start;
    while (end > start && blank(scalars[end - 1])) --end;
    return unicode::encodeUTF8(std::u32string_view(scalars).substr(start, end - start));
}

}  // namespace

AdapterSessionUpdate AdapterSessionUpdate::parse(const JSONValue::Object& object, const std::string& p,
                                                 std::vector<std::string>& warnings,
                                                 const std::vector<std::string>& urlSchemes,
                                                 const std::function<bool(int32_t)>& isOwnLiveProcess) {
    std::vector<std::string> keys;
    for (const auto& [key, _] : object) keys.push_back(key);
    std::ranges::sort(keys);
    for (const auto& key : keys)
        if (!sessionUpdateKeys().contains(key))
            warnings.push_back("unknown field '" + p + R::sanitizedText(cut(key), false) + "' ignored");

    AdapterSessionUpdate u;
    u.request = AdapterRequestParsing::parse(object, p);
    if (const auto* title = member(object, "title")) {
        if (title->isNull()) throw invalidField(p + "title", ": cannot be null");
        u.title = R::visibleText(title, p + "title", 1, 120);
    }
    if (const auto* activity = member(object, "activity")) {
        auto name = activity->stringValue();
        if (!name) throw invalidField(p + "activity", ": a string is required");
        auto named = R::activityNamed(*name);
        if (!named || *named == SessionActivity::empty) throw invalidField(p + "activity", ": unknown value '" + cut(*name) + "'");
        u.activity = named;
    }
    u.cwd = clearableText(member(object, "cwd"), p + "cwd", 1024);
    if (const auto* project = member(object, "project")) {
        if (project->isNull()) {
            u.project = std::optional<std::string>();
        } else {
            auto text = project->stringValue();
            if (!text) throw invalidField(p + "project", ": a string of 1 to 128 characters");
            auto kept = trimmed(R::sanitizedText(*text, false));
            auto n = unicode::decodeUTF8(kept).size();
            if (n < 1 || n > 128) throw invalidField(p + "project", ": a string of 1 to 128 visible characters");
            u.project = std::optional<std::string>(kept);
        }
    }
    u.model = clearableText(member(object, "model"), p + "model", 64);
    u.toolLabel = clearableText(member(object, "toolLabel"), p + "toolLabel", 80);
    if (const auto* toolKind = member(object, "toolKind")) {
        if (toolKind->isNull()) {
            u.toolKind = std::optional<ToolKind>();
        } else {
            auto name = *R::string(toolKind, p + "toolKind", 0, 32);
            auto kind = R::toolKindNamed(name);
            if (!kind) warnings.push_back("unknown toolKind '" + cut(name) + "' treated as none");
            u.toolKind = kind;
        }
    }
    u.statusDetail = clearableText(member(object, "statusDetail"), p + "statusDetail", 120);
    if (const auto* message = member(object, "message")) {
        if (message->isNull()) {
            u.message = std::optional<Message>();
        } else {
            const auto* inner = message->objectValue();
            if (!inner) throw invalidField(p + "message", ": an object {id, text} or null");
            auto id = R::string(member(*inner, "id"), p + "message.id", 1, 128, true);
            auto text = R::visibleText(member(*inner, "text"), p + "message.text", 0, 16384, true, true);
            u.message = std::optional<Message>(Message{*id, R::utf8Suffix(*text, 4096)});
        }
    }
    u.subagentCount = R::integer(member(object, "subagentCount"), p + "subagentCount", 0, 99);
    if (const auto* host = member(object, "host")) u.host = R::shortIdentifier(host, p + "host");
    if (const auto* openURL = member(object, "openURL")) {
        if (openURL->isNull()) {
            u.openURL = std::optional<URL>();
        } else {
            auto text = *R::string(openURL, p + "openURL", 1, 2048);
            auto url = URL::fromString(text);
            auto colon = text.find(':');
            std::string scheme = colon == std::string::npos ? "" : text.substr(0, colon);
            std::ranges::transform(scheme, scheme.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (!url || scheme.empty() || AdapterRegistration::isBlockedScheme(scheme) ||
                std::ranges::find(urlSchemes, scheme) == urlSchemes.end())
                throw invalidField(p + "openURL", ": its scheme must be one of the registered urlSchemes");
            u.openURL = std::optional<URL>(*url);
        }
    }
    if (const auto* pid = member(object, "pid")) {
        if (pid->isNull()) {
            u.pid = std::optional<int32_t>();
        } else {
            auto number = static_cast<int32_t>(*R::integer(pid, p + "pid", 1, 2147483647));
            if (!isOwnLiveProcess(number)) throw invalidField(p + "pid", ": a live process of this user");
            u.pid = std::optional<int32_t>(number);
        }
    }
    u.background = R::boolean(member(object, "background"), p + "background");
    u.liveText = R::boolean(member(object, "liveText"), p + "liveText");
    if (auto ttl = R::integer(member(object, "ttlSeconds"), p + "ttlSeconds", 10, 3600)) u.ttl = static_cast<double>(*ttl);
    return u;
}

AdapterStoredSession AdapterSessionUpdate::newStored(const SessionKey& key, const AdapterSessionUpdate& update,
                                                     const std::string& prefix, Date now) {
    if (!update.title) throw invalidField(prefix + "title", ": required for a new session");
    if (!update.activity) throw invalidField(prefix + "activity", ": required for a new session");
    AdapterStoredSession stored;
    auto& s = stored.session;
    s.adapter = key.agent;
    s.host = key.host;
    s.id = key.id;
    s.title = *update.title;
    s.activity = *update.activity;
    s.activitySince = now;
    s.lastEventAt = now;
    s.liveText = true;
    s.visible = false;
    stored.renewedAt = now;
    return stored;
}

void AdapterSessionUpdate::apply(AdapterStoredSession& stored, Date now) const {
    auto s = stored.session;
    if (title) s.title = *title;
    if (activity && *activity != s.activity) {
        s.activity = *activity;
        s.activitySince = now;
    }
    if (cwd) s.cwd = *cwd;
    if (project) s.project = *project;
    if (model) s.model = *model;
    if (toolLabel) s.toolLabel = *toolLabel;
    if (toolKind) s.toolKind = *toolKind;
    if (statusDetail) s.statusDetail = *statusDetail;
    if (openURL) s.openURL = *openURL;
    if (pid) s.pid = *pid;
    if (message) {
        s.messageID = *message ? std::optional<std::string>((*message)->id) : std::nullopt;
        s.messageText = *message ? std::optional<std::string>((*message)->text) : std::nullopt;
    }
    if (subagentCount) s.subagentCount = *subagentCount;
    if (background) s.isBackground = *background;
    if (liveText) s.liveText = *liveText;
    if (ttl) stored.ttl = *ttl;
    s.lastEventAt = now;
    stored.session = std::move(s);
    stored.renewedAt = now;
}

}  // namespace vazadar
