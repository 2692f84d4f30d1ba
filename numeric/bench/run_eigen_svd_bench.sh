#!/bin/sh
# Builds an optimised copy of the library and prints the eigen/SVD timing
# ratios against LAPACK.  Usage: numeric/bench/run_eigen_svd_bench.sh [build-dir]
set -e
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$src/build-bench}
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORNU_TESTS=OFF >/dev/null
cmake --build "$build" --target numeric_bench
"$build/bin/numeric_bench"
