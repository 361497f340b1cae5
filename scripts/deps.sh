#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, when missing.
# Sourced by run.sh and test.sh; safe to run on its own.
set -euo pipefail

ESIR_PACKAGES=(
    g++ cmake ninja-build pkg-config ccache
    qt6-base-dev qt6-base-dev-tools qt6-websockets-dev qt6-httpserver-dev
    qt6-pdf-dev qt6-svg-dev qt6-multimedia-dev qt6-image-formats-plugins
    qcoro-qt6-dev nlohmann-json3-dev libzxing-dev libbenchmark-dev libboost-dev
    libgl-dev libxkbcommon-dev fonts-dejavu-core
    # the screen benches read the X server's damage and send it input (bench/screen_timing.h)
    libx11-dev libxext-dev libxtst-dev libxdamage-dev
)
# Only the program's window and the screen benches run under these; tests run offscreen.
ESIR_RUN_PACKAGES=(xvfb xauth)
# The fuzz targets (scripts/fuzz.sh): clang with its libFuzzer and sanitizer runtimes.
ESIR_FUZZ_PACKAGES=(clang libclang-rt-14-dev)

esir_missing_packages() {
    local missing=()
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    echo "${missing[@]:-}"
}

esir_install_packages() {
    local missing
    missing=$(esir_missing_packages "$@")
    [ -z "$missing" ] && return 0
    echo "Installing: $missing"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo="sudo"
        else
            echo "Missing packages ($missing) and no root rights to install them." >&2
            return 1
        fi
    fi
    export DEBIAN_FRONTEND=noninteractive
    # shellcheck disable=SC2086
    if ! $sudo apt-get install -y --no-install-recommends $missing; then
        $sudo apt-get update
        # shellcheck disable=SC2086
        $sudo apt-get install -y --no-install-recommends $missing
    fi
}

# esir_build <dir> [extra cmake configure arguments...]: every target.
# ESIR_TARGETS="a b" builds only those; ESIR_JOBS caps the parallel jobs (default: nproc).
esir_build() {
    local dir="$1"
    shift
    local generator=()
    command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE="${ESIR_BUILD_TYPE:-RelWithDebInfo}" "$@"
    fi
    local targets=()
    # shellcheck disable=SC2206
    [ -n "${ESIR_TARGETS:-}" ] && targets=(--target $ESIR_TARGETS)
    cmake --build "$dir" --parallel "${ESIR_JOBS:-$(nproc)}" "${targets[@]}"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    esir_install_packages "${ESIR_PACKAGES[@]}" "${ESIR_RUN_PACKAGES[@]}"
fi
