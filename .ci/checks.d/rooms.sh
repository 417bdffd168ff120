#!/usr/bin/env bash
# The layered rooms' includes point down only: each room below names the rooms of its own
# subsystem it may include (itself among them); an include of any other room of it fails.
# Strictly ordered rooms can form no circle.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)

# ROOM=ALLOWED...: paths under src/; "" is the subsystem's own top folder.
declare -A may_include=(
    [classroom/store]="classroom/store"
    [classroom/class]="classroom/class classroom/store"
    [classroom/api]="classroom/api classroom/class classroom/store"
    # The transport is swapped as a whole: it sees the API's seam and nothing under it.
    [classroom/http]="classroom/http classroom/api"
    [experiment/strategies]="experiment/strategies"
    [experiment/theory]="experiment/theory experiment/strategies"
    [experiment/runs]="experiment/runs experiment/theory experiment/strategies"
    [experiment/output]="experiment/output experiment/runs experiment/theory experiment/strategies"
)

faults=0
for room in "${!may_include[@]}"; do
    subsystem=${room%%/*}
    while IFS=: read -r file _ line; do
        included=$(sed -E 's/^#include "([^"]*)".*/\1/' <<<"$line")
        target=$(dirname "$included")
        allowed=false
        for permitted in ${may_include[$room]}; do
            if [ "$target" = "$permitted" ]; then allowed=true; fi
        done
        if [ "$allowed" = false ]; then
            echo "rooms: ${file#"$root"/} includes $included, above or beside $room" >&2
            faults=$((faults + 1))
        fi
    done < <(grep -Hn "^#include \"$subsystem/" "$root/src/$room"/*.h "$root/src/$room"/*.cpp)
done
if [ "$faults" -gt 0 ]; then
    echo "rooms: $faults include(s) point up or sideways" >&2
    exit 1
fi
echo "rooms: every room's includes point down"
