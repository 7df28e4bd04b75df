#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UBSan) in build/fuzz and runs each
# for a bounded time. A crash leaves its input in build/fuzz/crashes/<target>/ and fails the run.
#   tools/fuzz.sh            every target, 60 s each
#   tools/fuzz.sh 10 qa      only the QA script parser, 10 s
#   tools/fuzz.sh 10 text    only the text, strings and voice-clip tables, 10 s
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
only="${2:-}"
bash tools/setup.sh
CC=clang CXX=clang++ cmake -S tools/fuzz -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz -j"$(nproc)"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0
status=0
for target in scene qa text; do
  [ -n "$only" ] && [ "$only" != "$target" ] && continue
  corpus="build/fuzz/corpus/$target"
  crashes="build/fuzz/crashes/$target"
  mkdir -p "$corpus" "$crashes"
  echo "fuzz: $target for ${seconds}s"
  if ! ./build/fuzz/wobble_fuzz_$target -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$crashes/" -print_final_stats=1 "$corpus" "tools/fuzz/seeds/$target"; then
    echo "fuzz: $target found a crash; inputs in $crashes"
    status=1
  fi
done
exit $status
