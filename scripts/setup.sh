#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need (only those missing),
# then configures and builds the project into build/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # build
  cmake ninja-build g++ pkg-config libgtk-3-dev libwebkit2gtk-4.1-dev libcurl4-openssl-dev libpcre2-dev libicu-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth python3 openssl imagemagick
  # the HTTP benchmark measures the web client against the curl program
  curl
  # end-to-end tests and the screenshot script: an X client that finds, clicks and closes windows
  libx11-dev libxtst-dev x11-utils
  # loopback HTTPS and proxy servers of the web client's tests
  libssl-dev
  # running: fonts for the Chinese captions
  fonts-wqy-microhei
  # running: H.264/AAC for the live sites' players in the embedded browser (Media Source)
  gstreamer1.0-libav gstreamer1.0-plugins-bad
  # running and the end-to-end test of the main road: the recorder (ffmpeg, with ffprobe)
  # and the transcoder (HandBrakeCLI), linked into the program's folder by the build
  ffmpeg handbrake-cli
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} > 0)); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
