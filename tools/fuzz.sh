#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UBSan) in a folder outside the
# source tree and runs each for a bounded time. A crash leaves its input in
# <folder>/crashes/<target>/ and fails the run.
#   tools/fuzz.sh            every target, 60 s each
#   tools/fuzz.sh 10 qa      only the QA script parser, 10 s
#   tools/fuzz.sh 10 text    only the text, strings and voice-clip tables, 10 s
# WOBBLE_FUZZ_DIR picks the folder (default ~/.cache/wobble-fuzz); the corpus grows there
# from run to run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
only="${2:-}"
out="${WOBBLE_FUZZ_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/wobble-fuzz}"
bash tools/setup.sh
CC=clang CXX=clang++ cmake -S tools/fuzz -B "$out/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out/build" -j"$(nproc)"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
status=0
targets=$(cd tools/fuzz && ls *_fuzz.cpp | sed 's/_fuzz\.cpp$//')
for target in $targets; do
  [ -n "$only" ] && [ "$only" != "$target" ] && continue
  corpus="$out/corpus/$target"
  crashes="$out/crashes/$target"
  mkdir -p "$corpus" "$crashes"
  seeds="tools/fuzz/seeds/$target"
  [ -d "$seeds" ] || seeds=""
  echo "fuzz: $target for ${seconds}s"
  # Inputs up to 1 MB, so that deep nesting and long tables are reached.
  if ! "$out/build/wobble_fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=1048576 \
      -artifact_prefix="$crashes/" -print_final_stats=1 "$corpus" $seeds; then
    echo "fuzz: $target found a crash; inputs in $crashes"
    status=1
  fi
done
exit $status
