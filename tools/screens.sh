#!/usr/bin/env bash
# A screenshot of every scene of the scene list on the screen shapes children hold, into one
# folder, so the whole set can be looked at at once:
#   landscape scenes at 1024x768 (4:3), 1920x1080 (16:9), 2400x1080 (20:9), 2520x1080 (21:9);
#   portrait scenes (names ending in "Portrait") at 1080x1920 (9:16), 1080x2400 and 1080x2520.
#   tools/screens.sh [OUT_FOLDER] [SECONDS_INTO_THE_SCENE]
# Scenes that do not exist yet are skipped. The game is build/release/app/wobble (built when
# missing); WOBBLE overrides it.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/screens}"
seconds="${2:-2}"
wobble="${WOBBLE:-build/release/app/wobble}"
if [ ! -x "$wobble" ]; then
  bash tools/setup.sh
  cmake --preset release >/dev/null
  cmake --build --preset release -j"$(nproc)" --target wobble
fi
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
mkdir -p "$out"
out="$(cd "$out" && pwd)"
scenes=$(grep -o '"[A-Za-z0-9]*"' data/scenes/index.json | tr -d '"' | grep -v '^scenes$')
script="$(mktemp)"
trap 'rm -f "$script"' EXIT
count=0
for scene in $scenes; do
  if [ "$scene" != Startup ] && [ ! -f "data/scenes/$scene.json" ]; then
    echo "screens: $scene has no scene file yet; skipped"
    continue
  fi
  case "$scene" in
    *Portrait) shapes="1080x1920 1080x2400 1080x2520" ;;
    *) shapes="1024x768 1920x1080 2400x1080 2520x1080" ;;
  esac
  for shape in $shapes; do
    w=${shape%x*} h=${shape#*x}
    printf 'screen %s %s\nscene %s\nwait %s\nscreenshot %s/%s-%s.png\n' "$w" "$h" "$scene" "$seconds" "$out" "$scene" "$shape" >"$script"
    if "$wobble" --script "$script" >/dev/null 2>&1; then
      count=$((count + 1))
    else
      echo "screens: $scene at $shape failed:"
      "$wobble" --script "$script" 2>&1 | grep '"ok":false' | head -3
    fi
  done
done
echo "screens: $count screenshots in $out"
