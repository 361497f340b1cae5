#!/usr/bin/env bash
# Builds every test with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ and
# runs them offscreen. The first report fails the run: any undefined behaviour, any memory
# error, any leak that is not Qt's own (scripts/lsan.supp). Extra arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
esir_install_packages "${ESIR_PACKAGES[@]}"
# -O1 with line tables: readable reports at a fraction of the optimised build's compile time.
esir_build build-asan -DESIR_SANITIZE=ON -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS="-O1 -g1"

export QT_QPA_PLATFORM=offscreen
# Qt is built without frame pointers, so leak stacks stop at its first frame. To see a whole
# stack, rerun the one test with ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0 (slow
# enough that the tests' scaled-down time-outs may fire).
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build-asan --output-on-failure --stop-on-failure \
    --parallel "${ESIR_JOBS:-$(nproc)}" "$@"
