#include "webclient/http_response.h"

#include <optional>
#include <string>

#include "platform/encoding/charset.h"
#include "platform/event_loop/ui_thread.h"
#include "text/gbk_literal.h"
#include "text/text_cut.h"
#include "text/text_list.h"
#include "text/text_search.h"
#include "text/text_slicing.h"
#include "webclient/cookie_merge.h"

namespace webclient {
namespace {

constexpr std::string_view kCharsetPattern = "<meta.+?charset=[^\\w]?([-\\w]+)";
constexpr int kCharsetWindow = 1024;
constexpr bool kIgnoreCase = true;

// From the tenth byte of the status line up to its line break: the code and the
// reason phrase of an HTTP/1.x status line.
text::Text status_of(const text::Text& headers) {
  const int line_end = text::find_text(headers, "\r\n", 10);
  if (line_end < 0) return {};
  return text::text_middle(headers, 10, line_end - 10);
}

// The value of a "Set-Cookie: " line without its attributes, spaces trimmed; nothing
// for any other line (the name compares case-sensitively).
std::optional<text::Text> set_cookie_value(const text::Text& line) {
  if (text::text_before(line, ": ") != "Set-Cookie") return std::nullopt;
  const text::Text value = text::find_text(line, ";") > 0
                               ? text::text_between(line, "Set-Cookie:", ";")
                               : text::replace_text(line, "Set-Cookie:", "", 1, std::nullopt, false);
  return text::trim_spaces(value);
}

std::optional<text::Text> location_of(const text::Text& line) {
  if (line.size() < 10 || text::find_text(text::text_left(line, 10), "Location: ", 1, kIgnoreCase) != 1) {
    return std::nullopt;
  }
  return line.substr(10);
}

std::string_view chars_of(const text::ByteArray& bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The response text in the character set that the page declares, or nothing when it
// declares none, declares gbk or gb2312, or names a charset the converter does not know.
// The whole body is converted, also what follows a NUL, and the text is cut at its first
// NUL; the unconverted text is never made.
std::optional<text::Text> converted_from_declared_charset(const text::ByteArray& body, RegexObject& regex) {
  const std::string_view head = text::up_to_nul(chars_of(body).substr(0, kCharsetWindow));
  if (!regex.create(kCharsetPattern, head)) return std::nullopt;
  const text::Text charset = regex.submatch_text(1, 1);
  if (charset.empty() || charset == "gbk" || charset == "gb2312") return std::nullopt;
  std::optional<text::Text> converted = platform::decode_to_gbk(body, charset);
  if (!converted) return std::nullopt;
  converted->resize(text::up_to_nul(*converted).size());
  // A text that a NUL cut short gives back the room of the rest.
  if (converted->size() < converted->capacity() / 2) converted->shrink_to_fit();
  return converted;
}

// The body up to its first NUL, as a text of its own. The search and the copy go a
// stretch at a time, so that each stretch comes from memory once, not twice.
text::Text text_before_nul(std::string_view body) {
  constexpr std::size_t kStretch = 64 * 1024;
  text::Text text;
  for (std::size_t at = 0; at < body.size(); at += kStretch) {
    const std::string_view stretch = body.substr(at, kStretch);
    const std::string_view before = text::up_to_nul(stretch);
    // Room for the whole body once the first stretch holds no NUL: then most likely none.
    if (at == 0 && before.size() == stretch.size()) text.reserve(body.size());
    text += before;
    if (before.size() < stretch.size()) break;
  }
  return text;
}

}  // namespace

text::Text read_http_response(platform::HttpTransport& request, HttpRequestParams& params, RegexObject& regex) {
  text::ByteArray body;
  platform::HttpRead read;
  while ((read = request.read_data(body)) == platform::HttpRead::block) {
  }
  if (read == platform::HttpRead::failed) params.status_text = text::gbk("713 读取数据失败!");

  const std::optional<std::string> raw_headers = request.raw_headers();
  if (!raw_headers) return {};
  params.returned_headers = text::up_to_nul(*raw_headers);
  params.status_text = status_of(params.returned_headers);

  text::Text collected;
  for (const text::Text& line : text::split_text(params.returned_headers, "\r\n")) {
    if (const std::optional<text::Text> cookie = set_cookie_value(line)) collected += *cookie + "; ";
    if (const std::optional<text::Text> location = location_of(line)) params.location = *location;
    platform::process_events();
  }
  if (collected.ends_with("; ")) collected.resize(collected.size() - 2);
  params.returned_cookies = collected;
  if (params.auto_merge_cookies && !params.cookies.empty()) {
    params.returned_cookies = merge_cookies(params.cookies, params.returned_cookies);
  }

  // The body is held once more, as the response text, converted or not.
  std::optional<text::Text> converted = converted_from_declared_charset(body, regex);
  text::Text response_text = converted ? std::move(*converted) : text_before_nul(chars_of(body));
  platform::process_events();
  params.response_bytes = std::move(body);
  return response_text;
}

}  // namespace webclient
