#!/usr/bin/env bash
# Fuzz targets of the readers of outside input, built with clang in build-fuzz/.
#   scripts/fuzz.sh corpus              every target once over its stored corpus (CI)
#   scripts/fuzz.sh hostile             every target once over the generated hostile inputs
#   scripts/fuzz.sh <target> <seconds>  fuzz one target for longer; new inputs go to
#                                       build-fuzz/found/<target>/, crashes to build-fuzz/crashes/
# Targets: the names in tests/fuzz/CMakeLists.txt (fuzz_invoice, fuzz_env_config, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
esir_install_packages "${ESIR_PACKAGES[@]}" "${ESIR_FUZZ_PACKAGES[@]}"

mode="${1:?usage: scripts/fuzz.sh corpus | hostile | <target> <seconds>}"
dir=build-fuzz
if [ ! -f "$dir/CMakeCache.txt" ]; then
    CXX=clang++ cmake -S . -B "$dir" -G Ninja -DESIR_FUZZ=ON -DCMAKE_BUILD_TYPE= \
        -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only"
fi
cmake --build "$dir" --parallel "${ESIR_JOBS:-$(nproc)}" --target fuzz_all

targets=$(sed -n '/^set(ESIR_FUZZ_TARGETS/,/^)/{/^ *fuzz_/p}' tests/fuzz/CMakeLists.txt)
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen
# One input may take at most this long and this much memory.
limits=(-timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024)

# run_inputs <name> <input-dir>: each file of the folder once through its target.
run_inputs() {
    local set="$1" base="$2" t files
    for t in $targets; do
        [ -d "$base/$t" ] || continue
        mapfile -t files < <(find "$base/$t" -type f | sort)
        [ "${#files[@]}" -gt 0 ] || continue
        echo "== $t: ${#files[@]} $set inputs"
        if ! "$dir/tests/fuzz/$t" "${limits[@]}" -runs=1 "${files[@]}" >"$dir/$t.$set.log" 2>&1; then
            tail -n 60 "$dir/$t.$set.log"
            echo "FAILED: $t over its $set inputs (log: $dir/$t.$set.log)" >&2
            return 1
        fi
    done
}

case "$mode" in
corpus)
    run_inputs corpus tests/fuzz/corpus
    ;;
hostile)
    rm -rf "$dir/hostile"
    tests/fuzz/hostile/make_hostile.sh "$dir/hostile"
    run_inputs hostile "$dir/hostile"
    ;;
*)
    seconds="${2:?usage: scripts/fuzz.sh <target> <seconds>}"
    echo "$targets" | grep -qx " *$mode" || { echo "unknown fuzz target: $mode" >&2; exit 2; }
    mkdir -p "$dir/found/$mode" "$dir/crashes"
    "$dir/tests/fuzz/$mode" "${limits[@]}" -max_total_time="$seconds" \
        -artifact_prefix="$dir/crashes/$mode-" "$dir/found/$mode" "tests/fuzz/corpus/$mode"
    ;;
esac
