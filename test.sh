#!/usr/bin/env bash
# Builds everything and runs every test offscreen.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
esir_install_packages "${ESIR_PACKAGES[@]}"
esir_build build
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)" "$@"
