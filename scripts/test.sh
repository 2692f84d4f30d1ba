#!/bin/sh
# Install what is missing, build with AddressSanitizer and UndefinedBehaviorSanitizer,
# and run every test; then build the GUI tests optimised, as users build, and
# run them there too (the sanitizers' timing and allocator hide faults the
# optimised build shows).
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/scripts/install-deps.sh"
JOBS=$(nproc 2>/dev/null || echo 8)
BUILD="$ROOT/build-test"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORNU_SANITIZE=ON -DORNU_TESTS=ON -DORNU_WERROR=ON
cmake --build "$BUILD" -j "$JOBS"
# Every benchmark compiles (they are left out of the default build).
cmake --build "$BUILD" -j "$JOBS" --target bench_all
# No layer may call a higher one (scripts/layers.txt gives the order).
/usr/bin/python3 "$ROOT/scripts/check-layers.py" "$BUILD"
# The unit tests turn leak detection back on for themselves (cmake/ornu.cmake).
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd "$BUILD" && ctest --output-on-failure -j "$JOBS" --timeout 600)

RELEASE="$ROOT/build-release"
cmake -S "$ROOT" -B "$RELEASE" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORNU_TESTS=ON -DORNU_WERROR=ON
# A GUI program split by suite has an entry per suite (gui_<name>.<Suite>):
# each program is built once.
GUI_TESTS=$(cd "$RELEASE" && ctest -N -L gui | sed -n 's/^ *Test *#[0-9]*: gui_\([^.]*\).*$/\1_gui_tests/p' | sort -u)
cmake --build "$RELEASE" -j "$JOBS" --target $GUI_TESTS
cd "$RELEASE" && env -u DISPLAY ctest -L gui --output-on-failure -j "$JOBS" --timeout 600
