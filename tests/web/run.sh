#!/usr/bin/env bash
# Runs the browser version's test (browser.test.mjs) on the page in PAGE_DIR
# (default build-web/page): installs the test's one npm package (playwright-
# core, which drives the machine's own Chromium; it downloads no browser) and
# runs the test with node's test runner.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
page="$(readlink -f "${1:-$here/../../build-web/page}")"
[ -f "$page/index.html" ] || { echo "web-test: no page in $page (make web)" >&2; exit 1; }
if [ ! -d "$here/node_modules/playwright-core" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --prefer-offline)
fi
started=$(date +%s)
TUMBAROO_PAGE_DIR="$page" node --test --test-reporter=spec "$here/browser.test.mjs"
echo "web-test: the browser test took $(($(date +%s) - started)) s"
