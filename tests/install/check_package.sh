#!/usr/bin/env bash
# The Debian package: CPack of a build into a temporary directory, then its
# control fields (name, version, section, dependencies computed from the
# shared libraries), its contents (the installed tree under /usr, no test or
# benchmark program) and lintian, which must find no error or warning.
#
#   check_package.sh <build dir> <version>
set -euo pipefail
build="${1:?build dir}"
version="${2:?version}"
out="$(mktemp -d "${TMPDIR:-/tmp}/tumbaroo-package-XXXXXX")"
trap 'rm -rf "$out"' EXIT
fail=0
problem() {
  echo "FAIL: $*"
  fail=1
}

(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || {
  cat "$out/cpack.log"
  echo "FAIL: cpack"
  exit 1
}
deb="$out/tumbaroo_${version}_amd64.deb"
[ "$(dpkg --print-architecture)" = amd64 ] || deb=$(ls "$out"/tumbaroo_"${version}"_*.deb)
[ -f "$deb" ] || {
  ls "$out"
  echo "FAIL: no package tumbaroo_${version}_<arch>.deb"
  exit 1
}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tumbaroo ] || problem "package name $(field Package)"
[ "$(field Version)" = "$version" ] || problem "version $(field Version)"
[ "$(field Section)" = games ] || problem "section $(field Section)"
depends=$(field Depends)
for lib in libc6 libsdl2-2.0-0 libsdl2-image-2.0-0 libsdl2-ttf-2.0-0 libfontconfig1 libsquish0; do
  [[ "$depends" == *"$lib"* ]] || problem "Depends lacks $lib (shlibdeps): $depends"
done
[[ "$depends" == *"fonts-liberation | fonts-dejavu-core"* ]] || problem "Depends lacks the dialog font"
[[ "$(field Recommends)" == *"libdecor-0-plugin-1-cairo"* ]] ||
  problem "Recommends lacks libdecor's plugin (the window's title bar on Wayland): $(field Recommends)"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/games/tumbaroo ./usr/libexec/tumbaroo/tumbaroo_glprobe \
  ./usr/share/tumbaroo/MainMenu.tga ./usr/share/applications/org.example.tumbaroo.desktop \
  ./usr/share/metainfo/org.example.tumbaroo.metainfo.xml ./usr/share/man/man6/tumbaroo.6.gz \
  ./usr/share/icons/hicolor/256x256/apps/tumbaroo.png ./usr/share/doc/tumbaroo/copyright; do
  grep -qx -- "$f" <<<"$contents" || problem "$f is not in the package"
done
if grep -E '_tests$|/bench_|datagen|/usr/local' <<<"$contents"; then
  problem "the package holds test, benchmark or generator files, or files under /usr/local"
fi

# Errors and warnings fail; the informational tags are listed in the log.
if ! report=$(lintian --fail-on error,warning --display-info "$deb" 2>&1); then
  problem "lintian: $report"
fi
printf '%s\n' "$report" | grep -v 'root privileges' || true

if [ "$fail" -ne 0 ]; then
  exit 1
fi
echo "package $(basename "$deb"): fields, contents and lintian in order"
