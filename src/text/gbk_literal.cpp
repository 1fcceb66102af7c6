#include "text/gbk_literal.h"

#include "platform/encoding/charset.h"

namespace text {

Text gbk(std::string_view utf8) { return platform::utf8_to_gbk(utf8); }

}  // namespace text
