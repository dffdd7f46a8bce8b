#!/usr/bin/env bash
# Builds the libraries of the browser version (SDL2, SDL2_image, SDL2_ttf with
# FreeType, libsquish and inih) to WebAssembly with Debian's emscripten, from
# Debian's own source packages (apt-get source, through a source list of this
# script's own: the machine's apt set-up is left as it is).
#
# The desktop build's libraries are the machine's -dev packages; the browser
# build takes the source of the same versions. Debian 12's source of inih
# cannot be had from its mirrors, so inih's source package comes from Debian 13
# (the same library, a later release of it; the settings code uses only
# ini_parse_string, which both have).
#
# The libraries are built once per machine and set of versions, into
#   ${TUMBAROO_WEB_LIBS:-${XDG_CACHE_HOME:-~/.cache}/tumbaroo/web-libs}/<key>
# where the key is made of the emscripten version, the source versions and this
# script. Prints that folder (the prefix with include/ and lib/) on its last
# line; a second run with the same key only prints it.
set -euo pipefail

script="$(readlink -f "${BASH_SOURCE[0]}")"
root="${TUMBAROO_WEB_LIBS:-${XDG_CACHE_HOME:-$HOME/.cache}/tumbaroo/web-libs}"
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"  # emcc's optimiser needs acorn

command -v emcc >/dev/null || { echo "build-web-libs: emcc not found (scripts/install-deps.sh web)" >&2; exit 1; }

# The source packages: the versions of the machine's -dev packages where
# Debian 12 has their source.
source_version() {
  dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null || true
}
declare -A version=(
  [libsdl2]="$(source_version libsdl2-dev)"
  [libsdl2-image]="$(source_version libsdl2-image-dev)"
  [libsdl2-ttf]="$(source_version libsdl2-ttf-dev)"
  [freetype]="$(source_version libfreetype-dev)"
  [libsquish]="$(source_version libsquish-dev)"
  [libinih]="59-1"
)
for p in "${!version[@]}"; do
  [ -n "${version[$p]}" ] || { echo "build-web-libs: no version of $p (is its -dev package installed?)" >&2; exit 1; }
done

emver="$(emcc --version | head -n1)"
key="$( { echo "$emver"; for p in $(printf '%s\n' "${!version[@]}" | sort); do echo "$p=${version[$p]}"; done; cat "$script"; } | sha256sum | cut -c1-16)"
prefix="$root/$key"
if [ -f "$prefix/done" ]; then
  echo "$prefix"
  exit 0
fi

started=$(date +%s)
work="$root/work-$key"
rm -rf "$work" "$prefix"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/src" "$prefix"
cat >"$work/apt/sources.list" <<'EOF'
deb-src http://deb.debian.org/debian bookworm main
deb-src http://deb.debian.org/debian bookworm-updates main
deb-src http://deb.debian.org/debian-security bookworm-security main
deb-src http://deb.debian.org/debian trixie main
EOF
apt_opts=(-q -o Dir::Etc::SourceList="$work/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache="$work/apt/cache"
  -o APT::Sandbox::User="$(id -un)")
echo "build-web-libs: fetching the source packages" >&2
apt-get "${apt_opts[@]}" update >&2
(
  cd "$work/src"
  for p in "${!version[@]}"; do
    apt-get "${apt_opts[@]}" source "$p=${version[$p]}" >&2
  done
)
srcdir() { find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "$1-[0-9]*" | head -n1; }

cmake_lib() {  # name source-dir cmake-options...
  local name="$1" src="$2"
  shift 2
  echo "build-web-libs: $name" >&2
  emcmake cmake -S "$src" -B "$work/build-$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.log" 2>&1 ||
    { tail -n 40 "$work/$name.log" >&2; exit 1; }
  cmake --build "$work/build-$name" -j"$jobs" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 ||
    { tail -n 40 "$work/$name.log" >&2; exit 1; }
}

cmake_lib freetype "$(srcdir freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
# No threads (the page has none), no OpenGL: the game draws with SDL's
# software renderer into the canvas.
cmake_lib sdl2 "$(srcdir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF
cmake_lib sdl2-image "$(srcdir libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_PNG=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_WEBP=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_BACKEND_STB=OFF \
  -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_TGA=ON
cmake_lib sdl2-ttf "$(srcdir libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF \
  -DSDL2TTF_HARFBUZZ=OFF
cmake_lib squish "$(srcdir libsquish)" -DBUILD_SQUISH_WITH_OPENMP=OFF -DBUILD_SQUISH_WITH_SSE2=OFF \
  -DBUILD_SQUISH_EXTRA=OFF

echo "build-web-libs: inih" >&2
inih="$(srcdir libinih)"
mkdir -p "$prefix/include" "$prefix/lib" "$work/build-inih"
emcc -O2 -c "$inih/ini.c" -o "$work/build-inih/ini.o"
emar rcs "$prefix/lib/libinih.a" "$work/build-inih/ini.o"
cp "$inih/ini.h" "$prefix/include/"

for p in $(printf '%s\n' "${!version[@]}" | sort); do echo "$p ${version[$p]}"; done >"$prefix/versions"
echo "$emver" >>"$prefix/versions"
rm -rf "$work"
touch "$prefix/done"
# Libraries of other versions are not used again.
find "$root" -mindepth 1 -maxdepth 1 ! -name "$key" -exec rm -rf {} +
echo "build-web-libs: built in $(($(date +%s) - started)) s" >&2
echo "$prefix"
