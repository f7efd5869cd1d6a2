#include "VazadarPlatform/System/DesktopInterfaceSetting.hpp"

#include <gio/gio.h>

#include <functional>

namespace vazadar {

namespace {

constexpr const char* interfaceSchema = "org.gnome.desktop.interface";

// Reads the key with `read` when it exists with the value type `type`.
void readKey(const std::optional<std::filesystem::path>& schemaDirectory, const std::string& key,
             const GVariantType* type, const std::function<void(GSettings*)>& read) {
    GSettingsSchemaSource* source = nullptr;
    if (schemaDirectory) {
        GError* error = nullptr;
        source = g_settings_schema_source_new_from_directory(schemaDirectory->c_str(), nullptr, FALSE, &error);
        g_clear_error(&error);
    } else {
        source = g_settings_schema_source_get_default();
        if (source) g_settings_schema_source_ref(source);
    }
    if (!source) return;
    // Looked up first: creating settings for a schema that is not installed aborts the process.
    if (GSettingsSchema* schema = g_settings_schema_source_lookup(source, interfaceSchema, TRUE)) {
        if (g_settings_schema_has_key(schema, key.c_str())) {
            GSettingsSchemaKey* schemaKey = g_settings_schema_get_key(schema, key.c_str());
            if (g_variant_type_equal(g_settings_schema_key_get_value_type(schemaKey), type)) {
                GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
                read(settings);
                g_object_unref(settings);
            }
            g_settings_schema_key_unref(schemaKey);
        }
        g_settings_schema_unref(schema);
    }
    g_settings_schema_source_unref(source);
}

}  // namespace

std::optional<bool> DesktopInterfaceSetting::boolean(const std::string& key,
                                                     const std::optional<std::filesystem::path>& schemaDirectory) {
    std::optional<bool> value;
    readKey(schemaDirectory, key, G_VARIANT_TYPE_BOOLEAN,
            [&](GSettings* settings) { value = g_settings_get_boolean(settings, key.c_str()) != FALSE; });
    return value;
}

std::optional<std::string> DesktopInterfaceSetting::string(const std::string& key,
                                                           const std::optional<std::filesystem::path>& schemaDirectory) {
    std::optional<std::string> value;
    readKey(schemaDirectory, key, G_VARIANT_TYPE_STRING, [&](GSettings* settings) {
        GVariant* variant = g_settings_get_value(settings, key.c_str());
        value = g_variant_get_string(variant, nullptr);
        g_variant_unref(variant);
    });
    return value;
}

}  // namespace vazadar
