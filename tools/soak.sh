#!/usr/bin/env bash
# A long monkey: plays at random over every scene for SECONDS (default an hour) and samples the
# game's resident memory every INTERVAL seconds. Fails when the monkey fails, or when memory
# keeps growing: the mean of the last quarter of samples may be at most 15 % above the mean of
# the second quarter (the first quarter is warm-up: caches of text and sound fill then).
#   tools/soak.sh                 an hour, sampled every 60 s
#   tools/soak.sh 600 10 7        ten minutes, every 10 s, seed 7
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-3600}"
interval="${2:-60}"
seed="${3:-1}"
wobble="${WOBBLE:-build/release/app/wobble}"
if [ ! -x "$wobble" ]; then
  bash tools/setup.sh
  cmake --preset release >/dev/null
  cmake --build --preset release -j"$(nproc)" --target wobble
fi
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
"$wobble" --monkey "$seconds" --seed "$seed" >"$out" 2>&1 &
pid=$!
samples=()
start=$(date +%s)
echo "soak: seed $seed, ${seconds}s; resident memory (MB) every ${interval}s"
while kill -0 "$pid" 2>/dev/null; do
  sleep "$interval"
  rss=$(awk '/^VmRSS:/ {print int($2 / 1024)}' "/proc/$pid/status" 2>/dev/null || true)
  [ -z "$rss" ] && break
  samples+=("$rss")
  echo "soak: $(($(date +%s) - start))s ${rss} MB"
done
status=0
wait "$pid" || status=$?
if [ "$status" -ne 0 ]; then
  echo "soak: the monkey failed (exit $status):"
  grep '"ok":false' "$out" | head -5
  exit 1
fi
grep '"command":"monkey' "$out" || true
n=${#samples[@]}
if [ "$n" -lt 4 ]; then
  echo "soak: too few samples ($n) to judge memory"
  exit 0
fi
q=$((n / 4))
mean() { local s=0 c=0; for v in "$@"; do s=$((s + v)); c=$((c + 1)); done; echo $((s / c)); }
second=$(mean "${samples[@]:q:q}")
last=$(mean "${samples[@]:n-q:q}")
echo "soak: mean of the second quarter ${second} MB, of the last ${last} MB"
if [ $((last * 100)) -gt $((second * 115)) ]; then
  echo "soak: memory grew"
  exit 1
fi
echo "soak: memory flat"
