#!/bin/sh
# Coverage of every interval that Dravik and Quorrel report (the tables of
# intervals in docs/methods.md): groups of subjects who respond unevenly, about 1,000
# studies a cell (3,000 in classic RSA), six programs at a time under nice.
# Dravik's and classic RSA's designs run from the smallest group each
# program bootstraps to 40 subjects, and in variants of their subjects and
# data ("variants" names them all); summary.py reads the figures of
# docs/methods.md from the lines this prints.
# Usage: bench/coverage/run.sh BINDIR [WORKDIR] [DESIGN ...] [-seed K] [-sizes N,...]
#   (BINDIR of a Release build; DESIGN as coverage.py lists them, the base
#   designs when none; -seed K > 0 a fresh set of studies)
set -e
BIN=$(cd "${1:?usage: run.sh BINDIR [WORKDIR] [DESIGN ...]}" && pwd)
WORK=${2:-$(mktemp -d /tmp/coverage_bench_XXXXXX)}
[ $# -ge 2 ] && shift 2 || shift $#
exec "${ORNU_PYTHON:-/usr/bin/python3}" "$(dirname "$0")/coverage.py" "$BIN" "$WORK" -jobs "${COVERAGE_JOBS:-6}" "$@"
