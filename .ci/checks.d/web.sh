#!/usr/bin/env bash
# The web edition built with emscripten and its browser tests in headless chromium; the
# script itself says "skipped" when those tools cannot be installed here.
set -euo pipefail
exec "$(dirname "$0")/../../web/test.sh"
