#!/bin/sh
# Coverage of every interval that Dravik and Quorrel report (the README's
# table of intervals): groups of 8, 12, 16 and 30 subjects who respond
# unevenly, about 1,000 studies a cell (3,000 in classic RSA), six programs
# at a time under nice.
# Usage: bench/coverage/run.sh BINDIR [WORKDIR] [DESIGN ...] [-seed K]
#   (BINDIR of a Release build; DESIGN as coverage.py lists them, all when
#   none; -seed K > 0 a fresh set of studies)
set -e
BIN=$(cd "${1:?usage: run.sh BINDIR [WORKDIR] [DESIGN ...]}" && pwd)
WORK=${2:-$(mktemp -d /tmp/coverage_bench_XXXXXX)}
[ $# -ge 2 ] && shift 2 || shift $#
exec "${ORNU_PYTHON:-/usr/bin/python3}" "$(dirname "$0")/coverage.py" "$BIN" "$WORK" -jobs 6 "$@"
