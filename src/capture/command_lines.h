#pragma once
// The command lines written into the hidden shell: the recorder's and the transcoder's,
// filled from their templates, and the stop line.
//
// Every value goes into the shell inside double quotes, so it is escaped for that
// context first: each stays one word and nothing in it ($, `, \, ") is expanded or
// ends the quotes. A value that cannot be put into one command line safely is refused:
// one holding a line break, a NUL, or a byte above 0x80 that is not part of a
// well-formed double-byte GBK character (0x80 itself is the euro sign, a character of
// one byte).

#include <optional>
#include <string_view>

#include "text/text.h"

namespace capture {

inline constexpr std::string_view kRecorderTemplate = "\"EXE\" -i \"IN\" \"OUT\"";
inline constexpr std::string_view kRecorderFileName = "kelvo.exe";
inline constexpr std::string_view kTranscoderFileName = "kelvoh.exe";
inline constexpr std::string_view kStopLine = "q";

// The transcoder's fixed switches, 285 bytes followed by CR LF.
[[nodiscard]] std::string_view transcoder_template();

// A value ready for a double-quoted slot of a template; empty when it is refused.
[[nodiscard]] std::optional<text::Text> quote_for_template(std::string_view value);

// The filled lines; empty when a value cannot be quoted.
[[nodiscard]] std::optional<text::Text> recorder_line(std::string_view recorder_path, std::string_view video_address,
                                                      std::string_view save_path);
[[nodiscard]] std::optional<text::Text> transcoder_line(std::string_view transcoder_path, std::string_view input_path,
                                                        std::string_view output_path);

// The re-encoded file's path: every lower-case ".mp4" of the input replaced by
// "_声画同步.mp4".
[[nodiscard]] text::Text synced_output_path(std::string_view input_path);

// A file in the program's folder.
[[nodiscard]] text::Text program_file(std::string_view program_directory, std::string_view file_name);

}  // namespace capture
