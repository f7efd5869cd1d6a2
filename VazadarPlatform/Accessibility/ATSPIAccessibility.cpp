#include "VazadarPlatform/Accessibility/ATSPIAccessibility.hpp"

#include <atspi/atspi.h>
#include <gio/gio.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <type_traits>
#include <unordered_map>

namespace vazadar {

namespace {

// libatspi's time-out and its connection are process-wide: every call takes this lock.
std::mutex& callLock() {
    static std::mutex lock;
    return lock;
}

// Milliseconds for libatspi, at least 1; nothing for a time-out that is used up.
std::optional<int> milliseconds(double timeout) {
    if (!(timeout > 0) || !std::isfinite(timeout)) return std::nullopt;
    double ms = std::ceil(timeout * 1000.0);
    return static_cast<int>(std::clamp(ms, 1.0, 600000.0));
}

std::string takeString(gchar* text) {
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

std::string lowercase(std::string_view text) {
    std::string out(text);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Whether the session bus names an accessibility bus, asked with a short time-out, so that
// libatspi is never started without one (it cannot fail softly).
bool accessibilityBusReachable() {
    if (const char* address = std::getenv("AT_SPI_BUS_ADDRESS"); address && *address) return true;
    GError* error = nullptr;
    GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!session) {
        g_clear_error(&error);
        return false;
    }
    GVariant* reply = g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                                  "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, &error);
    g_object_unref(session);
    if (!reply) {
        g_clear_error(&error);
        return false;
    }
    g_variant_unref(reply);
    return true;
}

}  // namespace

struct ATSPIAccessibility::State {
    std::once_flag started;
    bool ready = false;
    // Elements handed out, by name; each holds a reference.
    std::unordered_map<AccessibleElementID, AtspiAccessible*> elements;

    ~State() {
        for (auto& [id, element] : elements) g_object_unref(element);
    }

    bool start() {
        std::call_once(started, [this] { ready = accessibilityBusReachable() && atspi_init() >= 0; });
        return ready;
    }

    AccessibleElementID remember(AtspiAccessible* element) {
        auto* object = ATSPI_OBJECT(element);
        AccessibleElementID id{object->app && object->app->bus_name ? object->app->bus_name : "",
                               object->path ? object->path : ""};
        auto [it, inserted] = elements.try_emplace(id, element);
        if (!inserted) g_object_unref(element);
        return id;
    }

    AtspiAccessible* find(const AccessibleElementID& id) {
        auto it = elements.find(id);
        return it == elements.end() ? nullptr : it->second;
    }
};

template <typename Call>
auto ATSPIAccessibility::onElement(const AccessibleElementID& element, double timeout, Call call) {
    using Result = std::invoke_result_t<Call, AtspiAccessible*>;
    auto ms = milliseconds(timeout);
    if (!ms) return Result{};
    std::lock_guard guard(callLock());
    AtspiAccessible* object = state_->find(element);
    if (!object) return Result{};
    atspi_set_timeout(*ms, *ms);
    return call(object);
}

std::shared_ptr<ATSPIAccessibility> ATSPIAccessibility::shared() {
    static auto instance = std::make_shared<ATSPIAccessibility>();
    return instance;
}

ATSPIAccessibility::ATSPIAccessibility() : state_(std::make_unique<State>()) {}
ATSPIAccessibility::~ATSPIAccessibility() {
    std::lock_guard guard(callLock());
    state_.reset();
}

std::string ATSPIAccessibility::roleName(int atspiRole, bool multiLine, bool inMenuBar) {
    switch (static_cast<AtspiRole>(atspiRole)) {
    case ATSPI_ROLE_APPLICATION: return "AXApplication";
    case ATSPI_ROLE_FRAME:
    case ATSPI_ROLE_WINDOW:
    case ATSPI_ROLE_DIALOG: return "AXWindow";
    case ATSPI_ROLE_MENU_BAR: return "AXMenuBar";
    case ATSPI_ROLE_MENU: return inMenuBar ? "AXMenuBarItem" : "AXMenu";
    case ATSPI_ROLE_POPUP_MENU: return "AXMenu";
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM: return inMenuBar ? "AXMenuBarItem" : "AXMenuItem";
    case ATSPI_ROLE_PUSH_BUTTON:
    case ATSPI_ROLE_TOGGLE_BUTTON: return "AXButton";
    case ATSPI_ROLE_TABLE_ROW:
    case ATSPI_ROLE_LIST_ITEM:
    case ATSPI_ROLE_TREE_ITEM: return "AXRow";
    case ATSPI_ROLE_LIST:
    case ATSPI_ROLE_LIST_BOX: return "AXList";
    case ATSPI_ROLE_TREE:
    case ATSPI_ROLE_TREE_TABLE:
    case ATSPI_ROLE_TABLE: return "AXOutline";
    case ATSPI_ROLE_PANEL:
    case ATSPI_ROLE_FILLER:
    case ATSPI_ROLE_SECTION:
    case ATSPI_ROLE_GROUPING:
    case ATSPI_ROLE_FORM:
    case ATSPI_ROLE_LANDMARK:
    case ATSPI_ROLE_SCROLL_PANE:
    case ATSPI_ROLE_DOCUMENT_WEB:
    case ATSPI_ROLE_DOCUMENT_FRAME: return "AXGroup";
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_PASSWORD_TEXT: return multiLine ? "AXTextArea" : "AXTextField";
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_STATIC:
    case ATSPI_ROLE_PARAGRAPH:
    case ATSPI_ROLE_HEADING: return "AXStaticText";
    case ATSPI_ROLE_LINK: return "AXLink";
    case ATSPI_ROLE_COMBO_BOX: return "AXPopUpButton";
    default: return "AXUnknown";
    }
}

bool ATSPIAccessibility::isPressActionName(std::string_view name) {
    auto lower = lowercase(name);
    return lower == "press" || lower == "click" || lower == "activate" || lower == "jump";
}

bool ATSPIAccessibility::isTrusted() {
    std::lock_guard guard(callLock());
    return state_->start();
}

std::optional<AccessibleElementID> ATSPIAccessibility::application(int32_t pid, double timeout) {
    auto ms = milliseconds(timeout);
    if (!ms || pid <= 0) return std::nullopt;
    std::lock_guard guard(callLock());
    if (!state_->start()) return std::nullopt;
    atspi_set_timeout(*ms, *ms);
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (!desktop) return std::nullopt;
    std::optional<AccessibleElementID> found;
    GError* error = nullptr;
    gint count = atspi_accessible_get_child_count(desktop, &error);
    g_clear_error(&error);
    for (gint i = 0; i < count && !found; ++i) {
        AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, &error);
        g_clear_error(&error);
        if (!app) continue;
        guint owner = atspi_accessible_get_process_id(app, &error);
        g_clear_error(&error);
        if (owner == static_cast<guint>(pid)) {
            // Reads must see the tree as it is now, never a cached earlier state.
            atspi_accessible_set_cache_mask(app, ATSPI_CACHE_NONE);
            found = state_->remember(app);
        } else {
            g_object_unref(app);
        }
    }
    g_object_unref(desktop);
    return found;
}

std::optional<AccessibleAttributes> ATSPIAccessibility::attributes(const AccessibleElementID& element,
                                                                   bool domClasses, double timeout) {
    return onElement(element, timeout, [&](AtspiAccessible* object) -> std::optional<AccessibleAttributes> {
        GError* error = nullptr;
        AtspiRole role = atspi_accessible_get_role(object, &error);
        if (error) {
            g_clear_error(&error);
            return std::nullopt;
        }
        bool multiLine = false;
        if (AtspiStateSet* states = atspi_accessible_get_state_set(object)) {
            multiLine = atspi_state_set_contains(states, ATSPI_STATE_MULTI_LINE);
            g_object_unref(states);
        }
        bool inMenuBar = false;
        if (role == ATSPI_ROLE_MENU_ITEM || role == ATSPI_ROLE_MENU) {
            if (AtspiAccessible* parent = atspi_accessible_get_parent(object, &error)) {
                inMenuBar = atspi_accessible_get_role(parent, nullptr) == ATSPI_ROLE_MENU_BAR;
                g_object_unref(parent);
            }
            g_clear_error(&error);
        }
        AccessibleAttributes out;
        out.role = roleName(role, multiLine, inMenuBar);
        gchar* name = atspi_accessible_get_name(object, &error);
        if (!error) out.title = takeString(name);
        g_clear_error(&error);
        gchar* description = atspi_accessible_get_description(object, &error);
        if (!error) out.description = takeString(description);
        g_clear_error(&error);
        gchar* accessibleID = atspi_accessible_get_accessible_id(object, &error);
        if (!error && accessibleID && *accessibleID) out.identifier = takeString(accessibleID);
        else g_free(accessibleID);
        g_clear_error(&error);
        if (GHashTable* attributes = atspi_accessible_get_attributes(object, &error)) {
            auto lookup = [&](const char* key) -> std::optional<std::string> {
                auto* value = static_cast<const char*>(g_hash_table_lookup(attributes, key));
                if (!value) return std::nullopt;
                return std::string(value);
            };
            if (!out.identifier) out.identifier = lookup("id");
            out.subrole = lookup("subrole");
            if (domClasses) {
                if (auto classes = lookup("class")) {
                    std::vector<std::string> list;
                    std::string current;
                    for (char c : *classes + " ") {
                        if (std::isspace(static_cast<unsigned char>(c))) {
                            if (!current.empty()) list.push_back(std::move(current));
                            current.clear();
                        } else {
                            current += c;
                        }
                    }
                    out.domClasses = std::move(list);
                }
            }
            g_hash_table_unref(attributes);
        }
        g_clear_error(&error);
        if (AtspiText* text = atspi_accessible_get_text_iface(object)) {
            gint length = atspi_text_get_character_count(text, &error);
            if (!error && length >= 0) {
                gchar* contents = atspi_text_get_text(text, 0, std::min(length, 1 << 16), &error);
                if (!error) out.value = takeString(contents);
                else g_free(contents);
            }
            g_clear_error(&error);
            g_object_unref(text);
        }
        return out;
    });
}

std::optional<std::vector<std::string>> ATSPIAccessibility::actionNames(const AccessibleElementID& element,
                                                                        double timeout) {
    return onElement(element, timeout, [&](AtspiAccessible* object) -> std::optional<std::vector<std::string>> {
        std::vector<std::string> names;
        AtspiAction* action = atspi_accessible_get_action_iface(object);
        if (!action) return names;
        GError* error = nullptr;
        gint count = atspi_action_get_n_actions(action, &error);
        for (gint i = 0; !error && i < count; ++i) {
            std::string name = takeString(atspi_action_get_action_name(action, i, &error));
            if (error) break;
            names.push_back(isPressActionName(name) ? std::string(pressAction) : name);
        }
        bool failed = error != nullptr;
        g_clear_error(&error);
        g_object_unref(action);
        if (failed) return std::nullopt;
        return names;
    });
}

std::optional<int64_t> ATSPIAccessibility::childCount(const AccessibleElementID& element, double timeout) {
    return onElement(element, timeout, [&](AtspiAccessible* object) -> std::optional<int64_t> {
        GError* error = nullptr;
        gint count = atspi_accessible_get_child_count(object, &error);
        if (error || count < 0) {
            g_clear_error(&error);
            return std::nullopt;
        }
        return count;
    });
}

std::optional<std::vector<AccessibleElementID>> ATSPIAccessibility::children(const AccessibleElementID& element,
                                                                             int64_t count, double timeout) {
    if (count < 0) return std::nullopt;
    return onElement(element, timeout, [&](AtspiAccessible* object) -> std::optional<std::vector<AccessibleElementID>> {
        std::vector<AccessibleElementID> out;
        for (int64_t i = 0; i < count; ++i) {
            GError* error = nullptr;
            AtspiAccessible* child = atspi_accessible_get_child_at_index(object, static_cast<gint>(i), &error);
            if (error || !child) {
                g_clear_error(&error);
                if (child) g_object_unref(child);
                return std::nullopt;
            }
            out.push_back(state_->remember(child));
        }
        return out;
    });
}

bool ATSPIAccessibility::press(const AccessibleElementID& element, double timeout) {
    return onElement(element, timeout, [&](AtspiAccessible* object) -> bool {
        AtspiAction* action = atspi_accessible_get_action_iface(object);
        if (!action) return false;
        GError* error = nullptr;
        bool pressed = false;
        gint count = atspi_action_get_n_actions(action, &error);
        for (gint i = 0; !error && i < count && !pressed; ++i) {
            std::string name = takeString(atspi_action_get_action_name(action, i, &error));
            if (error || !isPressActionName(name)) continue;
            pressed = atspi_action_do_action(action, i, &error) && !error;
        }
        g_clear_error(&error);
        g_object_unref(action);
        return pressed;
    });
}

bool ATSPIAccessibility::setValue(const AccessibleElementID& element, const std::string& text, double timeout) {
    return onElement(element, timeout, [&](AtspiAccessible* object) -> bool {
        AtspiEditableText* editable = atspi_accessible_get_editable_text_iface(object);
        if (!editable) return false;
        GError* error = nullptr;
        bool done = atspi_editable_text_set_text_contents(editable, text.c_str(), &error) && !error;
        g_clear_error(&error);
        g_object_unref(editable);
        return done;
    });
}

namespace {

std::vector<std::string> splitClasses(const std::string& text) {
    std::vector<std::string> list;
    std::string current;
    for (char c : text + " ") {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!current.empty()) list.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    return list;
}

}  // namespace

std::optional<AccessibilityAccess::WebFacts> ATSPIAccessibility::webFacts(const AccessibleElementID& element,
                                                                         double timeout) {
    return onElement(element, timeout, [&](AtspiAccessible* object) -> std::optional<WebFacts> {
        GError* error = nullptr;
        AtspiRole role = atspi_accessible_get_role(object, &error);
        if (error) {
            g_clear_error(&error);
            return std::nullopt;
        }
        WebFacts facts;
        bool multiLine = false;
        if (AtspiStateSet* states = atspi_accessible_get_state_set(object)) {
            multiLine = atspi_state_set_contains(states, ATSPI_STATE_MULTI_LINE);
            facts.focused = atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
            facts.active = atspi_state_set_contains(states, ATSPI_STATE_ACTIVE);
            g_object_unref(states);
        }
        if (role == ATSPI_ROLE_DOCUMENT_WEB) facts.role = "AXWebArea";
        else if (role == ATSPI_ROLE_LINK) facts.role = "AXLink";
        else facts.role = roleName(role, multiLine, false);
        if (GHashTable* attributes = atspi_accessible_get_attributes(object, &error)) {
            if (auto* classes = static_cast<const char*>(g_hash_table_lookup(attributes, "class")))
                facts.domClasses = splitClasses(classes);
            g_hash_table_unref(attributes);
        }
        g_clear_error(&error);
        if (role == ATSPI_ROLE_DOCUMENT_WEB) {
            if (AtspiDocument* document = atspi_accessible_get_document_iface(object)) {
                char attribute[] = "DocURL";
                gchar* url = atspi_document_get_document_attribute_value(document, attribute, &error);
                if (!error && url && *url) facts.url = takeString(url);
                else g_free(url);
                g_clear_error(&error);
                g_object_unref(document);
            }
        } else if (role == ATSPI_ROLE_LINK) {
            if (AtspiHyperlink* link = atspi_accessible_get_hyperlink(object)) {
                gchar* uri = atspi_hyperlink_get_uri(link, 0, &error);
                if (!error && uri && *uri) facts.url = takeString(uri);
                else g_free(uri);
                g_clear_error(&error);
                g_object_unref(link);
            }
        }
        return facts;
    });
}

bool ATSPIAccessibility::scrollToVisible(const AccessibleElementID& element, double timeout) {
    return onElement(element, timeout, [&](AtspiAccessible* object) -> bool {
        AtspiComponent* component = atspi_accessible_get_component_iface(object);
        if (!component) return false;
        GError* error = nullptr;
        bool done = atspi_component_scroll_to(component, ATSPI_SCROLL_ANYWHERE, &error) && !error;
        g_clear_error(&error);
        g_object_unref(component);
        return done;
    });
}

bool ATSPIAccessibility::grabFocus(const AccessibleElementID& element, double timeout) {
    return onElement(element, timeout, [&](AtspiAccessible* object) -> bool {
        AtspiComponent* component = atspi_accessible_get_component_iface(object);
        if (!component) return false;
        GError* error = nullptr;
        bool done = atspi_component_grab_focus(component, &error) && !error;
        g_clear_error(&error);
        g_object_unref(component);
        return done;
    });
}

bool ATSPIAccessibility::sendReturnKey(double timeout) {
    auto ms = milliseconds(timeout);
    if (!ms) return false;
    std::lock_guard guard(callLock());
    if (!state_->start()) return false;
    atspi_set_timeout(*ms, *ms);
    constexpr glong returnKeySym = 0xff0d;
    GError* error = nullptr;
    bool sent = atspi_generate_keyboard_event(returnKeySym, nullptr, ATSPI_KEY_SYM, &error) && !error;
    g_clear_error(&error);
    return sent;
}

}  // namespace vazadar
