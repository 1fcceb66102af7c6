#pragma once
// A live HLS stream from a loopback server, as a live room serves it: segments cut by
// ffmpeg beforehand, and a playlist that offers one more of them every half second and
// never ends. A recorder follows it until it is told to stop.

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "support/loopback_http_server.h"

namespace test_support {

// Cuts thirty one-second HLS segments ("seg0.ts" on) of a noisy test picture and a tone
// into `folder` with the ffmpeg program at `ffmpeg`; true when ffmpeg succeeded. The
// noise makes a recording soon fill the recorder's write buffer, so its file grows.
[[nodiscard]] bool make_live_segments(const std::string& ffmpeg, const std::filesystem::path& folder);

class LiveStream {
 public:
  // Serves the segments in `segments` and starts publishing them: the playlist at
  // `playlist_path` (a request target, percent-encoded where need be), the segments
  // beside it.
  LiveStream(LoopbackHttpServer& server, const std::filesystem::path& segments,
             std::string playlist_path = "/stream.m3u8");
  ~LiveStream();
  LiveStream(const LiveStream&) = delete;
  LiveStream& operator=(const LiveStream&) = delete;

  [[nodiscard]] std::string playlist_url() const { return server_.url(playlist_path_); }

 private:
  void publish(int last);

  LoopbackHttpServer& server_;
  const std::string playlist_path_;
  std::atomic<bool> stopping_{false};
  std::thread publisher_;
};

}  // namespace test_support
