/*
 * Turns a file manager's selection, or its current folder, into one menu item. When the item is
 * activated, it hands the folders to the app-group store and starts the program through its
 * desktop file. Whether each URI is a local directory is checked when the menu is built, for the
 * title, and again when the item is chosen. The item owns the URIs it carries, and they are freed
 * with its signal handler. A failed start takes back what that choice wrote to the store and sends
 * a desktop notification; the file manager's own types enter only through the two function
 * pointers.
 */
#include "colorize_menu.h"

#include "app_group_store.h"

#include <gio/gdesktopappinfo.h>

/* The local path of a URI when it names an existing directory on this computer, else NULL. */
static gchar* existing_folder_path(const gchar* uri)
{
    gchar* host = NULL;
    gchar* path = g_filename_from_uri(uri, &host, NULL);
    const gboolean elsewhere = host != NULL && host[0] != '\0' && g_strcmp0(host, "localhost") != 0;
    if (path != NULL && (elsewhere || !g_file_test(path, G_FILE_TEST_IS_DIR)))
        g_clear_pointer(&path, g_free);
    g_free(host);
    return path;
}

gchar** pigmo_colorize_existing_folders(const gchar* const* uris)
{
    GPtrArray* folders = g_ptr_array_new();
    for (const gchar* const* uri = uris; uri != NULL && *uri != NULL; ++uri) {
        gchar* path = existing_folder_path(*uri);
        if (path == NULL)
            continue;
        gchar* folder = g_filename_to_uri(path, NULL, NULL);
        if (folder != NULL)
            g_ptr_array_add(folders, folder);
        g_free(path);
    }
    /* The terminator is added even when nothing was kept, so an empty selection still gives a strv
       that g_strv_length and g_strfreev accept. */
    g_ptr_array_add(folders, NULL);
    return (gchar**)g_ptr_array_free(folders, FALSE);
}

gchar* pigmo_colorize_selection_title(const gchar* const* uris)
{
    gchar** folders = pigmo_colorize_existing_folders(uris);
    const guint count = g_strv_length(folders);
    g_strfreev(folders);
    if (count == 0)
        return NULL;
    if (count == 1)
        return g_strdup("Colorize Folder");
    return g_strdup_printf("Colorize %u Folders", count);
}

gchar* pigmo_colorize_program_icon(void)
{
    GDesktopAppInfo* program = g_desktop_app_info_new(PIGMO_PROGRAM_DESKTOP_ID);
    if (program == NULL)
        return NULL;
    GIcon* icon = g_app_info_get_icon(G_APP_INFO(program));
    /* The icon is borrowed from the info object, so it is turned into a string before that object
       is released. */
    gchar* name = icon != NULL ? g_icon_to_string(icon) : NULL;
    g_object_unref(program);
    return name;
}

/* Tells the user on screen, through the desktop's notification service, that the program could not be
 * started and why. Sent without waiting for an answer: the file manager is not held up, and a session without
 * the service shows nothing more than before. */
static void notify_launch_failure(const gchar* reason)
{
    /* Only getting the session bus blocks. The call below passes no callback, and a missing bus
       just means no notification. */
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, NULL);
    if (bus == NULL)
        return;
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    /* Urgency 1 is the notification specification's normal level. "desktop-entry" ties the message
       to the program's desktop file. */
    g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(1));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("io.velmar.pigmo2"));
    static const gchar* const no_actions[] = {NULL};
    /* Notify's arguments in order: application name, replaces-id 0 (a new notification), icon,
       summary, body, no actions, hints, and expire timeout -1 (the server's default). */
    g_dbus_connection_call(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                           "org.freedesktop.Notifications", "Notify",
                           g_variant_new("(susss^asa{sv}i)", "Pigmo 2", 0u, "dialog-error", PIGMO_LAUNCH_FAILED_SUMMARY,
                                         reason, no_actions, &hints, -1),
                           NULL, G_DBUS_CALL_FLAGS_NONE, -1, NULL, NULL, NULL);
    g_object_unref(bus);
}

gboolean pigmo_colorize_launch_program(void)
{
    GDesktopAppInfo* program = g_desktop_app_info_new(PIGMO_PROGRAM_DESKTOP_ID);
    if (program == NULL) {
        static const gchar* const not_installed =
            "Pigmo 2 is not installed (no " PIGMO_PROGRAM_DESKTOP_ID " whose program is on PATH)";
        g_printerr("Failed to launch main app: %s\n", not_installed);
        notify_launch_failure(not_installed);
        return FALSE;
    }
    GError* error = NULL;
    /* No launch context and no files, so the program starts without arguments. The callers write
       the folders to the store before calling this. */
    const gboolean launched = g_app_info_launch(G_APP_INFO(program), NULL, NULL, &error);
    if (!launched) {
        g_printerr("Failed to launch main app: %s\n", error->message);
        notify_launch_failure(error->message);
        g_error_free(error);
    }
    g_object_unref(program);
    return launched;
}

/* Logs a failed store operation; `what` says what could not be done. */
static void report_store_error(const gchar* what, GError* error)
{
    /* Callers pass their GError whether or not the operation failed; NULL means success, and a set
       error is freed here. */
    if (error == NULL)
        return;
    g_printerr("%s: %s\n", what, error->message);
    g_error_free(error);
}

static const gchar* const unwritten_store = "Cannot hand the folders over to Pigmo 2";
static const gchar* const unwithdrawn_store = "Cannot take the folders back from Pigmo 2's hand-over";

void pigmo_colorize_folders(const gchar* const* uris)
{
    gchar** folders = pigmo_colorize_existing_folders(uris);
    const guint count = g_strv_length(folders);
    if (count > 0) {
        GError* error = NULL;
        const gboolean handed_over = pigmo_app_group_set_folder_urls((const gchar* const*)folders, count, &error);
        report_store_error(unwritten_store, error);
        /* The program is started even when the store could not be written. Only a list this call
           actually wrote (handed_over) is withdrawn, naming the same folders that were written. */
        if (!pigmo_colorize_launch_program() && handed_over) {
            /* report_store_error freed the earlier error, and GLib requires a GError to be NULL
               before it can be set again. */
            error = NULL;
            pigmo_app_group_withdraw_folder_urls((const gchar* const*)folders, count, &error);
            report_store_error(unwithdrawn_store, error);
        }
    }
    g_strfreev(folders);
}

void pigmo_colorize_all_folders_in(const gchar* folder_uri)
{
    /* A NULL URI only logs a critical and returns, touching neither the store nor the program. */
    g_return_if_fail(folder_uri != NULL);
    GError* error = NULL;
    const gboolean handed_over = pigmo_app_group_set_container_url(folder_uri, &error);
    report_store_error(unwritten_store, error);
    if (!pigmo_colorize_launch_program() && handed_over) {
        error = NULL;
        pigmo_app_group_withdraw_container_url(folder_uri, &error);
        report_store_error(unwithdrawn_store, error);
    }
}

static void on_folders_chosen(GObject* item, gpointer uris)
{
    (void)item;
    pigmo_colorize_folders((const gchar* const*)uris);
}

static void on_all_folders_chosen(GObject* item, gpointer folder_uri)
{
    (void)item;
    pigmo_colorize_all_folders_in((const gchar*)folder_uri);
}

static void free_uris(gpointer uris, GClosure* closure)
{
    (void)closure;
    /* GLib runs this when the handler is disconnected, at the latest when the item is finalized,
       so the URIs live as long as the item. */
    g_strfreev((gchar**)uris);
}

static void free_uri(gpointer uri, GClosure* closure)
{
    (void)closure;
    g_free(uri);
}

/* A one-item list: a new item whose "activate" calls `chosen` with `data`, which the item owns. */
static GList* one_item(PigmoNewMenuItem new_item, const gchar* name, const gchar* title, GCallback chosen,
                       gpointer data, GClosureNotify free_data)
{
    gchar* icon = pigmo_colorize_program_icon();
    GObject* item = new_item(name, title, icon);
    g_free(icon);
    /* No item was made, so no signal connection took `data`. It is freed here, and the caller
       gives `data` away on both paths. */
    if (item == NULL) {
        free_data(data, NULL);
        return NULL;
    }
    g_signal_connect_data(item, "activate", chosen, data, free_data, 0);
    return g_list_append(NULL, item);
}

GList* pigmo_colorize_file_items(GList* files, PigmoUriOf uri_of, PigmoNewMenuItem new_item)
{
    GPtrArray* uris = g_ptr_array_new();
    for (GList* file = files; file != NULL; file = file->next) {
        /* Files without a URI are left out. The rest keep their order and are not yet checked for
           being folders. */
        gchar* uri = uri_of(file->data);
        if (uri != NULL)
            g_ptr_array_add(uris, uri);
    }
    g_ptr_array_add(uris, NULL);
    gchar** selection = (gchar**)g_ptr_array_free(uris, FALSE);
    gchar* title = pigmo_colorize_selection_title((const gchar* const*)selection);
    /* No existing folder means no item. The URIs are freed here since nothing took them. */
    if (title == NULL) {
        g_strfreev(selection);
        return NULL;
    }
    /* `selection` passes to one_item, which frees it when no item is made or when the item's
       handler is let go. */
    GList* items =
        one_item(new_item, PIGMO_COLORIZE_FOLDERS_ITEM, title, G_CALLBACK(on_folders_chosen), selection, free_uris);
    g_free(title);
    return items;
}

GList* pigmo_colorize_background_items(gpointer current_folder, PigmoUriOf uri_of, PigmoNewMenuItem new_item)
{
    if (current_folder == NULL)
        return NULL;
    gchar* uri = uri_of(current_folder);
    /* The current location must itself be an existing local directory. Non-file URIs, such as
       trash or network locations, give no local path and so no item. */
    gchar* path = uri != NULL ? existing_folder_path(uri) : NULL;
    g_free(uri);
    if (path == NULL)
        return NULL;
    gchar* folder = g_filename_to_uri(path, NULL, NULL);
    g_free(path);
    if (folder == NULL)
        return NULL;
    return one_item(new_item, PIGMO_COLORIZE_ALL_FOLDERS_ITEM, PIGMO_COLORIZE_ALL_FOLDERS_TITLE,
                    G_CALLBACK(on_all_folders_chosen), folder, free_uri);
}

GType pigmo_colorize_register_provider(GTypeModule* module, const gchar* type_name, GType menu_provider,
                                       GInterfaceInitFunc init_interface)
{
    /* No class or instance data of its own: the menu-provider interface alone gives the type
       behaviour, and G_TYPE_FLAG_FINAL keeps it from being derived. */
    static const GTypeInfo provider = {
        .class_size = sizeof(GObjectClass),
        .instance_size = sizeof(GObject),
    };
    const GType type = g_type_module_register_type(module, G_TYPE_OBJECT, type_name, &provider, G_TYPE_FLAG_FINAL);
    const GInterfaceInfo menu = {.interface_init = init_interface};
    g_type_module_add_interface(module, type, menu_provider, &menu);
    return type;
}
