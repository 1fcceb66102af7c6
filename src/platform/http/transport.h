#pragma once
// HTTP(S) transport for the web client. One HttpTransport carries one request and its
// response through the steps a caller takes in this order: open the session (with its
// proxy), set the time-out, name the server, open the request, set credentials,
// certificate checks and the cookie and redirect switches, add the header block, send,
// receive the response's headers, and read the body block by block. Each step reports
// whether it succeeded; nothing is thrown, and the handles close with the object.
//
// Texts in and out are the system's GBK texts; this layer converts them at the edge:
//  - URL, host, proxy, user names and passwords go out as UTF-8, the path and query of
//    the URL percent-encoded where they hold bytes beyond ASCII, spaces or control bytes;
//  - header lines are opaque bytes both ways: the GBK bytes of a request header go out
//    as they stand and the response headers come back byte for byte, so a cookie that a
//    server set travels back to it unchanged, whatever its encoding.
// Requests speak HTTP/1.1. Servers' certificates and host names are always verified
// against the system's CA store, or against the files that the standard OpenSSL
// variables SSL_CERT_FILE and SSL_CERT_DIR name. Credentials are never logged.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Whether the HTTP library could be set up in this process.
[[nodiscard]] bool http_available();

struct HttpUrl {
  bool secure = false;      // the scheme is https
  std::string host;         // as the URL names it; an IPv6 address keeps its brackets
  std::uint16_t port = 0;   // the URL's port, else the scheme's
  std::string object_name;  // path and query; "/" when the URL has no path
};

// Splits an http or https URL. Nothing for any other scheme or a malformed URL. A user
// name and password inside the URL are not taken, and a fragment is never sent to a
// server, so neither is part of the result.
[[nodiscard]] std::optional<HttpUrl> crack_http_url(std::string_view url);

enum class HttpCredentialTarget { server, proxy };

enum class HttpRead {
  block,   // the next block of the body was appended
  end,     // the body is complete
  failed,  // the connection failed or timed out; what was read before stays valid
};

class HttpTransport {
 public:
  HttpTransport();
  ~HttpTransport();
  HttpTransport(const HttpTransport&) = delete;
  HttpTransport& operator=(const HttpTransport&) = delete;

  // Opens the session. `proxy_list` is empty for a direct connection (proxy variables
  // of the environment are not consulted), else entries "host:port" or
  // "scheme=host:port" separated by ";" or spaces: a request takes the entry of its
  // own scheme, else the first entry without one, else goes direct.
  [[nodiscard]] bool open_session(std::string_view proxy_list);

  // One time-out for every phase: resolving and connecting (with the TLS handshake and
  // a proxy's tunnel) must finish within it, and sending and receiving fail when no
  // byte moves for that long. It is not a cap on the whole transfer.
  [[nodiscard]] bool set_timeout(std::chrono::milliseconds timeout);

  [[nodiscard]] bool connect(std::string_view host, std::uint16_t port);

  // `object_name` is the path and query as crack_http_url gives them.
  [[nodiscard]] bool open_request(std::string_view verb, std::string_view object_name, bool secure);

  // Basic authentication, sent with the first request.
  [[nodiscard]] bool set_credentials(HttpCredentialTarget target, std::string_view user, std::string_view password);

  [[nodiscard]] bool verify_certificates();

  // Automatic cookies: cookies that responses set while redirects are followed go with
  // the later requests of this transfer. Off, nothing is stored or sent by itself.
  [[nodiscard]] bool set_automatic_cookies(bool automatic);

  [[nodiscard]] bool set_follow_redirects(bool follow);

  // Adds header lines separated by CR LF; empty lines are skipped. A block with a line
  // that a server would read differently fails and adds nothing: a line without ":",
  // with an empty name, beginning with a space or tab (it would continue the line
  // before it), or holding a lone CR or LF. A line "Name:" with no value is sent as an
  // empty header. The library adds only headers that the block lacks: Host,
  // Content-Length, the credentials, Proxy-Connection through a proxy, and with
  // automatic cookies a Cookie line of its own for the cookies that earlier hops set;
  // never Accept, Content-Type or Expect.
  [[nodiscard]] bool add_headers(std::string_view block);

  // Sends the request with `body`, which may be empty (POST and PUT then announce an
  // empty body; HEAD never sends one). Fails when the server cannot be resolved or
  // reached, a certificate does not verify, the proxy refuses the tunnel, or the
  // request cannot be written.
  [[nodiscard]] bool send(std::span<const std::uint8_t> body);

  // Waits for the headers of the final response (after followed redirects). Fails when
  // none arrive within the time-out or the connection ends first.
  [[nodiscard]] bool receive_response();

  // Reads the next block of the body and appends it to `body`. When the response
  // announces its length, room for the whole body (up to 1 GiB ahead) is made in `body`
  // once, so that it is not moved as it grows. The read that ends the body (complete
  // or failed) gives back the room it did not fill when that is more than the body
  // holds, so a response that announced more than it sent keeps no reservation.
  [[nodiscard]] HttpRead read_data(std::vector<std::uint8_t>& body);

  // The final response's headers: the status line and every header line, each ended by
  // CR LF, and an empty line at the end. Nothing before the headers were received.
  [[nodiscard]] std::optional<std::string> raw_headers() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
