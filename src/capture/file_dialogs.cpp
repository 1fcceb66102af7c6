#include "capture/file_dialogs.h"

#include "platform/files/paths.h"
#include "text/gbk_literal.h"
#include "text/text_list.h"
#include "text/text_search.h"

namespace capture {
namespace {

// Every part of a dialog call that both dialogs share: the saved directory, the
// defaults that depend on it, the answer and the restore.
text::Text run_dialog(platform::FileDialogRequest request, const std::optional<text::Text>& initial_directory,
                      bool keep_current_directory) {
  const text::Text saved_directory = platform::current_directory();
  request.initial_directory = initial_directory.value_or(saved_directory);
  const platform::FileDialogAnswer answer = platform::run_file_dialog(request);
  if (!keep_current_directory) static_cast<void>(platform::change_directory(saved_directory));
  if (answer.outcome == platform::FileDialogOutcome::unrepresentable) {
    platform::message_box(text::gbk("文件路径中含有无法处理的字符"));
  }
  return answer.outcome == platform::FileDialogOutcome::chosen ? answer.path : text::Text();
}

}  // namespace

text::Text choose_open_file(platform::WindowHandle owner, const OpenFileOptions& options) {
  platform::FileDialogRequest request;
  request.action = platform::FileDialogAction::open;
  request.owner = owner;
  request.title = options.title.value_or(text::gbk("打开文件"));
  request.filters = file_filters(options.filter.value_or(text::gbk("所有文件(*.*)|*.*")));
  return run_dialog(std::move(request), options.initial_directory, options.keep_current_directory);
}

text::Text choose_save_file(platform::WindowHandle owner, const SaveFileOptions& options) {
  platform::FileDialogRequest request;
  request.action = platform::FileDialogAction::save;
  request.owner = owner;
  request.title = options.title.value_or(text::gbk("保存文件"));
  request.default_name = options.default_name;
  request.filters = file_filters(options.filter.value_or(text::gbk("TXT文档(*.txt)|*.txt|所有文件(*.*)|*.*")));
  request.shown_filter = options.filter_index == 0 ? 1 : options.filter_index;
  return run_dialog(std::move(request), options.initial_directory, options.keep_current_directory);
}

text::TextList filter_items(std::string_view filter_text) { return text::split_text(filter_text, "|"); }

std::vector<platform::FileFilter> file_filters(std::string_view filter_text) {
  const text::TextList items = filter_items(filter_text);
  std::vector<platform::FileFilter> filters;
  for (std::size_t i = 0; i < items.size(); i += 2) {
    const text::Text& description = items[i];
    filters.push_back({description, i + 1 < items.size() ? items[i + 1] : description});
  }
  return filters;
}

text::Text file_name_from_path(std::string_view path, bool with_extension) {
  if (path.empty() || path.back() == '/') return {};
  const int slash = text::find_text_reverse(path, "/");
  const text::Text name(slash > 0 ? path.substr(static_cast<std::size_t>(slash)) : path);
  if (with_extension) return name;
  return name.substr(0, name.size() - file_extension(name).size());
}

text::Text file_extension(std::string_view path) {
  const text::Text name = file_name_from_path(path, true);
  const int dot = text::find_text_reverse(name, ".");
  return dot > 0 ? name.substr(static_cast<std::size_t>(dot - 1)) : text::Text();
}

}  // namespace capture
