#include "console/process_termination.h"

#include "console/file_name_compare.h"
#include "platform/encoding/charset.h"
#include "platform/process/list.h"

namespace console {
namespace {

bool process_has_name(int process_id, std::string_view name, bool case_sensitive) {
  const auto file_name = platform::executable_file_name(process_id);
  return file_name && file_names_equal(platform::utf8_to_gbk(*file_name), name, case_sensitive);
}

}  // namespace

int find_process_id(std::string_view name, bool case_sensitive) {
  // The kernel's names of its own threads may hold a "/", which no file name does.
  if (name.empty() || name.find('/') != std::string_view::npos) return 0;
  for (const int process_id : platform::running_process_ids()) {
    if (process_has_name(process_id, name, case_sensitive)) return process_id;
  }
  return 0;
}

bool terminate_process_by_name(std::string_view name, bool case_sensitive) {
  const int process_id = find_process_id(name, case_sensitive);
  if (process_id == 0) return false;
  if (process_id == platform::own_process_id()) platform::end_own_process(0);
  auto process = platform::OpenedProcess::open(process_id);
  // Checked again once the id is pinned: the process found may have ended meanwhile and
  // its id gone to another one, which must not be ended in its place.
  if (!process || !process_has_name(process_id, name, case_sensitive)) return false;
  return process->kill();
}

bool terminate_process_by_name(std::optional<text::Text>& name, bool case_sensitive) {
  if (!name) name = platform::utf8_to_gbk(platform::own_executable_file_name());
  return terminate_process_by_name(std::string_view(*name), case_sensitive);
}

}  // namespace console
