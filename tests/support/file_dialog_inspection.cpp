#include "support/file_dialog_inspection.h"

#include <gtk/gtk.h>

#include "platform/event_loop/ui_thread.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/registry.h"
#include "platform/gui/text.h"

namespace platform::inspection {
namespace {

std::string owned_text(gchar* text) {
  const gui_internal::OwnedGText owned(text);
  return owned ? std::string(owned.get()) : std::string();
}

GtkFileChooser* find_chooser(std::uint64_t id) {
  for (const gui_internal::OpenDialog& dialog : gui_internal::open_dialogs()) {
    if (dialog.id == id && GTK_IS_FILE_CHOOSER(dialog.widget)) return GTK_FILE_CHOOSER(dialog.widget);
  }
  return nullptr;
}

WindowHandle owner_of(GtkWidget* dialog) {
  GtkWindow* above = gtk_window_get_transient_for(GTK_WINDOW(dialog));
  for (const gui_internal::WindowRecord* record : gui_internal::loaded_windows()) {
    if (GTK_WINDOW(record->widget) == above) return WindowHandle{record->id};
  }
  return {};
}

FileChooserView describe(const gui_internal::OpenDialog& dialog) {
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog.widget);
  FileChooserView view;
  view.id = dialog.id;
  view.title = dialog.description.caption;
  view.saving = gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE;
  view.modal = dialog.modal;
  view.owner = owner_of(dialog.widget);
  view.folder = owned_text(gtk_file_chooser_get_current_folder(chooser));
  if (view.saving) {
    view.typed_name = gui_internal::from_toolkit(owned_text(gtk_file_chooser_get_current_name(chooser)).c_str());
  }
  GSList* filters = gtk_file_chooser_list_filters(chooser);
  for (GSList* item = filters; item != nullptr; item = item->next) {
    view.filter_names.push_back(gui_internal::from_toolkit(gtk_file_filter_get_name(GTK_FILE_FILTER(item->data))));
  }
  g_slist_free(filters);
  if (GtkFileFilter* shown = gtk_file_chooser_get_filter(chooser)) {
    view.shown_filter = gui_internal::from_toolkit(gtk_file_filter_get_name(shown));
  }
  return view;
}

}  // namespace

std::vector<FileChooserView> open_file_choosers() {
  std::vector<FileChooserView> views;
  run_on_ui_thread([&] {
    for (const gui_internal::OpenDialog& dialog : gui_internal::open_dialogs()) {
      if (GTK_IS_FILE_CHOOSER(dialog.widget)) views.push_back(describe(dialog));
    }
  });
  return views;
}

bool file_chooser_shows(std::uint64_t id, std::string_view file_name) {
  const std::string name(file_name);
  bool shows = false;
  run_on_ui_thread([&] {
    GtkFileChooser* chooser = find_chooser(id);
    if (chooser == nullptr) return;
    GtkFileFilter* filter = gtk_file_chooser_get_filter(chooser);
    GtkFileFilterInfo info{};
    info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
    info.display_name = name.c_str();
    shows = filter == nullptr || gtk_file_filter_filter(filter, &info);
  });
  return shows;
}

bool set_file_chooser_path(std::uint64_t id, std::string_view path) {
  const std::string native(path);
  bool found = false;
  run_on_ui_thread([&] {
    GtkFileChooser* chooser = find_chooser(id);
    if (chooser == nullptr) return;
    found = true;
    if (gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE) {
      // A user saving a new file goes to its folder and types its name.
      const gui_internal::OwnedGText folder(g_path_get_dirname(native.c_str()));
      const gui_internal::OwnedGText name(g_path_get_basename(native.c_str()));
      gtk_file_chooser_set_current_folder(chooser, folder.get());
      gtk_file_chooser_set_current_name(chooser, name.get());
    } else {
      gtk_file_chooser_select_filename(chooser, native.c_str());
    }
  });
  return found;
}

std::optional<std::string> file_chooser_path(std::uint64_t id) {
  std::optional<std::string> path;
  run_on_ui_thread([&] {
    if (GtkFileChooser* chooser = find_chooser(id)) {
      if (gchar* chosen = gtk_file_chooser_get_filename(chooser)) path = owned_text(chosen);
    }
  });
  return path;
}

bool press_file_chooser_button(std::uint64_t id, FileChooserButton button) {
  bool pressed = false;
  run_on_ui_thread([&] {
    GtkFileChooser* chooser = find_chooser(id);
    if (chooser == nullptr) return;
    const int response = button == FileChooserButton::accept ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL;
    GtkWidget* widget = gtk_dialog_get_widget_for_response(GTK_DIALOG(chooser), response);
    if (widget == nullptr || !gtk_widget_is_drawable(widget) || !gtk_widget_is_sensitive(widget)) return;
    // Queued like a user's click, so that the dialog's answer never runs inside this call.
    g_object_ref(widget);
    post_to_ui_thread([widget] {
      if (gtk_widget_get_parent(widget) != nullptr) gtk_button_clicked(GTK_BUTTON(widget));
      g_object_unref(widget);
    });
    pressed = true;
  });
  return pressed;
}

}  // namespace platform::inspection
