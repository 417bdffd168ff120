#!/usr/bin/env bash
# The web edition built with emscripten and its browser tests in headless chromium; when
# those tools cannot be installed the script fails under CI=true, and elsewhere says
# "SKIPPED" and notes it for ./dev test's last line.
set -euo pipefail
exec "$(dirname "$0")/../../web/test.sh"
