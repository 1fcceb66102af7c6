// The system's message box.

#include "platform/gui/dialogs.h"
#include "platform/gui/runtime.h"
#include "platform/gui/text.h"

namespace platform {
namespace {

constexpr const char* kCaption = "信息：";
constexpr const char* kMessageBoxRole = "message_box";

}  // namespace

void message_box(std::string_view message) {
  const std::string gbk(message.substr(0, message.find('\0')));
  gui_internal::run_dialog<bool>(
      [gbk] {
        GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_OTHER,
                                                   GTK_BUTTONS_OK, "%s", gui_internal::to_toolkit(gbk).c_str());
        gtk_window_set_title(GTK_WINDOW(dialog), kCaption);
        // Names the box to the X server, as the loaded windows are named by their role.
        gtk_window_set_role(GTK_WINDOW(dialog), kMessageBoxRole);
        gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
        return dialog;
      },
      gui_internal::DialogDescription{gui_internal::from_toolkit(kCaption), gbk},
      [](GtkWidget* /*dialog*/, int response) { return response == GTK_RESPONSE_OK; });
}

}  // namespace platform
