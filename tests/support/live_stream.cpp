#include "support/live_stream.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

namespace test_support {

bool make_live_segments(const std::string& ffmpeg, const std::filesystem::path& folder, int seconds) {
  const std::string command = ffmpeg +
                              " -nostdin -loglevel error -f lavfi -i testsrc=size=160x120:rate=25,noise=alls=60:allf=t"
                              " -f lavfi -i sine=frequency=440:sample_rate=22050 -t " + std::to_string(seconds) +
                              " -c:v libx264 -preset ultrafast -g 25 -c:a aac -f hls -hls_time 1 -hls_list_size 0"
                              " -hls_segment_filename '" + (folder / "seg%d.ts").string() + "' '" +
                              (folder / "all.m3u8").string() + "'";
  return std::system(command.c_str()) == 0;
}

LiveStream::LiveStream(LoopbackHttpServer& server, const std::filesystem::path& segments, std::string playlist_path,
                       std::optional<int> stalled_segment)
    : server_(server), playlist_path_(std::move(playlist_path)), stalled_segment_(stalled_segment) {
  for (int i = 0;; ++i) {
    std::ifstream in(segments / ("seg" + std::to_string(i) + ".ts"), std::ios::binary);
    if (!in) break;
    HttpResponse segment;
    segment.content_type = "video/mp2t";
    segment.body.assign(std::istreambuf_iterator<char>(in), {});
    if (stalled_segment_ == i) segment.stall_after = segment.body.size() / 2;
    server_.serve(segment_path(i), std::move(segment));
    segments_ = i + 1;
  }
  publish(3);
  publisher_ = std::thread([this] {
    for (int last = 4; last < segments_ && !stopping_; ++last) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      publish(last);
    }
  });
}

LiveStream::~LiveStream() {
  stopping_ = true;
  publisher_.join();
}

bool LiveStream::stall_has_begun() const {
  return stalled_segment_ && server_.request_count(segment_path(*stalled_segment_)) > 0;
}

int LiveStream::segments_sent() const {
  int sent = 0;
  for (int i = 0; i < segments_; ++i) sent += server_.last_served(segment_path(i)) ? 1 : 0;
  return sent;
}

bool LiveStream::sent_after_the_stall() const {
  return stalled_segment_ && *stalled_segment_ + 1 < segments_ &&
         server_.last_served(segment_path(*stalled_segment_ + 1)).has_value();
}

std::string LiveStream::segment_path(int number) const {
  return playlist_path_.substr(0, playlist_path_.rfind('/') + 1) + "seg" + std::to_string(number) + ".ts";
}

void LiveStream::publish(int last) {
  HttpResponse playlist;
  playlist.content_type = "application/vnd.apple.mpegurl";
  playlist.body = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n";
  for (int i = 0; i <= last; ++i) playlist.body += "#EXTINF:1.000000,\nseg" + std::to_string(i) + ".ts\n";
  server_.serve(playlist_path_, std::move(playlist));
}

}  // namespace test_support
