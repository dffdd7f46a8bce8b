#!/usr/bin/env bash
# The platform boundary: no file outside src/platform includes SDL or any other
# header of a platform, and game code reaches the platform only through our
# own interfaces (platform/*.h). The program's entry point (src/app/main), which
# installs the SDL implementation, is the one file outside it that names its
# headers (sdl/...).
set -euo pipefail
root="${1:?source dir}"
cd "$root"
bad=$(grep -RInE '#\s*include\s*[<"](SDL|SDL2/|windows\.h|d3d|dinput|dsound|X11/|GL/|cairo|fontconfig|squish)' \
        src --include='*.h' --include='*.cpp' | grep -v '^src/platform/' || true)
if [ -n "$bad" ]; then
    echo "Platform headers included outside src/platform:"
    echo "$bad"
    exit 1
fi
bad=$(grep -RInE '#\s*include\s*"(sdl|double)/' src --include='*.h' --include='*.cpp' |
        grep -v -e '^src/platform/' -e '^src/app/main/.*"sdl/' || true)
if [ -n "$bad" ]; then
    echo "Platform implementation headers included by game code:"
    echo "$bad"
    exit 1
fi
echo "platform boundary holds"
