#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and the sanitizers, and
# runs every test: the browser build's test in headless Chromium (tools/web.sh test), then CTest.
# The last lines are CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs="$(nproc)"
cmake --preset asan -DWOBBLE_WERROR=ON >/dev/null
cmake --build --preset asan -j"$jobs"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp"
# Every scene and template must load; its lines come before CTest's summary.
./build/asan/app/wobble validate
# The browser build and its real-browser test print their own "N passed, N failed"; a failure
# there fails the run after CTest has had its say.
web=0
bash tools/web.sh test || web=$?
ctest --preset asan -j"$jobs"
exit "$web"
