# Sourced by the checks: what a check does when a tool it needs cannot be had here.
# Under CI=true nothing may go untested, so that fails the check with its reason. Elsewhere
# the check is skipped, loudly: the reason goes to stderr and, when ./dev test runs it, to
# the file FIG_SKIPS names, which ./dev test lists in its last line.

# unavailable CHECK REASON [STATUS]: ends the check; STATUS is the skip's exit status
# (default 0; ctest's scripts give the one their SKIP_RETURN_CODE names).
unavailable() {
    local check=$1 reason=$2 status=${3:-0}
    if [ "${CI:-}" = "true" ]; then
        echo "$check: FAILED: $reason (under CI=true a check never skips)" >&2
        exit 1
    fi
    echo "$check: SKIPPED: $reason" >&2
    if [ -n "${FIG_SKIPS:-}" ]; then echo "$check: $reason" >>"$FIG_SKIPS"; fi
    exit "$status"
}
