/*
 * Reads, writes and appends a control's text, choosing the GTK call by the control's kind and
 * converting between the system's GBK and the toolkit's UTF-8. Labels and buttons carry a caption,
 * edit boxes a text, and shape boxes and browsers neither, so they read empty and ignore writes. A
 * multi-line box keeps in held_lead_byte the trailing bytes of an append whose character is not
 * yet whole. Reads add those bytes back, and a whole write discards them.
 */
#include "platform/gui/control_text.h"

#include "platform/encoding/charset.h"
#include "platform/gui/text.h"

namespace platform::gui_internal {
namespace {

std::string text_view_text(GtkTextView* view) {
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
  GtkTextIter start;
  GtkTextIter end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  // TRUE includes hidden text, so the read gives the whole buffer.
  const OwnedGText text(gtk_text_buffer_get_text(buffer, &start, &end, TRUE));
  return text ? std::string(text.get()) : std::string();
}

// The control's text or caption as the toolkit holds it (UTF-8).
std::string toolkit_text(const ControlRecord& record) {
  // A null pointer from GTK reads as the empty text.
  const auto owned = [](const char* text) { return text == nullptr ? std::string() : std::string(text); };
  switch (record.control.kind) {
    case ControlKind::transparent_label: return owned(gtk_label_get_text(GTK_LABEL(record.inner)));
    case ControlKind::edit_line: return owned(gtk_entry_get_text(GTK_ENTRY(record.inner)));
    case ControlKind::edit_multiline: return text_view_text(GTK_TEXT_VIEW(record.inner));
    case ControlKind::button: return owned(gtk_button_get_label(GTK_BUTTON(record.inner)));
    case ControlKind::shape_box:
    case ControlKind::web_browser: return {};
  }
  // Reached only for a kind value outside the listed enumerators.
  return {};
}

void append_to_text_view(ControlRecord& record, std::string_view utf8) {
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(record.inner));
  GtkTextIter end;
  gtk_text_buffer_get_end_iter(buffer, &end);
  // Text is inserted at the cursor, so the cursor is moved to the end first; wherever the user had
  // placed it is lost.
  gtk_text_buffer_place_cursor(buffer, &end);
  gtk_text_buffer_insert_at_cursor(buffer, utf8.data(), static_cast<gint>(utf8.size()));
  // The new lines are laid out later; the follower scrolls once they are.
  record.end_follower->follow();
}

void append_to_entry(GtkEntry* entry, std::string_view utf8) {
  gint position = gtk_entry_get_text_length(entry);
  gtk_editable_insert_text(GTK_EDITABLE(entry), utf8.data(), static_cast<gint>(utf8.size()), &position);
  // -1 puts the caret after the last character, past the appended text.
  gtk_editable_set_position(GTK_EDITABLE(entry), -1);
}

}  // namespace

bool has_property(ControlKind kind, ControlProperty property) {
  switch (kind) {
    case ControlKind::edit_line:
    case ControlKind::edit_multiline: return property == ControlProperty::text;
    case ControlKind::transparent_label:
    case ControlKind::button: return property == ControlProperty::caption;
    case ControlKind::shape_box:
    case ControlKind::web_browser: return false;
  }
  return false;
}

std::string control_text(const ControlRecord& record) {
  // A multi-line box's held lead byte is the start of a character still to come.
  return from_toolkit(toolkit_text(record).c_str()) + record.held_lead_byte;
}

std::optional<std::string> control_text_exactly(const ControlRecord& record) {
  // Unlike control_text, this is empty rather than holding a "?" when the toolkit text has a
  // character GBK cannot hold.
  std::optional<std::string> text = utf8_to_gbk_exactly(toolkit_text(record));
  if (text) *text += record.held_lead_byte;
  return text;
}

void set_control_text(ControlRecord& record, std::string_view gbk) {
  const std::string utf8 = to_toolkit(gbk);
  switch (record.control.kind) {
    case ControlKind::transparent_label: gtk_label_set_text(GTK_LABEL(record.inner), utf8.c_str()); break;
    case ControlKind::edit_line: gtk_entry_set_text(GTK_ENTRY(record.inner), utf8.c_str()); break;
    case ControlKind::edit_multiline:
      // The held bytes belong to the old text; kept, they would be added to reads of the new text
      // and to the next append.
      record.held_lead_byte.clear();
      // A text written whole is shown from where GTK puts the view; only appends follow the end.
      record.end_follower->stop();
      gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(record.inner)), utf8.data(),
                               static_cast<gint>(utf8.size()));
      break;
    case ControlKind::button: gtk_button_set_label(GTK_BUTTON(record.inner), utf8.c_str()); break;
    case ControlKind::shape_box:
    case ControlKind::web_browser: break;
  }
}

void append_control_text(ControlRecord& record, std::string_view gbk) {
  if (record.control.kind == ControlKind::edit_line) {
    // A single-line entry holds no bytes back: each append is converted on its own.
    append_to_entry(GTK_ENTRY(record.inner), to_toolkit(gbk));
  } else if (record.control.kind == ControlKind::edit_multiline) {
    // A character whose two bytes came in two appends is shown once it is whole.
    std::string pending = record.held_lead_byte + std::string(gbk.substr(0, gbk.find('\0')));
    // Everything past `complete` is held for the next append. For example, with 5 pending bytes
    // and complete 4, the fifth byte is kept and only the first four are shown.
    const std::size_t complete = complete_prefix_length(pending);
    record.held_lead_byte = pending.substr(complete);
    pending.resize(complete);
    append_to_text_view(record, to_toolkit(pending));
  }
}

}  // namespace platform::gui_internal
