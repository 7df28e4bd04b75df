#!/usr/bin/env bash
# A screenshot of every scene, and of the home's rooms, panels and curtain, on the screen shapes
# children hold, into one folder with an index.html that shows the whole set as one table:
#   landscape views at 1024x768 (4:3), 1920x1080 (16:9), 2400x1080 (20:9), 2520x1080 (21:9);
#   portrait scenes (names ending in "Portrait") at 1080x1920 (9:16), 1080x2340 (9:19.5),
#   1080x2400 (9:20) and 1080x2520 (9:21).
#   tools/screens.sh [OUT_FOLDER] [SECONDS_INTO_THE_SCENE] [VIEW_REGEX]
# Files are VIEW-WxH.png. VIEW_REGEX (grep -E) shoots only the views it matches. Scenes that do
# not exist yet are skipped. The game is build/release/app/wobble (built when missing); WOBBLE
# overrides it (an asan build works too, only slower).
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/screens}"
seconds="${2:-2}"
only="${3:-.}"
wobble="${WOBBLE:-build/release/app/wobble}"
if [ ! -x "$wobble" ]; then
  bash tools/setup.sh
  cmake --preset release >/dev/null
  cmake --build --preset release -j"$(nproc)" --target wobble
fi
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tools/lsan.supp}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
landscape="1024x768 1920x1080 2400x1080 2520x1080"
portrait="1080x1920 1080x2340 1080x2400 1080x2520"

# The views: "NAME|QA commands separated by ;". Every scene of the scene list is one view
# (the scene, then the wait); the home and the startup have more, reached the way a child
# reaches them.
menu="click /CanvasMenu/MainUI"
views=()
scenes=$(grep -o '"[A-Za-z0-9]*"' data/scenes/index.json | tr -d '"' | grep -v '^scenes$')
for scene in $scenes; do
  if [ "$scene" != Startup ] && [ ! -f "data/scenes/$scene.json" ]; then
    echo "screens: $scene has no scene file yet; skipped"
    continue
  fi
  views+=("$scene|scene $scene;wait $seconds")
  case "$scene" in
    Startup) views+=("Startup-loading|scene Startup;wait 5.9") ;;
    Home)
      views+=(
        "Home-bathroom|scene Home;click /CanvasMenu/ArrowRight;wait 1"
        "Home-bedroom|scene Home;click /CanvasMenu/ArrowRight;wait 1;click /CanvasMenu/ArrowRight;wait 1"
        "Home-lab|scene Home;click /CanvasMenu/ArrowLeft;wait 1"
        "Home-general-shop|scene Home;$menu/GeneralShop;wait 1"
        "Home-food-shop|scene Home;$menu/ShopFood;wait 1"
        "Home-potions-shop|scene Home;$menu/ShopPotions;wait 1"
        "Home-accessory-shop|scene Home;$menu/ShopAccessory;wait 1"
        "Home-fridge|scene Home;call *#UICanvasManager OpenFridge;wait 1"
        "Home-minigames|scene Home;$menu/Minigames;wait 1"
        "Home-parental-gate|scene Home;click /CanvasMenu/ParentsButton;wait 1"
        "Home-language|scene Home;click /CanvasMenu/ParentsButton;wait 0.5;call /CanvasMenu/ParentalGate/Panel#ParentalControl setQuestion 4 0 7;click /CanvasMenu/ParentalGate/Panel/Body/Keys/Key4;click /CanvasMenu/ParentalGate/Panel/Body/Keys/Key0;click /CanvasMenu/ParentalGate/Panel/Body/Keys/Key7;wait 1"
        "Curtain-covering|scene Home;$menu/Minigames;wait 0.6;click /CanvasMenu/PanelSelectGame/Body/Games/IconsGrid/Icon-MgPetWhack-Landscape;wait 0.3"
        "Curtain-covered|scene Home;$menu/Minigames;wait 0.6;click /CanvasMenu/PanelSelectGame/Body/Games/IconsGrid/Icon-MgPetWhack-Landscape;wait 0.7"
      )
      ;;
  esac
done

script="$(mktemp)"
trap 'rm -f "$script"' EXIT
count=0
rows=""
for view in "${views[@]}"; do
  name=${view%%|*} commands=${view#*|}
  echo "$name" | grep -Eq -- "$only" || continue
  case "$name" in
    *Portrait) shapes=$portrait ;;
    *) shapes=$landscape ;;
  esac
  cells=""
  for shape in $shapes; do
    w=${shape%x*} h=${shape#*x}
    {
      printf 'screen %s %s\n' "$w" "$h"
      tr ';' '\n' <<<"$commands"
      printf 'screenshot %s/%s-%s.png\n' "$out" "$name" "$shape"
    } >"$script"
    if "$wobble" --script "$script" >/dev/null 2>&1; then
      count=$((count + 1))
      cells+="<td><img src=\"$name-$shape.png\" height=\"216\"><br>$shape</td>"
    else
      echo "screens: $name at $shape failed:"
      "$wobble" --script "$script" 2>&1 | grep '"ok":false' | head -3 || true
      cells+="<td>failed: $shape</td>"
    fi
  done
  rows+="<tr><th>$name</th>$cells</tr>"$'\n'
done
printf '<!doctype html><title>Wobble screens</title><table>\n%s</table>\n' "$rows" >"$out/index.html"
echo "screens: $count screenshots in $out (index.html shows them all)"
