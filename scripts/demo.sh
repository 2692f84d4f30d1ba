#!/bin/sh
# Install what is missing, make an optimised build and run a demo analysis
# on data made here (see README).
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
"$ROOT/scripts/install-deps.sh"
JOBS=$(nproc 2>/dev/null || echo 8)
BUILD="$ROOT/build-release"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORNU_TESTS=OFF
cmake --build "$BUILD" -j "$JOBS"
exec sh "$ROOT/scripts/demo-run.sh" "$BUILD/bin"
