#!/usr/bin/env bash
# The browser tests' entry point, where the CI and the guides call it: web/build/test.sh runs
# them.
exec "$(dirname "$0")/build/test.sh" "$@"
