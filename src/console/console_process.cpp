#include "console/console_process.h"

#include <algorithm>
#include <string>

#include "platform/encoding/charset.h"
#include "platform/process/list.h"
#include "text/text_cut.h"

namespace console {
namespace {

std::string_view up_to_nul(std::string_view text) {
  return text.substr(0, static_cast<std::size_t>(text::text_byte_length(text)));
}

}  // namespace

ConsoleProcess::ConsoleProcess() = default;

void ConsoleProcess::destroy() { *this = ConsoleProcess(); }

ConsoleProcess ConsoleProcess::copy() const { return *this; }

text::ByteArray ConsoleProcess::read_bytes(int n) {
  const int waiting = available();
  if (waiting < 1 || n < 1) return {};
  // One read never delivers more than waits, so the buffer need not be larger: a huge
  // n costs no huge allocation.
  text::ByteArray buffer(static_cast<std::size_t>(std::min(n, waiting)));
  const std::int64_t got = platform::read_once(output_pipe_.read_end, buffer);
  if (got <= 0) return {};
  buffer.resize(static_cast<std::size_t>(got));
  return buffer;
}

text::Text ConsoleProcess::read_text(int n) { return output_decoder_.decode(read_bytes(n)); }

text::ByteArray ConsoleProcess::read_all_bytes() { return read_bytes(available()); }

text::Text ConsoleProcess::read_all_text() { return output_decoder_.decode(read_all_bytes()); }

bool ConsoleProcess::write_bytes(std::span<const std::uint8_t> bytes) {
  return platform::write_once(input_pipe_.write_end, bytes) > 0;
}

bool ConsoleProcess::write_text(std::string_view text) { return write_bytes(text_to_shell_bytes(text)); }

bool ConsoleProcess::write_line(std::string_view text) {
  const std::string_view body = up_to_nul(text);
  if (body.ends_with("\r\n")) return write_text(body);
  std::string line(body);
  line += "\r\n";
  return write_text(line);
}

bool ConsoleProcess::start(std::string_view command_line, std::optional<int> show_mode) {
  // A pipe that cannot be created leaves its record empty, and the child is refused.
  (void)create_pipe(input_pipe_);
  (void)create_pipe(output_pipe_);
  // Only the program reads the output pipe, and its reads must never wait. The input's
  // read end stays as it is: it is the child's standard input.
  (void)platform::make_reads_nonblocking(output_pipe_.read_end);
  const StartupInfo startup = fill_startup_info(show_mode.value_or(0));

  // The child gets only its own ends: the input's read end as its standard input, the
  // output's write end as its standard output and error. Once the program has gone, and
  // with it the input's write end, a shell reads the end of its input and ends as soon
  // as the program that it runs has ended.
  //
  // The program in turn keeps its own copies of the child's ends (the input's read end
  // and the output's write end) open for as long as it runs, as it keeps the child's
  // process handle: output that waits stays readable after the child has ended, and no
  // read reports an end of data. Only `close` releases them.
  const platform::ChildDescriptors descriptors{startup.standard_input, startup.standard_output,
                                               startup.standard_error};
  const auto child = platform::spawn_child(platform::gbk_to_utf8(up_to_nul(command_line)), descriptors);
  if (!child) return false;
  process_info_ = {child->process_handle, child->process_id};
  return true;
}

bool ConsoleProcess::create_pipe(PipeRecord& record) {
  const auto pipe = platform::open_pipe();
  if (!pipe) return false;
  record = {pipe->write_end, pipe->read_end};
  return true;
}

StartupInfo ConsoleProcess::fill_startup_info(int show_mode) const {
  return {static_cast<std::uint16_t>(show_mode), input_pipe_.read_end, output_pipe_.write_end, output_pipe_.write_end};
}

bool ConsoleProcess::is_running() {
  // A child that cannot be asked about (never started) counts as running.
  return platform::child_state(process_info_.process_handle) != platform::ChildState::ended;
}

bool ConsoleProcess::close() {
  for (const int end : {input_pipe_.write_end, input_pipe_.read_end, output_pipe_.write_end, output_pipe_.read_end}) {
    platform::close_descriptor(end);
  }
  // The numbers may be handed out again at once; a later read or write on this object
  // must not reach whatever gets them.
  input_pipe_ = {};
  output_pipe_ = {};
  return platform::kill_child(process_info_.process_handle);
}

int ConsoleProcess::unread_input() const { return platform::bytes_waiting(input_pipe_.write_end); }

bool ConsoleProcess::has_child_processes() const {
  return process_info_.process_id > 0 && platform::has_child_processes(process_info_.process_id);
}

ConsoleProcess::ChildEnds ConsoleProcess::child_ends() const {
  return {input_pipe_.write_end, output_pipe_.read_end, process_info_.process_handle, process_info_.process_id};
}

int ConsoleProcess::available() const { return platform::bytes_waiting(output_pipe_.read_end); }

int ConsoleProcess::position() const {
  return static_cast<int>(platform::move_file_pointer(output_pipe_.read_end, 0, platform::SeekOrigin::current));
}

bool ConsoleProcess::seek(std::optional<int> method, int distance) {
  const int chosen = method.value_or(1);
  const platform::SeekOrigin origin = chosen == 2   ? platform::SeekOrigin::end
                                      : chosen == 3 ? platform::SeekOrigin::current
                                                    : platform::SeekOrigin::begin;
  return platform::move_file_pointer(output_pipe_.read_end, distance, origin) != -1;
}

int ConsoleProcess::std_output_handle() { return platform::standard_output_descriptor(); }
int ConsoleProcess::std_input_handle() { return platform::standard_input_descriptor(); }
int ConsoleProcess::std_error_handle() { return platform::standard_error_descriptor(); }

}  // namespace console
