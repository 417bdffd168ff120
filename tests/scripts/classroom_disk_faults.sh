#!/usr/bin/env bash
# The class server on a disk that fills up or turns read-only (a small tmpfs in a private
# mount namespace): a full disk while it runs is one line on the terminal and a plain answer
# to the pupil, whose run is kept once there is room again and the page sends it again, with
# every run acknowledged before still there; a read-only data file ends the start with one
# line and status 1.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/.ci/unavailable.sh"

binary=${1:?usage: classroom_disk_faults.sh PATH/TO/figurinhas}
binary=$(realpath "$binary")
"$binary" classroom --help >/dev/null 2>&1 || unavailable classroom_disk_faults \
    "this build has no class server" 77
command -v curl >/dev/null || unavailable classroom_disk_faults "curl is missing" 77

if [ -z "${DISK_FAULTS_INSIDE:-}" ]; then
    unshare --user --map-root-user --mount true 2>/dev/null ||
        unavailable classroom_disk_faults "cannot make a private mount namespace (unshare)" 77
    exec env DISK_FAULTS_INSIDE=1 unshare --user --map-root-user --mount bash "$0" "$binary"
fi

fail() {
    echo "classroom disk faults: $*" >&2
    [ -f "${log:-}" ] && cat "$log" >&2
    exit 1
}

work=$(mktemp -d)
disk="$work/disk"
mkdir -p "$disk" "$work/web"
echo '<!doctype html><title>figurinhas</title>' >"$work/web/index.html"
mount -t tmpfs -o size=2m tmpfs "$disk"
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; umount "$disk"; rm -rf "$work"' EXIT
export LANGUAGE=en LC_ALL=C
log="$work/server.log"

"$binary" classroom --listen 127.0.0.1 --port 0 --data "$disk/class.sqlite" \
    --web "$work/web" >"$log" 2>&1 &
server=$!
for _ in $(seq 200); do grep -q "Class code" "$log" && break; sleep 0.05; done
port=$(sed -nE 's|.*http://127\.0\.0\.1:([0-9]+)/board.*|\1|p' "$log" | head -n1)
code=$(sed -n 's/^Class code: //p' "$log")
# The board's token is printed by the start that makes it only.
token=$(sed -nE 's|.*/board\.html#token=([0-9a-f]+).*|\1|p' "$log")
[ -n "$port" ] && [ -n "$code" ] || fail "the server did not start"
round=$(curl -s "http://127.0.0.1:$port/api/class" | sed -nE 's/.*"round":\{[^}]*"id":([0-9]+).*/\1/p')

api() {  # PATH BODY: the answer's body
    curl -s -H 'Content-Type: application/json' --data-binary "$2" "http://127.0.0.1:$port/api/$1"
}
field() {  # NAME: a field of the JSON on standard input
    python3 -c 'import json, sys; print(eval("json.load(sys.stdin)" + sys.argv[1]))' "$1"
}
pupil=$(api join "{\"code\":\"$code\",\"nickname\":\"Ana\"}" | field '["pupil"]')
[ -n "$pupil" ] || fail "the pupil could not join"

# A true block of runs from the next ticket the server deals: the experiment's own runs of
# the ticket's seed, summed.
block() {  # RUNS POST-ID
    local dealt ticket seed csv="$work/runs.csv" packs complete
    dealt=$(api tickets "{\"code\":\"$code\",\"pupil\":\"$pupil\",\"round\":$round,\"kind\":\"block\"}")
    ticket=$(field '["tickets"][0]["ticket"]' <<<"$dealt")
    seed=$(field '["tickets"][0]["seed"]' <<<"$dealt")
    "$binary" experiment --runs "$1" --seed "$seed" --csv "$csv" >/dev/null
    packs=$(awk -F, 'NR > 1 { s += $6 } END { print s }' "$csv")
    complete=$(awk -F, 'NR > 1 { s += $11 } END { print s }' "$csv")
    printf '{"code":"%s","pupil":"%s","round":%s,"kind":"block","ticket":"%s",' \
        "$code" "$pupil" "$round" "$ticket"
    printf '"seed":"%s","runs":%s,"packsTotal":%s,"completeCount":%s,"postId":"%s"}' \
        "$seed" "$1" "$packs" "$complete" "$2"
}
post() {  # BODY: prints the status, then the body
    curl -s -o "$work/answer" -w '%{http_code}\n' -H 'Content-Type: application/json' \
        --data-binary "$1" "http://127.0.0.1:$port/api/runs"
    cat "$work/answer"
}

first=$(post "$(block 200 post-number-one-aaaa)")
[ "$(head -n1 <<<"$first")" = 200 ] || fail "the first post got: $first"

# Its ticket dealt, then nothing left on the disk but what the journal has already taken.
second=$(block 2000 post-number-two-bbbb)
dd if=/dev/zero of="$disk/filler" bs=4k 2>/dev/null || true
full=$(post "$second")
[ "$(head -n1 <<<"$full")" = 503 ] || fail "a post on a full disk got: $full"
grep -q "could not keep the run" <<<"$full" || fail "the pupil was not told why: $full"
grep -q "a run could not be kept in the data file" "$log" || fail "the terminal was not told"

rm "$disk/filler"
again=$(post "$second")
[ "$(head -n1 <<<"$again")" = 200 ] || fail "the post sent again got: $again"
grep -q '"accepted":2000' <<<"$again" || fail "the post sent again was not kept whole: $again"
kill -TERM "$server"
wait "$server" || fail "the server did not stop cleanly"
server=

# Both posts are in the file, as a restart shows; then the file's disk turns read-only.
"$binary" classroom --listen 127.0.0.1 --port 0 --data "$disk/class.sqlite" \
    --web "$work/web" >"$log" 2>&1 &
server=$!
for _ in $(seq 200); do grep -q "Class code" "$log" && break; sleep 0.05; done
address=$(sed -nE 's|^ *(http://127\.0\.0\.1:[0-9]+/)(\?turma=.*)?$|\1|p' "$log" | head -n1)
runs=$(curl -s -H "Authorization: Bearer $token" "${address}api/board" |
    sed -nE 's/^\{.*"runs":([0-9]+).*/\1/p')
[ "$runs" = 2200 ] || fail "after the restart the round holds ${runs:-no} runs, not 2200"
kill -TERM "$server"
wait "$server" || fail "the server did not stop cleanly"
server=
mount -o remount,ro "$disk"
status=0
"$binary" classroom --listen 127.0.0.1 --port 0 --data "$disk/class.sqlite" \
    --web "$work/web" >"$log" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "a read-only data file started with status $status"
[ "$(wc -l <"$log")" -eq 1 ] || fail "a read-only data file said more than one line"
grep -q "^figurinhas classroom: cannot use the data file" "$log" || fail "unexpected refusal"
echo "classroom disk faults: a full disk and a read-only file are told in one line, nothing lost"
