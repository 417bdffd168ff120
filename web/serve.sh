#!/usr/bin/env bash
# Serves the built web edition on this machine only: web/serve.sh [PORT] (default 8000; 0
# takes a free port and prints it). Any static file server will do: the page needs nothing
# but its own files.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
site="$root/build-web/site"
port="${1:-8000}"
if [ ! -f "$site/figurinhas.wasm" ]; then
    echo "web/serve.sh: nothing built yet; run web/build.sh first" >&2
    exit 1
fi
exec python3 -u -m http.server "$port" --bind 127.0.0.1 --directory "$site"
