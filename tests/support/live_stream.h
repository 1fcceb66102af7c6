#pragma once
// A live HLS stream from a loopback server, as a live room serves it: segments cut by
// ffmpeg beforehand, and a playlist that offers one more of them every half second and
// never ends. A recorder follows it until it is told to stop. One chosen segment may
// stall: its server sends half of it and holds the connection open, as a stuck edge
// server or a dropped Wi-Fi does, every time it is asked for.

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "support/loopback_http_server.h"

namespace test_support {

// Cuts `seconds` one-second HLS segments ("seg0.ts" on) of a noisy test picture and a
// tone into `folder` with the ffmpeg program at `ffmpeg`; true when ffmpeg succeeded. The
// noise makes a recording soon fill the recorder's write buffer, so its file grows.
[[nodiscard]] bool make_live_segments(const std::string& ffmpeg, const std::filesystem::path& folder,
                                      int seconds = 30);

class LiveStream {
 public:
  // Serves the segments in `segments` and starts publishing them: the playlist at
  // `playlist_path` (a request target, percent-encoded where need be), the segments
  // beside it; the segment numbered `stalled_segment`, if any, stalls.
  LiveStream(LoopbackHttpServer& server, const std::filesystem::path& segments,
             std::string playlist_path = "/stream.m3u8", std::optional<int> stalled_segment = std::nullopt);
  ~LiveStream();
  LiveStream(const LiveStream&) = delete;
  LiveStream& operator=(const LiveStream&) = delete;

  [[nodiscard]] std::string playlist_url() const { return server_.url(playlist_path_); }

  // Whether the stalled segment has been asked for: the stall has begun.
  [[nodiscard]] bool stall_has_begun() const;
  // How many segments have gone out whole, each a second of the stream: how much of it
  // the recorder has been sent.
  [[nodiscard]] int segments_sent() const;
  // Whether the segment after the stalled one has gone out: the recording has gone on
  // after the stall.
  [[nodiscard]] bool sent_after_the_stall() const;

 private:
  void publish(int last);
  [[nodiscard]] std::string segment_path(int number) const;

  LoopbackHttpServer& server_;
  const std::string playlist_path_;
  const std::optional<int> stalled_segment_;
  int segments_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread publisher_;
};

}  // namespace test_support
