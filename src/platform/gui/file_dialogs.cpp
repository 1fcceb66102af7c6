// The open and save dialogs over GtkFileChooserDialog.

#include "platform/gui/file_dialogs.h"

#include <gtk/gtk.h>

#include "platform/encoding/charset.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/registry.h"
#include "platform/gui/text.h"

namespace platform {
namespace {

// GTK matches patterns case by case; the names that a filter shows match in either case
// here. A "[" would begin a set of characters in GTK's patterns and stands for itself.
std::string pattern_in_either_case(std::string_view pattern) {
  std::string result;
  for (const char c : pattern) {
    // Only ASCII letters are doubled; bytes of multibyte characters are above 0x7F, fail the test
    // and are copied as they are. Example: "*.Mp4" becomes "*.[mM][pP]4".
    if (g_ascii_isalpha(c)) {
      result += '[';
      result += g_ascii_tolower(c);
      result += g_ascii_toupper(c);
      result += ']';
    } else if (c == '[') {
      // "[[]" is a set whose only member is "[", so "a[1" becomes "[aA][[]1".
      result += "[[]";
    } else {
      result += c;
    }
  }
  return result;
}

GtkFileFilter* make_filter(const FileFilter& filter) {
  GtkFileFilter* made = gtk_file_filter_new();
  gtk_file_filter_set_name(made, gui_internal::to_toolkit(filter.description).c_str());
  const std::string patterns = gui_internal::to_toolkit(filter.pattern);
  std::string_view rest = patterns;
  // Splits on ";" and skips empty pieces: "*.mp4;;*.flv" adds two patterns. A pattern with no
  // non-empty piece adds none, so the filter matches no file.
  while (!rest.empty()) {
    const std::size_t end = rest.find(';');
    const std::string_view one = rest.substr(0, end);
    if (!one.empty()) gtk_file_filter_add_pattern(made, pattern_in_either_case(one).c_str());
    // With no ";" left, the rest becomes empty and the loop ends after the last piece.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  return made;
}

GtkWidget* build_dialog(const FileDialogRequest& request) {
  const bool saving = request.action == FileDialogAction::save;
  // Stays null when the handle names no loaded window; show_dialog then places the dialog above
  // the first window that is shown.
  GtkWindow* owner = nullptr;
  if (const gui_internal::WindowRecord* record = gui_internal::find_window(request.owner)) {
    owner = GTK_WINDOW(record->widget);
  }
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      gui_internal::to_toolkit(request.title).c_str(), owner,
      saving ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "取消(_C)", GTK_RESPONSE_CANCEL,
      saving ? "保存(_S)" : "打开(_O)", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
  if (!request.initial_directory.empty()) {
    gtk_file_chooser_set_current_folder(chooser, gbk_to_utf8(request.initial_directory).c_str());
  }
  if (saving && !request.default_name.empty()) {
    gtk_file_chooser_set_current_name(chooser, gui_internal::to_toolkit(request.default_name).c_str());
  }
  GtkFileFilter* shown = nullptr;
  for (std::size_t i = 0; i < request.filters.size(); ++i) {
    GtkFileFilter* filter = make_filter(request.filters[i]);
    gtk_file_chooser_add_filter(chooser, filter);  // the chooser takes the floating reference
    // shown_filter is 1-based: with three filters and shown_filter 2, index 1 matches. A value of
    // 0 or 4 matches nothing and no filter is set explicitly.
    if (static_cast<int>(i) + 1 == request.shown_filter) shown = filter;
  }
  if (shown != nullptr) gtk_file_chooser_set_filter(chooser, shown);
  return dialog;
}

FileDialogAnswer read_answer(GtkWidget* dialog, int response) {
  // Cancel, closing the dialog and the GTK_RESPONSE_NONE that show_dialog gives a dialog it did
  // not show all read as cancelled, with an empty path.
  if (response != GTK_RESPONSE_ACCEPT) return {};
  const gui_internal::OwnedGText chosen(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
  // A response of accept that comes with no filename also reads as cancelled.
  if (!chosen) return {};
  // A "?" in place of a character that GBK cannot hold would name another file.
  std::optional<std::string> path = utf8_to_gbk_exactly(chosen.get());
  if (!path) return {FileDialogOutcome::unrepresentable, {}};
  return {FileDialogOutcome::chosen, std::move(*path)};
}

}  // namespace

FileDialogAnswer run_file_dialog(const FileDialogRequest& request) {
  // The request is copied into the build lambda, because that lambda runs later on the UI thread.
  // The description holds the title and an empty message.
  return gui_internal::run_dialog<FileDialogAnswer>(
      [request] { return build_dialog(request); }, gui_internal::DialogDescription{request.title, {}}, read_answer);
}

}  // namespace platform
