#include "VazadarPlatform/System/ColorSchemeSetting.hpp"

#include <gio/gio.h>

#include <string_view>

namespace vazadar {

namespace {

constexpr const char* interfaceSchema = "org.gnome.desktop.interface";
constexpr const char* schemeKey = "color-scheme";

bool darkScheme(GSettingsSchemaSource* source) {
    if (!source) return true;
    // Looked up first: creating settings for a schema that is not installed aborts the process.
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, interfaceSchema, TRUE);
    if (!schema) return true;
    bool dark = true;
    if (g_settings_schema_has_key(schema, schemeKey)) {
        GSettingsSchemaKey* key = g_settings_schema_get_key(schema, schemeKey);
        if (g_variant_type_equal(g_settings_schema_key_get_value_type(key), G_VARIANT_TYPE_STRING)) {
            GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
            GVariant* value = g_settings_get_value(settings, schemeKey);
            const std::string_view scheme = g_variant_get_string(value, nullptr);
            dark = !(scheme == "prefer-light" || scheme == "default");
            g_variant_unref(value);
            g_object_unref(settings);
        }
        g_settings_schema_key_unref(key);
    }
    g_settings_schema_unref(schema);
    return dark;
}

}  // namespace

bool ColorSchemeSetting::prefersDark() { return darkScheme(g_settings_schema_source_get_default()); }

bool ColorSchemeSetting::prefersDark(const std::filesystem::path& schemaDirectory) {
    GError* error = nullptr;
    GSettingsSchemaSource* source =
        g_settings_schema_source_new_from_directory(schemaDirectory.c_str(), nullptr, FALSE, &error);
    if (!source) {
        g_clear_error(&error);
        return true;
    }
    const bool dark = darkScheme(source);
    g_settings_schema_source_unref(source);
    return dark;
}

}  // namespace vazadar
