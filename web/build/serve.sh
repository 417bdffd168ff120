#!/usr/bin/env bash
# Serves the web edition on this machine only:
#
#   web/build/serve.sh [PORT [FOLDER]]
#
# PORT is 8000 when not given, or a free port when 8000 is taken; 0 takes a free port.
# FOLDER is build-web/site when not given; an unpacked bundle or /usr/share/figurinhas/web
# serve as well. Any static file server will do: the page needs nothing but its own files.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
port="${1:-}"
site="${2:-$root/build-web/site}"
if [ -n "$port" ] && ! [[ "$port" =~ ^[0-9]{1,5}$ && "$port" -le 65535 ]]; then
    echo "web/build/serve.sh: the port must be a number from 0 to 65535, not '$port'" >&2
    exit 2
fi
if [ ! -f "$site/index.html" ] || [ ! -f "$site/figurinhas.js" ]; then
    echo "web/build/serve.sh: no web edition in $site; build it first (web/build/build.sh)" >&2
    exit 1
fi
exec python3 -u - "$port" "$site" <<'PYTHON'
import functools, http.server, sys

wanted, site = sys.argv[1], sys.argv[2]
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=site)
# The usual port, or any free one when it is taken and no port was asked for.
for port in [int(wanted)] if wanted else [8000, 0]:
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
        break
    except OSError as error:
        if wanted or port == 0:
            sys.exit(f"web/build/serve.sh: cannot serve on port {port}: {error.strerror}")
port = server.server_address[1]
print(f"Serving {site} on 127.0.0.1 port {port}: "
      f"open http://127.0.0.1:{port}/ in a browser (Ctrl+C stops)")
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
PYTHON
