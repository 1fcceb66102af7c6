#pragma once
// The open and save dialogs behind one call each, and two small path routines.
//
// Each dialog call saves the process's current directory on entry and sets it back when
// the dialog has closed, chosen or cancelled, unless the caller asks to keep whatever
// the dialog left. A chosen path holding a character that the system's texts cannot
// hold is refused with a message box and counts as a cancel.

#include <optional>
#include <string_view>
#include <vector>

#include "platform/gui/file_dialogs.h"
#include "platform/gui/runtime.h"
#include "text/text.h"

namespace capture {

// A filter text lists descriptions and patterns separated by "|", as in
// "所有文件(*.*)|*.*". An argument left out takes its default; a text given empty stays
// empty (an empty filter shows every file, an empty title shows no title).
struct OpenFileOptions {
  std::optional<text::Text> initial_directory{};  // left out: the current directory on entry
  std::optional<text::Text> title{};              // left out: "打开文件"
  std::optional<text::Text> filter{};             // left out: "所有文件(*.*)|*.*"
  bool keep_current_directory = false;
};

struct SaveFileOptions {
  std::optional<text::Text> initial_directory{};  // left out: the current directory on entry
  std::optional<text::Text> title{};              // left out: "保存文件"
  text::Text default_name{};
  std::optional<text::Text> filter{};  // left out: "TXT文档(*.txt)|*.txt|所有文件(*.*)|*.*"
  int filter_index = 1;              // the filter shown first, from 1; 0 counts as 1
  bool keep_current_directory = false;
};

// The chosen full path, or the empty text when the dialog gave none.
[[nodiscard]] text::Text choose_open_file(platform::WindowHandle owner, const OpenFileOptions& options = {});
[[nodiscard]] text::Text choose_save_file(platform::WindowHandle owner, const SaveFileOptions& options = {});

// The items of a filter text: cut at every "|" that is not the second byte of a
// double-byte character; two "|" in a row give an empty item, a "|" at the very end
// gives none.
[[nodiscard]] text::TextList filter_items(std::string_view filter_text);

// The dialog's filters: the items taken in pairs of a description and a pattern. A last
// description left without a pattern becomes a filter whose pattern is that item.
[[nodiscard]] std::vector<platform::FileFilter> file_filters(std::string_view filter_text);

// The file-name part of a path: what follows its last "/", without its extension unless
// asked; the empty text when the path ends in "/".
[[nodiscard]] text::Text file_name_from_path(std::string_view path, bool with_extension = false);

// The extension of the path's file-name part, from its last "." on, dot included; the
// empty text when that part holds no ".". A "." in a folder name does not count.
[[nodiscard]] text::Text file_extension(std::string_view path);

}  // namespace capture
