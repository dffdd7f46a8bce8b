#!/usr/bin/env bash
# The layering: every include of a file in src/ reaches its own folder or a
# folder below it, in the order of the layer table of docs/ARCHITECTURE.md
# (its rows "| N | `src/...` | ...", the top layer first; folders of the same
# number stand side by side and include neither each other). The one circle
# that is meant is the frame step's: it lives in game/ and calls out to the
# help box, the high-score dialogs, the input reading and the frame drawing,
# which read and change the game's state; those includes are allowed below by
# name, and any other include that reaches up is an error.
#
#   tests/structure/check_layers.sh SOURCE_DIR
set -euo pipefail
root="${1:?source dir}"
cd "$root"

# file|folder it may include although that folder lies above it, and why.
allowed=(
    # The frame step opens the help box and the high-score dialogs.
    "src/game/GameState.cpp|src/frontend"
    "src/game/GameState.cpp|src/highscores"
    # The input reading, a step of the frame step, changes the game's state
    # and clicks the menu's buttons.
    "src/input/Input.cpp|src/game"
    "src/input/Input.cpp|src/frontend"
    # The frame drawing, the frame step's last step, draws the game's state,
    # the menu and the ranking.
    "src/render/Scene.cpp|src/game"
    "src/render/Scene.cpp|src/frontend"
    "src/render/Scene.cpp|src/highscores"
)

# The layers: folder and number, deepest folder first so that the first
# prefix that matches is the file's own folder.
mapfile -t rows < <(sed -nE 's/^\| *([0-9]+) *\| *`(src[^`]*)`.*/\2 \1/p' docs/ARCHITECTURE.md |
                    awk '{ print length($1), $0 }' | sort -rn | cut -d' ' -f2-)
if [ ${#rows[@]} -lt 5 ]; then
    echo "docs/ARCHITECTURE.md has no layer table (rows \"| N | \`src/...\` |\")"
    exit 1
fi

layer_of() {  # path -> "folder number", or nothing
    local path="$1" row
    for row in "${rows[@]}"; do
        if [[ "$path" == "${row%% *}/"* ]]; then
            echo "$row"
            return
        fi
    done
}

# Where an include of `file` goes: beside the file first, then the include
# folders of the build.
resolve() {
    local file="$1" name="$2" dir candidate
    for dir in "$(dirname "$file")" src src/platform src/platform/include src/platform/sdl; do
        candidate=$(realpath -m --relative-to=. "$dir/$name")
        if [ -f "$candidate" ]; then
            echo "$candidate"
            return
        fi
    done
}

errors=0
unknown=0
while IFS= read -r file; do
    own=$(layer_of "$file")
    if [ -z "$own" ]; then
        echo "$file: in no layer of docs/ARCHITECTURE.md"
        unknown=1
        continue
    fi
    own_dir=${own%% *}
    own_rank=${own##* }
    while IFS= read -r line; do
        name=$(sed -E 's/^[0-9]+:\s*#\s*include\s*"([^"]+)".*/\1/' <<<"$line")
        target=$(resolve "$file" "$name")
        [ -n "$target" ] || continue  # not ours (a system or library header)
        theirs=$(layer_of "$target")
        [ -n "$theirs" ] || continue
        their_dir=${theirs%% *}
        their_rank=${theirs##* }
        [ "$their_dir" = "$own_dir" ] && continue
        if [ "$their_rank" -gt "$own_rank" ]; then
            continue
        fi
        for pair in "${allowed[@]}"; do
            [ "$pair" = "$file|$their_dir" ] && continue 2
        done
        if [ "$their_rank" -eq "$own_rank" ]; then
            echo "$file:${line%%:*}: includes $name of $their_dir, which stands beside $own_dir"
        else
            echo "$file:${line%%:*}: includes $name of $their_dir, a layer above $own_dir"
        fi
        errors=$((errors + 1))
    done < <(grep -nE '^\s*#\s*include\s*"' "$file" || true)
done < <(find src \( -name '*.cpp' -o -name '*.h' \) | sort)

if [ "$errors" -ne 0 ] || [ "$unknown" -ne 0 ]; then
    echo "the layering does not hold ($errors upward includes; see docs/ARCHITECTURE.md, Layers)"
    exit 1
fi
echo "the layering holds"
