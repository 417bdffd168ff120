# Sourced by web/build/test.sh and bench.sh, with CHECK set to the caller's name: installs
# what is missing (Debian's emscripten and chromium, the npm packages package-lock.json
# pins, never a browser of its own), builds the web edition and its bundle (build-web/,
# build/figurinhas-web-VERSION.zip) and unpacks the bundle; FIG_WEB_SITE names its folder.
# A tool that cannot be had fails under CI=true and skips, noted, elsewhere.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$root/.ci/unavailable.sh"

# Installs the Debian packages not yet there; waits out a busy package lock.
install_packages() {
    local missing=() package
    for package in "$@"; do
        dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local runner=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo -n true 2>/dev/null || return 1
        runner=(sudo -n)
    fi
    echo "$CHECK: installing ${missing[*]}"
    local attempt log updated=false
    log="$(mktemp)"
    for attempt in $(seq 30); do
        if "${runner[@]}" env DEBIAN_FRONTEND=noninteractive \
            apt-get install -y -q "${missing[@]}" >"$log" 2>&1; then
            rm -f "$log"
            return 0
        fi
        if grep -q "Could not get lock" "$log"; then
            sleep 10
        elif ! $updated; then
            "${runner[@]}" apt-get update -q >/dev/null 2>&1 || true
            updated=true
        else
            break
        fi
    done
    tail -3 "$log" >&2
    rm -f "$log"
    return 1
}

# Installed when missing; its command must be there afterwards.
need() {  # COMMAND PACKAGE...
    local command=$1
    shift
    command -v "$command" >/dev/null || install_packages "$@" || true
    command -v "$command" >/dev/null ||
        unavailable "$CHECK" "$command is missing and ${*} cannot be installed here"
}

need cmake cmake
need g++ g++
# The native program with its class server, which the class pages' tests start.
install_packages pkg-config libpng-dev libcli11-dev gettext libboost-dev nlohmann-json3-dev \
    libsqlite3-dev libqrencode-dev libicu-dev libssl-dev ||
    unavailable "$CHECK" "the native build's libraries cannot be installed here"
need emcmake emscripten
need chromium chromium
need node nodejs
need npm nodejs npm

cd "$root/web"
# The npm packages exactly as package-lock.json pins them (playwright-core, axe-core, and
# the lint's eslint with its plugin), installed again whenever the lock file has changed
# since the last install.
lock_stamp=node_modules/.figurinhas-lock
if ! cmp -s package-lock.json "$lock_stamp"; then
    PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --loglevel=error --no-audit --no-fund ||
        unavailable "$CHECK" "the npm packages of web/package-lock.json cannot be installed"
    cp package-lock.json "$lock_stamp"
fi

"$root/web/build/build.sh" --bundle >/dev/null

# The page as a teacher gets it: the bundle unpacked.
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build-web/CMakeCache.txt")"
unpacked="$root/build-web/bundle/unpacked"
rm -rf "$unpacked"
python3 -m zipfile -e "$root/build/figurinhas-web-$version.zip" "$unpacked"
export FIG_WEB_SITE="$unpacked/figurinhas-web-$version"
