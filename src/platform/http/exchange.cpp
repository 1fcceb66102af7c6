#include "platform/http/exchange.h"

#include <algorithm>
#include <charconv>
#include <new>

#include "platform/callbacks/exception_barrier.h"

namespace platform::http {
namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const auto a = static_cast<unsigned char>(text[i]);
    const auto b = static_cast<unsigned char>(prefix[i]);
    if ((a >= 'A' && a <= 'Z' ? a + 32 : a) != (b >= 'A' && b <= 'Z' ? b + 32 : b)) return false;
  }
  return true;
}

// However long a body a response announces, no more than this is set aside before its
// bytes arrive: a length that a server made up must not cost memory of its own.
constexpr std::uint64_t kMostRoomAhead = std::uint64_t{1} << 30;

long status_code(std::string_view status_line) {
  const std::size_t space = status_line.find(' ');
  if (space == std::string_view::npos) return 0;
  long code = 0;
  std::from_chars(status_line.data() + space + 1, status_line.data() + status_line.size(), code);
  return code;
}

// A body that came short of the room made for it (a length that the server made up, a
// transfer cut off) gives back what it did not fill before the caller keeps it. Only
// when more is free than used: the copy then costs less than it frees, so a body that
// filled its room, or grew by doubling for want of a length, keeps its one buffer.
void give_back_unused_room(std::vector<std::uint8_t>& body) {
  if (body.capacity() - body.size() > body.size()) body.shrink_to_fit();
}

// The number of a Content-Length value, or -1 when it is not one.
std::int64_t content_length(std::string_view value) {
  const std::size_t start = value.find_first_not_of(" \t");
  if (start == std::string_view::npos) return -1;
  std::int64_t length = -1;
  const auto [end, error] = std::from_chars(value.data() + start, value.data() + value.size(), length);
  return error == std::errc() && length >= 0 ? length : -1;
}

}  // namespace

Exchange::Exchange(CURL* easy, std::chrono::milliseconds timeout, bool follow_redirects, std::size_t body_size)
    : easy_(easy),
      multi_(curl_multi_init()),
      timeout_(timeout),
      follow_redirects_(follow_redirects),
      body_size_(body_size) {}

Exchange::~Exchange() {
  if (attached_) curl_multi_remove_handle(multi_.get(), easy_);
}

bool Exchange::send() {
  if (!multi_ || attached_ || finished_) return false;
  const bool ready = curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &Exchange::on_header) == CURLE_OK &&
                     curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this) == CURLE_OK &&
                     curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &Exchange::on_body) == CURLE_OK &&
                     curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this) == CURLE_OK &&
                     curl_easy_setopt(easy_, CURLOPT_PREREQFUNCTION, &Exchange::on_request_start) == CURLE_OK &&
                     curl_easy_setopt(easy_, CURLOPT_PREREQDATA, this) == CURLE_OK;
  if (!ready || curl_multi_add_handle(multi_.get(), easy_) != CURLM_OK) return false;
  attached_ = true;
  drive_until([this] { return request_sent() || response_started_; });
  return request_sent() || response_started_;
}

bool Exchange::receive() {
  drive_until([this] { return final_headers_; });
  return final_headers_;
}

HttpRead Exchange::read(std::vector<std::uint8_t>& body) {
  if (!final_headers_) return HttpRead::failed;
  if (!pending_.empty()) {
    // libcurl reads what the socket holds, so much of a body can come while the headers
    // are awaited: it then already lies in the room made for the whole body.
    if (body.empty()) {
      body.swap(pending_);
    } else {
      body.insert(body.end(), pending_.begin(), pending_.end());
    }
    pending_ = {};
    return HttpRead::block;
  }
  const std::size_t before = body.size();
  reading_ = &body;
  drive_until([&body, before] { return body.size() > before; });
  reading_ = nullptr;
  if (body.size() > before) return HttpRead::block;
  give_back_unused_room(body);
  return result_ == CURLE_OK ? HttpRead::end : HttpRead::failed;
}

std::optional<std::string> Exchange::headers() const {
  if (!final_headers_) return std::nullopt;
  return headers_;
}

// Taking fewer bytes than given ends the transfer, as a failed read: so ends a header
// line or a body block that cannot be kept (memory has run out).
std::size_t Exchange::on_header(char* data, std::size_t size, std::size_t count, void* self) noexcept {
  const std::string_view line(data, size * count);
  return ran_without_exception([&] { static_cast<Exchange*>(self)->take_header_line(line); }) ? line.size() : 0;
}

std::size_t Exchange::on_body(char* data, std::size_t size, std::size_t count, void* self) noexcept {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(data), size * count);
  return ran_without_exception([&] { static_cast<Exchange*>(self)->take_body(bytes); }) ? bytes.size() : 0;
}

int Exchange::on_request_start(void* self, char*, char*, int, int) noexcept {
  auto& exchange = *static_cast<Exchange*>(self);
  exchange.request_started_ = true;
  exchange.last_activity_ = Clock::now();
  return CURL_PREREQFUNC_OK;
}

void Exchange::take_body(std::span<const std::uint8_t> bytes) {
  last_activity_ = Clock::now();
  std::vector<std::uint8_t>& body = reading_ != nullptr ? *reading_ : pending_;
  make_room(body);
  // A block that does not fit leaves the body as it was: what came before is kept.
  body.insert(body.end(), bytes.begin(), bytes.end());
}

void Exchange::make_room(std::vector<std::uint8_t>& body) {
  if (room_made_) return;
  room_made_ = true;
  if (announced_length_ <= 0) return;
  const std::uint64_t ahead = std::min<std::uint64_t>(static_cast<std::uint64_t>(announced_length_), kMostRoomAhead);
  try {
    body.reserve(body.size() + static_cast<std::size_t>(ahead));
  } catch (const std::bad_alloc&) {
    // The body then grows as it comes.
  }
}

void Exchange::take_header_line(std::string_view line) {
  last_activity_ = Clock::now();
  response_started_ = true;
  // Servers may end lines with a bare LF; the block always uses CR LF.
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (starts_with_ignoring_case(line, "HTTP/")) {
    headers_.clear();
    status_ = status_code(line);
    has_location_ = false;
    announced_length_ = -1;
    final_headers_ = false;
  } else if (final_headers_) {
    return;  // trailers after the body
  }
  headers_.append(line).append("\r\n");
  if (line.empty()) {
    const bool interim = status_ / 100 == 1;
    const bool redirected = follow_redirects_ && status_ / 100 == 3 && has_location_;
    final_headers_ = !interim && !redirected;
  } else if (starts_with_ignoring_case(line, "Location:") &&
             line.find_first_not_of(" \t", 9) != std::string_view::npos) {
    has_location_ = true;
  } else if (starts_with_ignoring_case(line, "Content-Length:")) {
    announced_length_ = content_length(line.substr(15));
  }
}

bool Exchange::request_sent() const {
  return request_started_ && uploaded_ >= static_cast<curl_off_t>(body_size_);
}

bool Exchange::drive_until(const std::function<bool()>& reached) {
  // The inactivity clock runs only while this waits: time that the caller spends
  // between steps does not count against the server.
  last_activity_ = Clock::now();
  while (!reached() && !finished_) {
    int running = 0;
    if (curl_multi_perform(multi_.get(), &running) != CURLM_OK) {
      finish(CURLE_RECV_ERROR);
      break;
    }
    collect_finished();
    note_upload_progress();
    if (reached() || finished_) break;
    const auto idle = Clock::now() - last_activity_;
    // Until the request starts, libcurl's own connect time-out governs.
    if (request_started_ && idle >= timeout_) {
      finish(CURLE_OPERATION_TIMEDOUT);
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(timeout_ - idle).count();
    const int wait_ms = request_started_ ? static_cast<int>(std::clamp<long long>(left, 1, 1000)) : 1000;
    curl_multi_poll(multi_.get(), nullptr, 0, wait_ms, nullptr);
  }
  return reached();
}

void Exchange::collect_finished() {
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_.get(), &queued)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == easy_) finish(message->data.result);
  }
}

void Exchange::note_upload_progress() {
  curl_off_t uploaded = 0;
  if (curl_easy_getinfo(easy_, CURLINFO_SIZE_UPLOAD_T, &uploaded) == CURLE_OK && uploaded != uploaded_) {
    uploaded_ = uploaded;
    last_activity_ = Clock::now();
  }
}

void Exchange::finish(CURLcode result) {
  finished_ = true;
  result_ = result;
  if (attached_) {
    curl_multi_remove_handle(multi_.get(), easy_);
    attached_ = false;
  }
}

}  // namespace platform::http
