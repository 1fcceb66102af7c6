#include "capture/command_lines.h"

#include "text/fill_template.h"
#include "text/gbk_literal.h"
#include "text/text_search.h"

namespace capture {
namespace {

constexpr std::string_view kTranscoderSwitches =
    "\"EXE\"  -i \"IN\" -t 1 --angle 1 -c 1 -o \"OUT\"  -f mp4  -w 720 --crop 0:0:0:0 --loose-anamorphic  "
    "--modulus 2 -e x264 -q 20 --cfr -a 1 -E av_aac -6 dpl2 -R Auto -B 160 -D 0 --gain 0 --audio-fallback ac3 "
    "--encoder-preset=veryfast  --encoder-level=\"4.0\"  --encoder-profile=main  --verbose=1\r\n";

// The placeholders are filled in this order, each pair searching the values that the
// pairs before it inserted.
constexpr std::string_view kPlaceholders[] = {"EXE", "IN", "OUT"};

std::optional<text::Text> fill(std::string_view template_text, std::string_view exe, std::string_view in,
                               std::string_view out) {
  const auto quoted_exe = quote_for_template(exe);
  const auto quoted_in = quote_for_template(in);
  const auto quoted_out = quote_for_template(out);
  if (!quoted_exe || !quoted_in || !quoted_out) return std::nullopt;
  return text::fill_template(template_text, std::nullopt, 1, true, kPlaceholders[0], *quoted_exe, kPlaceholders[1],
                             *quoted_in, kPlaceholders[2], *quoted_out);
}

constexpr unsigned char kEuroSign = 0x80;

// A well-formed double-byte GBK character: a first byte of 0x81 to 0xFE, a second byte
// of 0x40 to 0x7E or 0x80 to 0xFE.
bool is_gbk_pair(unsigned char first, unsigned char second) {
  return first >= 0x81 && first <= 0xFE && ((second >= 0x40 && second <= 0x7E) || (second >= 0x80 && second <= 0xFE));
}

}  // namespace

std::string_view transcoder_template() { return kTranscoderSwitches; }

std::optional<text::Text> quote_for_template(std::string_view value) {
  text::Text quoted;
  quoted.reserve(value.size() + 8);
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto byte = static_cast<unsigned char>(value[i]);
    // The euro sign, the one character of 0x80 and above that code page 936 holds in a
    // single byte; it reaches the shell as "€".
    if (byte == kEuroSign) {
      quoted += static_cast<char>(byte);
      continue;
    }
    if (byte >= 0x80) {
      // Such a byte goes in only as the first of a well-formed GBK character, copied with
      // its second byte, which may be a backslash or a backquote that belongs to it and
      // is not escaped. Any other would reach the shell as a replacement character, with
      // the byte after it (a quote, a "$") taken on its own.
      if (i + 1 == value.size() || !is_gbk_pair(byte, static_cast<unsigned char>(value[i + 1]))) return std::nullopt;
      quoted += value.substr(i, 2);
      ++i;
      continue;
    }
    // A NUL would end the line early and leave the shell inside the open quote; a line
    // break would end the command there.
    if (byte == '\0' || byte == '\n' || byte == '\r') return std::nullopt;
    if (byte == '\\' || byte == '"' || byte == '$' || byte == '`') quoted += '\\';
    quoted += static_cast<char>(byte);
  }
  // A placeholder word inside a value would be filled again by a later pair: a folder
  // named INSTALL would lose its "IN" to the video address. An empty pair of quotes
  // splits each such word for the template while the shell still reads the same text.
  for (const std::string_view placeholder : kPlaceholders) {
    text::Text split(placeholder.substr(0, 1));
    split += "\"\"";
    split += placeholder.substr(1);
    quoted = text::replace_text(quoted, placeholder, split, 1, std::nullopt, true);
  }
  return quoted;
}

std::optional<text::Text> recorder_line(std::string_view recorder_path, std::string_view video_address,
                                        std::string_view save_path) {
  return fill(kRecorderTemplate, recorder_path, video_address, save_path);
}

std::optional<text::Text> transcoder_line(std::string_view transcoder_path, std::string_view input_path,
                                          std::string_view output_path) {
  return fill(kTranscoderSwitches, transcoder_path, input_path, output_path);
}

text::Text synced_output_path(std::string_view input_path) {
  static const text::Text synced_suffix = text::gbk("_声画同步.mp4");
  return text::replace_text(input_path, ".mp4", synced_suffix, 1, std::nullopt, true);
}

text::Text program_file(std::string_view program_directory, std::string_view file_name) {
  text::Text path(program_directory);
  path += '/';
  path += file_name;
  return path;
}

}  // namespace capture
