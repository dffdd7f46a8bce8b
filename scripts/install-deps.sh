#!/usr/bin/env bash
# Installs the Debian packages Tumbaroo needs. The one list of them, in two
# groups:
#   run    what building, generating the data files and running the game need
#   test   what only the tests and the maintainer's tools need (formatting,
#          the virtual display and its drivers, GoogleTest, benchmarks, clang
#          and its libFuzzer (make fuzz),
#          the desktop-file, AppStream and package checks, building the .deb)
#   web    what the browser version and its test need: emscripten, the
#          source-package tools that fetch and unpack the libraries' Debian
#          sources (scripts/build-web-libs.sh), the fonts the page carries,
#          Node.js with npm (the test's playwright-core, from the npm
#          registry), and Chromium for the test (no browser is downloaded)
#
#   scripts/install-deps.sh run     the first group (make run, make release)
#   scripts/install-deps.sh web     the first group and web (make web)
#   scripts/install-deps.sh test    all three groups (make test, make package); the default
#
# Does nothing when everything is installed; runs without questions.
set -euo pipefail

RUN_PACKAGES=(
  cmake g++ make pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev
  libfontconfig-dev fonts-liberation fonts-dejavu-core
  libsquish-dev
  libinih-dev libcli11-dev
  libcairo2-dev libespeak-ng-dev
)

TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
  clang-format clang libclang-rt-14-dev
  xvfb xdotool x11-utils imagemagick openbox weston libdecor-0-plugin-1-cairo
  desktop-file-utils appstream lintian
  dpkg-dev file fakeroot groff-base
  libxtst-dev libxdamage-dev
  ccache
)

WEB_PACKAGES=(
  emscripten dpkg-dev xz-utils fonts-liberation
  nodejs chromium
)

group="${1:-test}"
case "$group" in
  run) PACKAGES=("${RUN_PACKAGES[@]}") ;;
  web) PACKAGES=("${RUN_PACKAGES[@]}" "${WEB_PACKAGES[@]}") ;;
  test) PACKAGES=("${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WEB_PACKAGES[@]}") ;;
  *)
    echo "usage: $0 [run|web|test]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# npm comes with some builds of nodejs, and as a package of its own with Debian's.
if [ "$group" != run ] && ! command -v npm >/dev/null 2>&1; then
  missing+=(npm)
fi

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
