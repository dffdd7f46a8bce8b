#!/usr/bin/env bash
# The installed tree: `cmake --install` of a build into a staging directory
# (DESTDIR) must hold the game, its helper, its data, the desktop entry, the
# AppStream metainfo, the icons and the man page; the Debian tools accept
# them; and nothing of the tests, the benchmarks or the data generator is
# installed.
#
#   check_install.sh <build dir> <source dir> <the build's data dir>
set -euo pipefail
build="${1:?build dir}"
source="${2:?source dir}"
data_dir="${3:?data dir}"
stage="$(mktemp -d "${TMPDIR:-/tmp}/tumbaroo-install-XXXXXX")"
trap 'rm -rf "$stage"' EXIT
fail=0
problem() {
  echo "FAIL: $*"
  fail=1
}

DESTDIR="$stage" cmake --install "$build" --prefix /usr/local >"$stage.log" 2>&1 || {
  cat "$stage.log"
  rm -f "$stage.log"
  echo "FAIL: cmake --install"
  exit 1
}
rm -f "$stage.log"
root="$stage/usr/local"

for f in games/tumbaroo libexec/tumbaroo/tumbaroo_glprobe \
  share/applications/org.example.tumbaroo.desktop \
  share/metainfo/org.example.tumbaroo.metainfo.xml \
  share/man/man6/tumbaroo.6.gz share/doc/tumbaroo/copyright share/doc/tumbaroo/changelog.gz \
  share/tumbaroo/MainMenu.tga share/tumbaroo/CircusBack2.bmp share/tumbaroo/font_courier_new.dat; do
  [ -f "$root/$f" ] || problem "$f is not installed"
done
[ -x "$root/games/tumbaroo" ] || problem "the game is not executable"
# Installed stripped, as the package is: no debug information, no symbol table.
for f in games/tumbaroo libexec/tumbaroo/tumbaroo_glprobe; do
  if readelf -S "$root/$f" 2>/dev/null | grep -Eq '\.(debug_info|symtab)\b'; then
    problem "$f is installed with debug information or symbols"
  fi
done

# Every data file the build made, and nothing else in the data directory.
expected=$(cd "$data_dir" && ls | grep -E '\.(dds|tga|bmp|wav|dat)$' | sort)
installed=$(cd "$root/share/tumbaroo" && ls -A | sort)
[ "$(echo "$expected" | wc -l)" -gt 150 ] || problem "the build's data directory $data_dir is not complete"
[ "$expected" = "$installed" ] ||
  problem "the installed data files differ from the build's: $(diff <(echo "$expected") <(echo "$installed") | head -5)"
[ ! -e "$root/share/tumbaroo/hiscores.txt" ] || problem "a high-score table is installed"

# Programs: only the game and its helper.
programs=$(find "$stage" -type f -perm -u+x | sed "s|^$root/||" | sort)
[ "$programs" = "$(printf 'games/tumbaroo\nlibexec/tumbaroo/tumbaroo_glprobe')" ] ||
  problem "installed programs are not just the game and its helper: $programs"
stray=$(find "$stage" \( -name '*_tests' -o -name 'bench_*' -o -name '*datagen*' -o -name '*.a' \))
[ -z "$stray" ] || problem "a test, benchmark or generator file is installed: $stray"


# The icons: the hicolor sizes, each picture as large as its directory says.
for size in 48 64 128 256; do
  icon="$root/share/icons/hicolor/${size}x${size}/apps/tumbaroo.png"
  if [ ! -f "$icon" ]; then
    problem "no ${size}x${size} icon"
    continue
  fi
  got=$(identify -format '%wx%h' "$icon" 2>/dev/null || true)
  [ "$got" = "${size}x${size}" ] || problem "the ${size}x${size} icon is $got"
done

# The desktop entry and the metainfo, as the Debian tools see them.
desktop="$root/share/applications/org.example.tumbaroo.desktop"
out=$(desktop-file-validate "$desktop" 2>&1) || problem "desktop-file-validate: $out"
[ -z "$out" ] || problem "desktop-file-validate says: $out"
grep -qx 'Categories=Game;ArcadeGame;' "$desktop" || problem "the desktop entry is not in Game;ArcadeGame;"
grep -qx 'Exec=tumbaroo' "$desktop" || problem "the desktop entry does not start tumbaroo"
grep -qx 'Icon=tumbaroo' "$desktop" || problem "the desktop entry does not name the icon"
out=$(appstreamcli validate --no-net --pedantic "$root/share/metainfo/org.example.tumbaroo.metainfo.xml" 2>&1) ||
  problem "appstreamcli validate: $out"
grep -q '<screenshot' "$root/share/metainfo/org.example.tumbaroo.metainfo.xml" || problem "no screenshots in the metainfo"

# The man page: well formed, with its sections.
page=$(zcat "$root/share/man/man6/tumbaroo.6.gz")
warnings=$(printf '%s\n' "$page" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1 || true)
[ -z "$warnings" ] || problem "the man page has warnings: $warnings"
for section in NAME SYNOPSIS CONTROLS FILES ENVIRONMENT; do
  grep -q "^\.SH $section" <<<"$page" || problem "the man page has no $section section"
done
grep -q "XDG_DATA_HOME/tumbaroo/hiscores.txt" <<<"$page" ||
  problem "the man page does not say where the high scores are"

# The same files in the source tree as the ones installed.
cmp -s "$source/dist/org.example.tumbaroo.desktop" "$desktop" || problem "the installed desktop entry is not the source's"

if [ "$fail" -ne 0 ]; then
  exit 1
fi
echo "installed tree holds the game, its helper, its data and its desktop files, nothing else"
