#!/usr/bin/env bash
# The browser build. Usage: tools/web.sh [install|deps|build|serve [PORT]|test|all]
#   install  Debian's emscripten and chromium, and the npm tools pinned in web/package.json
#   deps     the C libraries from Debian sources, built once into a cache outside the clone
#   build    the game into build/web/ (install + deps first, quick when done)
#   serve    build, then serve build/web/ on 127.0.0.1 (default port 8023)
#   test     build, then the real-browser test (headless Chromium)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
# shellcheck source=../web/versions.env
source web/versions.env

cache_root="${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/wobble-web"
key="$(sha1sum web/versions.env web/deps.sh | sha1sum | cut -c1-12)"
prefix="$cache_root/deps-$key"
export NODE_PATH=/usr/share/nodejs

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

need_debs() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "web: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

do_install() {
  need_debs emscripten binaryen chromium dpkg-dev tcl gzip
  if [ ! -d web/node_modules/puppeteer-core ] || [ web/package.json -nt web/node_modules/.installed ]; then
    # Puppeteer drives the system's chromium; it must never fetch a browser of its own.
    (cd web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
    touch web/node_modules/.installed
  fi
}

do_deps() {
  do_install
  if [ -f "$prefix/.done" ]; then return 0; fi
  bash web/deps.sh "$cache_root" "$prefix"
  touch "$prefix/.done"
}

do_build() {
  do_deps
  bash tools/setup.sh  # the desktop packages: the art is cooked by the desktop tools
  local t0=$SECONDS jobs="${WOBBLE_JOBS:-$(nproc)}"
  # Only the art target: the host tools and the cooked files, none of the desktop game.
  cmake -S . -B build/web-cook -DCMAKE_BUILD_TYPE=Release -DWOBBLE_TESTS=OFF -DWOBBLE_BENCH=OFF >/dev/null
  cmake --build build/web-cook -j"$jobs" --target wobble_art >/dev/null
  emcmake cmake -S . -B build/web -DWOBBLE_WEB=ON -DWOBBLE_WEB_PREFIX="$prefix" \
    -DWOBBLE_WEB_COOKED="$root/build/web-cook/cooked" -DCMAKE_BUILD_TYPE="${WOBBLE_WEB_BUILD_TYPE:-MinSizeRel}" \
    -DWOBBLE_TESTS=OFF -DWOBBLE_BENCH=OFF >/dev/null
  cmake --build build/web -j"$jobs" --target wobble_web
  echo "web: the page is in build/web/page/ (built in $((SECONDS - t0)) s)"
}

do_serve() {
  do_build
  node web/serve.mjs build/web/page "${1:-8023}"
}

do_test() {
  do_build
  node web/browser_test.mjs build/web/page
}

cmd="${1:-all}"
shift || true
case "$cmd" in
  install) do_install ;;
  deps) do_deps ;;
  build | all) do_build ;;
  serve) do_serve "$@" ;;
  test) do_test ;;
  *) echo "usage: tools/web.sh [install|deps|build|serve [PORT]|test]" >&2; exit 2 ;;
esac
