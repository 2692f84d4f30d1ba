#!/bin/sh
# Dravik's CPU time (user + system of the whole process) paired against a
# named earlier build on the same files, the builds run in turn, with the
# outputs checked byte for byte (apart from each run's identity code and
# dates); cpu_pairs.py describes the cases and their fixtures.
# Usage: bench/dravik/cpu_pairs.sh WORKDIR PAIRS THREADS CASES OLD=BINDIR NEW=BINDIR
#   e.g. cpu_pairs.sh /tmp/dravik_cpu 11 1,8 loo150,perm10k_median \
#          base=/work/wt-base/build-release/bin today=build-release/bin
#        (THREADS a list of thread counts; CASES a list of case names, or all)
#   DIFFER_OK=1 marks outputs that differ between the builds instead of failing.
#        bench/dravik/cpu_pairs.sh WORKDIR callgrind CASE OLD=BINDIR NEW=BINDIR
#   counts each build's instructions for one case at one thread instead.
set -e
HERE=$(cd "$(dirname "$0")" && pwd)
PY=${ORNU_PYTHON:-/usr/bin/python3}
if [ "$2" = callgrind ]; then
  exec "$PY" "$HERE/cpu_pairs.py" callgrind "$1" "$3" "$4" "$5"
fi
exec "$PY" "$HERE/cpu_pairs.py" pairs "$@"
