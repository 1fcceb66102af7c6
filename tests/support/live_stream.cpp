#include "support/live_stream.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

namespace test_support {
namespace {

constexpr int kSegments = 30;

}  // namespace

bool make_live_segments(const std::string& ffmpeg, const std::filesystem::path& folder) {
  const std::string command = ffmpeg +
                              " -nostdin -loglevel error -f lavfi -i testsrc=size=160x120:rate=25,noise=alls=60:allf=t"
                              " -f lavfi -i sine=frequency=440:sample_rate=22050 -t 30 -c:v libx264 -preset ultrafast"
                              " -g 25 -c:a aac -f hls -hls_time 1 -hls_list_size 0 -hls_segment_filename '" +
                              (folder / "seg%d.ts").string() + "' '" + (folder / "all.m3u8").string() + "'";
  return std::system(command.c_str()) == 0;
}

LiveStream::LiveStream(LoopbackHttpServer& server, const std::filesystem::path& segments, std::string playlist_path)
    : server_(server), playlist_path_(std::move(playlist_path)) {
  const std::string folder = playlist_path_.substr(0, playlist_path_.rfind('/') + 1);
  for (int i = 0; i < kSegments; ++i) {
    const std::string name = "seg" + std::to_string(i) + ".ts";
    std::ifstream in(segments / name, std::ios::binary);
    HttpResponse segment;
    segment.content_type = "video/mp2t";
    segment.body.assign(std::istreambuf_iterator<char>(in), {});
    server_.serve(folder + name, std::move(segment));
  }
  publish(3);
  publisher_ = std::thread([this] {
    for (int last = 4; last < kSegments && !stopping_; ++last) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      publish(last);
    }
  });
}

LiveStream::~LiveStream() {
  stopping_ = true;
  publisher_.join();
}

void LiveStream::publish(int last) {
  HttpResponse playlist;
  playlist.content_type = "application/vnd.apple.mpegurl";
  playlist.body = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n";
  for (int i = 0; i <= last; ++i) playlist.body += "#EXTINF:1.000000,\nseg" + std::to_string(i) + ".ts\n";
  server_.serve(playlist_path_, std::move(playlist));
}

}  // namespace test_support
