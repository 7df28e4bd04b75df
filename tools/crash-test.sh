#!/usr/bin/env bash
# Kills the game with SIGKILL at random moments during bursts of saves, N times, and checks after
# each kill that the store still opens (SQLite's integrity check passes, nothing is moved aside)
# and holds every write the game had reported done before the kill.
#   tools/crash-test.sh          100 kills
#   tools/crash-test.sh 1000     1000 kills
# The game under test is build/release/app/wobble (built when missing); WOBBLE overrides it.
set -euo pipefail
cd "$(dirname "$0")/.."
kills="${1:-100}"
wobble="${WOBBLE:-build/release/app/wobble}"
if [ ! -x "$wobble" ]; then
  bash tools/setup.sh
  cmake --preset release >/dev/null
  cmake --build --preset release -j"$(nproc)" --target wobble
fi
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The burst: 20 keys written round after round with values that only grow, so a value read back
# may be newer than the last one reported, never older. Each `set` is reported (one JSON line,
# flushed) only after its commit has returned.
keys=20
rounds=3000
{
  for ((r = 1; r <= rounds; r++)); do
    for ((k = 0; k < keys; k++)); do echo "set burst$k int $r"; done
    echo "set note string \"round $r\""
  done
} >"$work/burst.qa"

during=0 lost=0 damaged=0
for ((i = 1; i <= kills; i++)); do
  rm -f "$work"/settings.db*
  "$wobble" --script "$work/burst.qa" --settings "$work/settings.db" >"$work/out.jsonl" 2>"$work/err.txt" &
  pid=$!
  # Between 5 ms and 1.5 s: some kills land before the first write, most in the middle of the burst.
  sleep "$(printf '0.%03d' $((RANDOM % 1000)))"
  [ $((RANDOM % 2)) -eq 0 ] && sleep 0.5
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  grep -q '"end":true' "$work/out.jsonl" || during=$((during + 1))

  # The last value reported done for each key.
  : >"$work/verify.qa"
  for ((k = 0; k < keys; k++)); do
    last=$(grep -o "\"command\":\"set burst$k int [0-9]*\",\"line\":[0-9]*,\"ok\":true" "$work/out.jsonl" |
      tail -1 | sed -E 's/.* int ([0-9]+)".*/\1/' || true)
    [ -n "$last" ] && echo "expect setting:burst$k >= $last" >>"$work/verify.qa"
  done
  echo 'expect log:contains "damaged" == false' >>"$work/verify.qa"
  echo 'expect log:contains "Cannot open" == false' >>"$work/verify.qa"
  if ! "$wobble" --script "$work/verify.qa" --settings "$work/settings.db" >"$work/verify.jsonl" 2>&1; then
    if grep -q damaged "$work/verify.jsonl"; then damaged=$((damaged + 1)); else lost=$((lost + 1)); fi
    echo "crash-test: kill $i lost data:"
    grep '"ok":false' "$work/verify.jsonl" | head -5
    cp "$work/settings.db"* "$work/out.jsonl" /tmp/ 2>/dev/null || true
  fi
  if ((i % 100 == 0)); then echo "crash-test: $i kills, $during during the burst, $lost lost, $damaged damaged"; fi
done
echo "crash-test: $kills kills ($during during the burst): $lost with a reported write lost, $damaged with a damaged store"
[ "$lost" -eq 0 ] && [ "$damaged" -eq 0 ]
