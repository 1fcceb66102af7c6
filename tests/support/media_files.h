#pragma once
// Media files for the tests with the real recorder and transcoder: what ffprobe says of
// a file, and a short test video made with ffmpeg.

#include <filesystem>
#include <string>

namespace test_support {

// The streams (codec type and width) and the duration of a media file, as ffprobe at
// `ffprobe` reports them in "key=value" lines; empty when it cannot read the file.
[[nodiscard]] std::string probe_media(const std::string& ffprobe, const std::filesystem::path& file);

// What the ffmpeg program at `ffmpeg` reports while it decodes every frame of a media
// file; empty when the whole file decodes.
[[nodiscard]] std::string decoding_errors(const std::string& ffmpeg, const std::filesystem::path& file);

// How many seconds of a media file the ffmpeg program at `ffmpeg` decodes, up to where
// it can go no further (a file cut short); 0 when it decodes nothing.
[[nodiscard]] double decoded_seconds(const std::string& ffmpeg, const std::filesystem::path& file);

// The duration from probe_media's report, in seconds; 0 when there is none.
[[nodiscard]] double media_duration(const std::string& probed);

// Writes an MP4 of `seconds` of a test picture and a tone with the ffmpeg program at
// `ffmpeg`; true when ffmpeg succeeded.
[[nodiscard]] bool make_test_video(const std::string& ffmpeg, const std::filesystem::path& file, int seconds);

}  // namespace test_support
