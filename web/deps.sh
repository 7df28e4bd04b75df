#!/usr/bin/env bash
# Fetches the C libraries of the browser build as Debian source packages and builds them with
# emscripten into PREFIX. Called by tools/web.sh with CACHE_ROOT PREFIX; the versions come from
# web/versions.env. The machine's own apt sources are never touched: a private apt configuration
# under the cache holds the deb-src lines and apt's state.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/versions.env"
cache_root="$1"
prefix="$2"
jobs="${WOBBLE_JOBS:-$(nproc)}"

apt_dir="$cache_root/apt"
src_dir="$cache_root/src"
mkdir -p "$apt_dir"/{lists/partial,archives/partial,sources.list.d,preferences.d} "$src_dir"
cat >"$apt_dir/sources.list" <<LIST
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
LIST
cat >"$apt_dir/apt.conf" <<CONF
Dir::Etc::SourceList "$apt_dir/sources.list";
Dir::Etc::SourceParts "$apt_dir/sources.list.d";
Dir::Etc::Preferences "$apt_dir/preferences";
Dir::Etc::PreferencesParts "$apt_dir/preferences.d";
Dir::State "$apt_dir";
Dir::State::Lists "$apt_dir/lists";
Dir::State::status "$apt_dir/status";
Dir::Cache "$apt_dir";
Dir::Cache::Archives "$apt_dir/archives";
APT::Sandbox::User "root";
CONF
touch "$apt_dir/status"
export APT_CONFIG="$apt_dir/apt.conf"

# source package, version, the folder apt-get source unpacks it into
packages=(
  "libsdl2 $SDL2_VERSION"
  "libsdl2-ttf $SDL2_TTF_VERSION"
  "freetype $FREETYPE_VERSION"
  "box2d $BOX2D_VERSION"
  "sqlite3 $SQLITE3_VERSION"
  "pugixml $PUGIXML_VERSION"
  "utf8proc $UTF8PROC_VERSION"
)
updated=0
for entry in "${packages[@]}"; do
  read -r name version <<<"$entry"
  stamp="$src_dir/$name-$version.unpacked"
  [ -f "$stamp" ] && continue
  if [ $updated -eq 0 ]; then
    apt-get update -qq
    updated=1
  fi
  rm -rf "$src_dir/$name-$version"
  mkdir -p "$src_dir/$name-$version"
  # Debian keeps only current versions: when a pinned one has been replaced by an update, the
  # archive's version is taken (with a warning) rather than failing the build.
  (cd "$src_dir/$name-$version" &&
    { apt-get source -qq --download-only "$name=$version" ||
      { echo "web deps: $name $version is no longer in the archive; taking its current version" \
          "(update web/versions.env)" >&2
        apt-get source -qq --download-only "$name"; }; } &&
    dpkg-source --no-check -x ./*.dsc tree >/dev/null)
  touch "$stamp"
done
tree() { echo "$src_dir/$1-$2/tree"; }

mkdir -p "$prefix/include" "$prefix/lib"
work="$cache_root/work-$(basename "$prefix")"
mkdir -p "$work"
opt=(-Oz)

# SDL2: its own CMake knows emscripten; threads off (no shared memory on a plain page).
if [ ! -f "$prefix/lib/libSDL2.a" ]; then
  emcmake cmake -S "$(tree libsdl2 "$SDL2_VERSION")" -B "$work/sdl2" -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF \
    -DSDL_THREADS=OFF >"$work/sdl2.log" 2>&1
  cmake --build "$work/sdl2" -j"$jobs" >>"$work/sdl2.log" 2>&1
  cmake --install "$work/sdl2" >>"$work/sdl2.log" 2>&1
fi

# FreeType for SDL_ttf, without the optional codecs (the fonts are plain TTF/OTF).
if [ ! -f "$prefix/lib/libfreetype.a" ]; then
  emcmake cmake -S "$(tree freetype "$FREETYPE_VERSION")" -B "$work/freetype" -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_HARFBUZZ=ON >"$work/freetype.log" 2>&1
  cmake --build "$work/freetype" -j"$jobs" >>"$work/freetype.log" 2>&1
  cmake --install "$work/freetype" >>"$work/freetype.log" 2>&1
fi

if [ ! -f "$prefix/lib/libbox2d.a" ]; then
  emcmake cmake -S "$(tree box2d "$BOX2D_VERSION")" -B "$work/box2d" -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DBOX2D_BUILD_UNIT_TESTS=OFF \
    -DBOX2D_BUILD_TESTBED=OFF >"$work/box2d.log" 2>&1
  cmake --build "$work/box2d" -j"$jobs" >>"$work/box2d.log" 2>&1
  cmake --install "$work/box2d" >>"$work/box2d.log" 2>&1
fi

# The rest are single sources, compiled directly.
one_lib() {  # name source flags...
  local name="$1" source="$2"
  shift 2
  local obj="$work/$name.o"
  case "$source" in
    *.cpp) em++ "${opt[@]}" -c "$source" -o "$obj" "$@" ;;
    *) emcc "${opt[@]}" -c "$source" -o "$obj" "$@" ;;
  esac
  emar rcs "$prefix/lib/lib$name.a" "$obj"
}

if [ ! -f "$prefix/lib/libSDL2_ttf.a" ]; then
  ttf="$(tree libsdl2-ttf "$SDL2_TTF_VERSION")"
  one_lib SDL2_ttf "$ttf/SDL_ttf.c" -I"$prefix/include/SDL2" -I"$prefix/include/freetype2"
  cp "$ttf/SDL_ttf.h" "$prefix/include/SDL2/"
fi

if [ ! -f "$prefix/lib/libpugixml.a" ]; then
  pugi="$(tree pugixml "$PUGIXML_VERSION")"
  one_lib pugixml "$pugi/src/pugixml.cpp"
  cp "$pugi/src/pugixml.hpp" "$pugi/src/pugiconfig.hpp" "$prefix/include/"
fi

if [ ! -f "$prefix/lib/libutf8proc.a" ]; then
  u8="$(tree utf8proc "$UTF8PROC_VERSION")"
  one_lib utf8proc "$u8/utf8proc.c" -DUTF8PROC_STATIC
  cp "$u8/utf8proc.h" "$prefix/include/"
fi

# SQLite's amalgamation is generated from the source tree (tclsh), configured for the host.
if [ ! -f "$prefix/lib/libsqlite3.a" ]; then
  sq="$(tree sqlite3 "$SQLITE3_VERSION")"
  mkdir -p "$work/sqlite"
  (cd "$work/sqlite" && "$sq/configure" --disable-tcl >"$work/sqlite.log" 2>&1 &&
    make sqlite3.c >>"$work/sqlite.log" 2>&1)
  one_lib sqlite3 "$work/sqlite/sqlite3.c" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION
  cp "$work/sqlite/sqlite3.h" "$prefix/include/"
fi

# Header-only libraries come from the host's Debian packages as they are.
for h in nlohmann glm stb; do
  [ -e "$prefix/include/$h" ] || ln -s "/usr/include/$h" "$prefix/include/$h"
done
echo "web: dependencies ready in $prefix"
