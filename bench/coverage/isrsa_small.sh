#!/bin/sh
# IS-RSA's -bootstrap limits at 6 and 7 subjects, below the 8 from which the
# rows of docs/methods.md were measured: coverage.py's absdiff designs (500 studies a
# cell) and isrsa_subjects.py's rank models in every variant (500 studies a
# cell), then the least share held and the widths per row and size, which
# analysis/interval_sizes.cpp quotes in the run's warning.
# Usage: bench/coverage/isrsa_small.sh BINDIR [WORKDIR]   (a Release build)
set -e
BIN=$(cd "${1:?usage: isrsa_small.sh BINDIR [WORKDIR]}" && pwd)
WORK=${2:-$(mktemp -d /tmp/isrsa_small_XXXXXX)}
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(dirname "$0")
J=${COVERAGE_JOBS:-3}
mkdir -p "$WORK/coverage" "$WORK/subjects"
"$PY" "$HERE/coverage.py" "$BIN" "$WORK/coverage" isrsa isrsa_joint -sizes 6,7 -scale 0.5 -jobs "$J" > "$WORK/coverage.txt"
"$PY" "$HERE/isrsa_subjects.py" "$BIN" "$WORK/subjects" nn annak -sizes 6,7 -runs 100 -jobs "$J" > "$WORK/subjects.txt"
"$PY" "$HERE/isrsa_small.py" "$WORK/coverage.txt" "$WORK/subjects.txt"
