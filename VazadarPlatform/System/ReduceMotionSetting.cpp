#include "VazadarPlatform/System/ReduceMotionSetting.hpp"

#include <gio/gio.h>

namespace vazadar {

namespace {

constexpr const char* interfaceSchema = "org.gnome.desktop.interface";
constexpr const char* animationsKey = "enable-animations";

bool animationsOff(GSettingsSchemaSource* source) {
    if (!source) return false;
    // Looked up first: creating settings for a schema that is not installed aborts the process.
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, interfaceSchema, TRUE);
    if (!schema) return false;
    bool off = false;
    if (g_settings_schema_has_key(schema, animationsKey)) {
        GSettingsSchemaKey* key = g_settings_schema_get_key(schema, animationsKey);
        if (g_variant_type_equal(g_settings_schema_key_get_value_type(key), G_VARIANT_TYPE_BOOLEAN)) {
            GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
            off = !g_settings_get_boolean(settings, animationsKey);
            g_object_unref(settings);
        }
        g_settings_schema_key_unref(key);
    }
    g_settings_schema_unref(schema);
    return off;
}

}  // namespace

bool ReduceMotionSetting::current() { return animationsOff(g_settings_schema_source_get_default()); }

bool ReduceMotionSetting::current(const std::filesystem::path& schemaDirectory) {
    GError* error = nullptr;
    GSettingsSchemaSource* source = g_settings_schema_source_new_from_directory(schemaDirectory.c_str(), nullptr, FALSE, &error);
    if (!source) {
        g_clear_error(&error);
        return false;
    }
    const bool off = animationsOff(source);
    g_settings_schema_source_unref(source);
    return off;
}

}  // namespace vazadar
