#!/usr/bin/env bash
# Makes a fresh Debian 12 machine ready and builds everything: installs the packages the build
# needs (only when some are missing), then configures and builds into build/.
#   BUILD_TYPE  CMake build type (default Release)
#   BUILD_DIR   build folder (default build/ at the repository root)
#   BUILD_JOBS  parallel compile jobs (default: every core)
#   EXTRA_PACKAGES  further Debian packages a caller needs (space-separated)
#   CMAKE_ARGS  further CMake settings for the configure step (space-separated)
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_TYPE="${BUILD_TYPE:-Release}"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

PACKAGES=(
    # build tools; xvfb and xauth run the window under a virtual display
    cmake ninja-build g++ pkg-config xvfb xauth
    # libraries (DESIGN.md section 3)
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
    libbox2d-dev nlohmann-json3-dev libcurl4-openssl-dev libcpp-httplib-dev
    libsqlite3-dev libsodium-dev libtweeny-dev libspdlog-dev libfmt-dev libcli11-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    # event-driven HTTP servers (Boost.Beast over Asio), the PostgreSQL client
    libboost-dev libpq-dev
    # PostgreSQL and nginx for the tests, the cluster and its benchmark (run as user processes)
    postgresql nginx
    # replays (zlib), crash reports' backtraces; clang with libc++ checks portable random draws
    zlib1g-dev libbackward-cpp-dev libdw-dev clang-14 libc++-14-dev libc++abi-14-dev
    # bidirectional text
    libfribidi-dev libharfbuzz-dev libsecret-1-dev
    # art and sound pipeline, fonts; python3 runs the table generator and its test
    librsvg2-bin sox fonts-dejavu-core python3
    # the live-ops console's browser tests: node and npm (playwright-core), Debian's chromium
    nodejs chromium
    # static checks (scripts/run-tidy) and the layout of the code (scripts/format)
    clang-tidy clang-format
)
# A node from elsewhere may bring its own npm, which Debian's package would clash with.
command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)

# Word splitting is wanted: both are lists of plain words.
# shellcheck disable=SC2206
PACKAGES+=(${EXTRA_PACKAGES:-})
# shellcheck disable=SC2206
cmake_args=(${CMAKE_ARGS:-})

log() { echo "bootstrap: $*" >&2; }

install_missing() {
    if ! command -v dpkg-query >/dev/null 2>&1; then
        log "no dpkg-query: not a Debian system, assuming the packages are present"
        return
    fi
    local missing=() p
    for p in "${PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$p")
        fi
    done
    if ((${#missing[@]} == 0)); then return; fi

    local sudo=()
    if [[ $(id -u) -ne 0 ]]; then
        if ! command -v sudo >/dev/null 2>&1; then
            log "missing packages (${missing[*]}) and neither root nor sudo to install them"
            exit 1
        fi
        sudo=(sudo)
    fi
    log "installing ${missing[*]}"
    # sudo drops the environment; env passes the non-interactive frontend through it.
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends "${missing[@]}"
}

install_missing
# A compiler cache, where the machine has one, makes rebuilds after a branch switch cheap.
launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" --log-level=WARNING \
    "${launcher[@]}" "${cmake_args[@]}"
cmake --build "$BUILD_DIR" --parallel "${BUILD_JOBS:-$(nproc)}"
