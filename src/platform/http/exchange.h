#pragma once
// One transfer of a prepared libcurl handle, driven step by step through a multi handle
// so that sending, receiving the headers and reading the body are separate steps with
// their own failures. Private to the HTTP transport.

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/http/curl_handles.h"
#include "platform/http/transport.h"

namespace platform::http {

class Exchange {
 public:
  // `easy` must outlive the exchange. `body_size` is the number of body bytes that the
  // request sends.
  Exchange(CURL* easy, std::chrono::milliseconds timeout, bool follow_redirects, std::size_t body_size);
  ~Exchange();
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

  // Starts the transfer and waits until the request has gone out.
  [[nodiscard]] bool send();
  // Waits for the final response's headers.
  [[nodiscard]] bool receive();
  // Appends the next bytes of the body: libcurl's blocks go straight into `body`, and
  // when the response announces its length, room for all of it is made once. Once the
  // body is complete or has failed, the room it did not fill is given back when that
  // is more than it holds.
  [[nodiscard]] HttpRead read(std::vector<std::uint8_t>& body);
  [[nodiscard]] std::optional<std::string> headers() const;

 private:
  using Clock = std::chrono::steady_clock;

  // libcurl's callbacks; nothing is thrown out of them.
  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self) noexcept;
  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self) noexcept;
  static int on_request_start(void* self, char* primary_ip, char* local_ip, int primary_port, int local_port) noexcept;

  void take_header_line(std::string_view line);
  void take_body(std::span<const std::uint8_t> bytes);
  void make_room(std::vector<std::uint8_t>& body);
  [[nodiscard]] bool request_sent() const;
  // Runs the transfer until `reached` holds or the transfer has ended; true when it holds.
  bool drive_until(const std::function<bool()>& reached);
  void collect_finished();
  void note_upload_progress();
  void finish(CURLcode result);

  CURL* easy_;
  curl::Multi multi_;
  std::chrono::milliseconds timeout_;
  bool follow_redirects_;
  std::size_t body_size_;

  bool attached_ = false;
  bool finished_ = false;
  CURLcode result_ = CURLE_OK;
  bool request_started_ = false;
  curl_off_t uploaded_ = 0;
  Clock::time_point last_activity_{};

  // The header block of the response being received; once a block ends that is final
  // (not 1xx, not a redirect that will be followed) it stays, and trailers are ignored.
  std::string headers_;
  long status_ = 0;
  bool has_location_ = false;
  bool response_started_ = false;
  bool final_headers_ = false;
  std::int64_t announced_length_ = -1;  // Content-Length of that block; -1 when it has none

  // The body of the read under way, or null: bytes that arrive while no read is under
  // way (with the headers) wait in pending_ for the next one. Room for the announced
  // length is made in whichever of the two takes the first bytes.
  std::vector<std::uint8_t>* reading_ = nullptr;
  std::vector<std::uint8_t> pending_;
  bool room_made_ = false;
};

}  // namespace platform::http
