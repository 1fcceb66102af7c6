#!/usr/bin/env bash
# Takes a picture of the main window during a recording into docs/main-window.png, under
# an Xvfb of its own with no window manager. The tool runs with a driver inside
# (build/tests/capture/recording_scene) from a temporary program folder that holds the
# build's recorder kelvo.exe, with a temporary HOME: it opens a live room
# served on the loopback address, lets the capture fill in the video address, starts a
# recording and tells when the recorder's lines show. The picture is taken then; the
# driver then stops the recording and closes the window. Nothing it started is left
# running.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh >/dev/null

if [[ ! -x build/tests/capture/recording_scene ]]; then
  echo "screenshot: ffmpeg is missing, so build/tests/capture/recording_scene was not built" >&2
  exit 1
fi

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir -p "$folder/program" "$folder/home"
cp build/tests/capture/recording_scene "$folder/program/"
ln -s "$(readlink -f build/src/app/kelvo.exe)" "$folder/program/kelvo.exe"
output="$PWD/docs/main-window.png"
picture="$folder/main-window.png"

export folder picture
env -u WAYLAND_DISPLAY xvfb-run -a -s '-screen 0 1280x1024x24' bash -c '
  set -euo pipefail
  # A session of its own (setsid runs it in place, as it leads no process group here):
  # whatever the scene leaves behind (the browser engine'"'"'s processes go a moment after
  # it, and more is left after a failure) is found by its session and ended.
  coproc scene {
    HOME="$folder/home" XDG_CONFIG_HOME="$folder/home/config" XDG_CACHE_HOME="$folder/home/cache" \
      XDG_DATA_HOME="$folder/home/data" NO_AT_BRIDGE=1 GDK_BACKEND=x11 GSETTINGS_BACKEND=memory \
      exec setsid "$folder/program/recording_scene"
  }
  session=$scene_PID
  end_session() {
    local left
    for _ in $(seq 50); do
      left=$(ps -o pid= -s "$session" || true)
      if [[ -z $left ]]; then return; fi
      kill -KILL $left 2>/dev/null || true
      sleep 0.1
    done
    echo "screenshot: left running: $left" >&2
  }
  trap end_session EXIT

  geometry=
  while read -r -t 120 word rest <&"${scene[0]}"; do
    if [[ $word == ready ]]; then geometry=$rest; break; fi
  done
  if [[ -z $geometry ]]; then
    echo "screenshot: the scene did not get ready" >&2
    exit 1
  fi
  import -window root -crop "$geometry" +repage "$picture"
  echo done >&"${scene[1]}"
  wait "$session"
'
mv "$picture" "$output"
echo "screenshot: $output"
