#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit tests, the GUI and
# end-to-end tests (under an Xvfb of their own), and the unit tests once more under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

jobs=$(nproc)
ctest --test-dir build -L unit --output-on-failure -j "$jobs"

# Never on the user's display, even when there is one: the test windows would take over
# the screen, and a window manager there places, decorates and focuses them as the tests
# do not expect. GTK would take a Wayland display before the X server, so none is named.
env -u WAYLAND_DISPLAY xvfb-run -a -s '-screen 0 1280x1024x24' ctest --test-dir build -L 'gui|e2e' --output-on-failure

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLIVECAP_UNIT_ONLY=ON -DLIVECAP_SANITIZE=ON >/dev/null
cmake --build build-sanitize
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize -L unit --output-on-failure -j "$jobs"
