#include "webclient/request_headers.h"

#include <optional>
#include <string_view>

#include "text/text_cut.h"
#include "text/text_search.h"
#include "webclient/header_utils.h"

namespace webclient {
namespace {

constexpr int kPost = 1;

struct DefaultHeader {
  // Five end in ": ", Content-Type in ":" alone, so "Content-Type:x" suppresses its
  // default where "User-Agent:x" does not.
  std::string_view searched;
  std::string_view line;
  bool post_only;
};

constexpr DefaultHeader kDefaultHeaders[] = {
    {"User-Agent: ", "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n", false},
    {"Accept: ", "Accept: text/html, application/xhtml+xml, */*\r\n", false},
    {"Accept-Encoding: ", "Accept-Encoding: gbk, GB2312\r\n", false},
    {"Accept-Language: ", "Accept-Language: zh-cn\r\n", false},
    {"Content-Type:", "Content-Type: application/x-www-form-urlencoded\r\n", true},
    {"Cache-Control: ", "Cache-Control: no-cache\r\n", false},
};

constexpr bool kIgnoreCase = true;

}  // namespace

text::Text request_header_block(const HttpRequestParams& params) {
  // The caller's texts end at their first NUL byte, as terminated strings do. They are
  // cut before the block is built, so that a NUL in them cannot end the lines after them.
  text::Text block(text::up_to_nul(params.extra_headers));
  if (!block.empty()) block += "\r\n";

  if (params.default_headers) {
    for (const DefaultHeader& header : kDefaultHeaders) {
      if (header.post_only && params.method != kPost) continue;
      // The searched text may stand anywhere in the block, also inside another value.
      if (text::find_text(block, header.searched, 1, kIgnoreCase) < 0) block += header.line;
    }
  }

  if (params.normalize_names) block = normalize_header_names(block);

  // The transport keeps connections alive by itself. A keep-alive line that ends the
  // block has no "\r\n" behind it and stays.
  if (text::find_text(block, "Connection") > 0 && get_header_value(block, "Connection") == "keep-alive") {
    block = text::replace_text(block, "Connection: keep-alive\r\n", "", 1, std::nullopt, true);
  }

  const text::Text cookies(text::up_to_nul(params.cookies));
  if (!cookies.empty() && text::find_text(block, "Cookie:", 1, kIgnoreCase) < 0) {
    if (text::find_text(cookies, "Cookie:", 1, kIgnoreCase) > 0) {
      block += "\r\n" + cookies + "\r\n";
    } else {
      block += "\r\nCookie: " + cookies + "\r\n";
    }
  }
  return block;
}

}  // namespace webclient
