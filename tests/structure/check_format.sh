#!/usr/bin/env bash
# Every source file is formatted with the repository's .clang-format.
set -euo pipefail
root="${1:?source dir}"
cd "$root"
if ! command -v clang-format >/dev/null; then
    echo "clang-format is not installed (scripts/install-deps.sh)"
    exit 1
fi
files=$(find src tests tools bench -name '*.cpp' -o -name '*.h' | sort)
if ! out=$(echo "$files" | xargs clang-format --dry-run --Werror 2>&1); then
    echo "$out" | grep -E '^[^ ].*(warning|error):' | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
    echo "run: make format"
    exit 1
fi
echo "all $(echo "$files" | wc -l) files formatted"
