/*
 * Implements the transport's text rules that need no library: percent-encoding the request target,
 * picking a proxy entry for a scheme, cutting a header block into libcurl lines, and finding a
 * header by name. Names are compared ignoring ASCII case only, and spaces and tabs are trimmed.
 * header_lines writes a header with no value as "Name;", and has_header recognises that form by
 * its missing colon.
 */
#include "platform/http/text.h"

#include <algorithm>

namespace platform::http {
namespace {

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  // Only 'A' to 'Z' gain 32, so 'C' (0x43) becomes 'c' (0x63) and bytes beyond ASCII must match
  // exactly.
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

bool is_space_or_tab(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_space_or_tab(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space_or_tab(text.back())) text.remove_suffix(1);
  return text;
}

// The name of a header line: the bytes before its first ":".
std::string_view header_name(std::string_view line) { return line.substr(0, line.find(':')); }

}  // namespace

std::string encode_request_target(std::string_view utf8_target) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(utf8_target.size());
  for (const char c : utf8_target) {
    const auto byte = static_cast<unsigned char>(c);
    // A space becomes "%20" and byte 0xE4 becomes "%E4"; DEL (0x7F) is encoded as well.
    if (byte <= 0x20 || byte >= 0x7F) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

std::string choose_proxy(std::string_view proxy_list, std::string_view scheme) {
  std::optional<std::string_view> fallback;
  std::size_t at = 0;
  while (at < proxy_list.size()) {
    // An entry ends at ";", a space or a tab. Doubled separators leave empty entries that are
    // skipped. With "http=a:1; b:2" and scheme "https", "b:2" becomes the fallback.
    const std::size_t end = std::min(proxy_list.find_first_of("; \t", at), proxy_list.size());
    const std::string_view entry = proxy_list.substr(at, end - at);
    at = end + 1;
    if (entry.empty()) continue;
    const std::size_t equals = entry.find('=');
    if (equals == std::string_view::npos) {
      // Only the first entry without a scheme is kept as the fallback.
      if (!fallback) fallback = entry;
    } else if (equal_ignoring_case(entry.substr(0, equals), scheme)) {
      return std::string(entry.substr(equals + 1));
    }
  }
  return fallback ? std::string(*fallback) : std::string();
}

std::optional<std::vector<std::string>> header_lines(std::string_view block) {
  std::vector<std::string> lines;
  while (!block.empty()) {
    const std::size_t end = block.find("\r\n");
    const std::string_view line = block.substr(0, end);
    block = end == std::string_view::npos ? std::string_view() : block.substr(end + 2);
    if (line.empty()) continue;
    const std::size_t colon = line.find(':');
    // Lines were cut at CR LF, so any CR or LF still inside a line is a lone one and rejects the
    // block.
    if (colon == std::string_view::npos || colon == 0 || is_space_or_tab(line.front()) ||
        line.find_first_of("\r\n") != std::string_view::npos) {
      return std::nullopt;
    }
    // A value of only spaces or tabs counts as empty, so "X-A:  " becomes "X-A;".
    if (trimmed(line.substr(colon + 1)).empty()) {
      lines.push_back(std::string(line.substr(0, colon)) + ';');
    } else {
      lines.emplace_back(line);
    }
  }
  return lines;
}

bool has_header(const std::vector<std::string>& lines, std::string_view name) {
  return std::any_of(lines.begin(), lines.end(), [name](const std::string& line) {
    // A line without ":" is an empty header in libcurl's "Name;" form.
    const std::string_view line_name = line.find(':') == std::string::npos
                                           ? std::string_view(line).substr(0, line.size() - 1)
                                           : header_name(line);
    return equal_ignoring_case(trimmed(line_name), name);
  });
}

}  // namespace platform::http
