#!/bin/sh
# Velmora gives the same tables, raw maxima and messages at 1, 3 and 8
# threads, and in the fixed and ACF modes for any -itersize: every field has
# its own random stream and the blocks are gathered in simulation order.
# The adaptive run stops every block at -max_Niter, so each block prints a
# warning: those must come in block order whatever the thread count.
set -u
BIN="${ORNU_BIN:?}/Velmora"
PY="${ORNU_PYTHON:?}"
WORK=$(mktemp -d) || exit 1
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
export ORNU_MESSAGE_COLORIZE=NO
unset ORNU_DECONFLICT ORNU_NUM_THREADS OMP_NUM_THREADS
fail=0

"$PY" - "${ORNU_SOURCE_ROOT:?}/tests/lib" <<'PYEOF' || exit 1
import sys
sys.path.insert(0, sys.argv[1])
from flat_grid import write_grid as grid  # noqa: E402
grid('grid.asc', 12)
# A grid large enough for the fixed mode to keep its units in the rows of
# the smoothing, and a mask on it with a hole and a cut-off edge.
grid('grid64.asc', 64)
with open('mask64.1D', 'w') as f:
    for j in range(64):
        for i in range(64):
            f.write('%d\n' % (0 if (i - 30) ** 2 + (j - 20) ** 2 < 50 or j > 55 else 1))
with open('one64.1D', 'w') as f:
    f.write(''.join('%d\n' % (i == 2000) for i in range(64 * 64)))
PYEOF

# run DIR ARGS...: one run in DIR; the outputs are kept without the command
# line (first line of a text table, an attribute of a markup table), the
# messages without the thread-count lines and the clock of the notices;
# the thread count the tables report is left out of their comparison.
run() {
  dir=$1; shift
  surf=../grid.asc
  [ "$1" = -big ] && { surf=../grid64.asc; shift; }
  mkdir "$dir" && (cd "$dir" && "$BIN" -i_fs $surf -seed 424242 -maxarea_1D -mthresh -zarl "$@" \
    > out.txt 2> err.txt) || { echo "FAIL: run $dir ($*)"; cat "$dir/err.txt"; fail=1; }
  for f in "$dir"/Velmora.*; do
    case "$f" in
      *.zarl) grep -v -e 'commandline=' -e 'threads=' "$f" ;;
      *) tail -n +2 "$f" | sed 's/; threads=[0-9]*$//' ;;
    esac > "$f.body"
  done
  grep -v -e '^++ Threads:' -e '^++ Running ' "$dir/err.txt" | sed 's/ @[0-9:]*):/):/' > "$dir/messages"
}
# same A B [tables]: every output and (without "tables") the messages of
# runs A and B agree; the progress lines count blocks, so runs of different
# -itersize compare their outputs only.
same() {
  n=0
  for f in "$1"/Velmora.*.body; do
    n=$((n + 1))
    cmp -s "$f" "$2/${f#"$1"/}" || { echo "FAIL: $1 and $2 differ in ${f#"$1"/}"; fail=1; }
  done
  [ "$n" -gt 10 ] || { echo "FAIL: $1 wrote only $n files"; fail=1; }
  [ "$(ls "$1" | wc -l)" = "$(ls "$2" | wc -l)" ] || { echo "FAIL: $1 and $2 wrote different sets"; fail=1; }
  [ $# = 3 ] || cmp -s "$1/messages" "$2/messages" || { echo "FAIL: messages of $1 and $2 differ"; diff "$1/messages" "$2/messages" | head; fail=1; }
}

FIXED="-fixed -sigma 1 -Niter 3 -niter 300 -pthr 0.05 0.01"
run f1 $FIXED -nthreads 1 -itersize 10
run f3 $FIXED -nthreads 3 -itersize 10
run f8 $FIXED -nthreads 8 -itersize 7
run f8b $FIXED -nthreads 8 -itersize 1
same f1 f3; same f1 f8 tables; same f1 f8b tables; same f8 f8b tables
run f8c $FIXED -nthreads 8 -itersize 10
same f1 f8c
grep -qx "++ Running 300 simulations in fixed mode (sigma=1, threads=8)" f8/err.txt \
  || { echo "FAIL: thread count line"; grep Running f8/err.txt; fail=1; }
grep -qx "++ Running 300 simulations in fixed mode (sigma=1, threads=3)" f3/err.txt \
  || { echo "FAIL: thread count line at 3"; fail=1; }
# The tables report the threads used.
for t in 1 3 8; do
  grep -q "; simulations=300; threads=$t\$" "f$t/Velmora.1sided.1D" && grep -q "threads=\"$t\"" "f$t/Velmora.1sided.zarl" \
    || { echo "FAIL: the tables of f$t do not report $t threads"; grep threads "f$t/Velmora.1sided.1D"; fail=1; }
done

ADAPT="-compat -blur 50 -max_Niter 2 -niter 60 -itersize 4 -pthr 0.05"
run a1 $ADAPT -nthreads 1
run a3 $ADAPT -nthreads 3
run a8 $ADAPT -nthreads 8
same a1 a3; same a1 a8
[ "$(grep -c 'reached -max_Niter 2' a1/messages)" = 15 ] \
  || { echo "FAIL: one warning per adaptive block"; cat a1/messages; fail=1; }

ACF="-acf 0.5 1.5 2 -acf_nbasis 3 -niter 40 -pthr 0.05"
run c1 $ACF -nthreads 1 -itersize 10
run c8 $ACF -nthreads 8 -itersize 3
same c1 c8 tables

# On the larger grid the fixed mode keeps each unit in the rows of its
# smoothing; -selfcheck takes the fields one by one instead, and gives the
# same tables.  The last unit of 300 simulations has 12 fields.
BIG="-big -fixed -sigma 1 -Niter 6 -niter 300 -1sided -2sided -bisided -legacy_sided -pthr 0.05 0.01 0.002"
run g1 $BIG -nthreads 1
run g8 $BIG -nthreads 8 -itersize 7
run gs $BIG -nthreads 3 -selfcheck
same g1 g8 tables; same g1 gs tables
run m1 $BIG -nthreads 1 -surf_mask ../mask64.1D
run ms $BIG -nthreads 2 -surf_mask ../mask64.1D -selfcheck
same m1 ms tables
cmp -s g1/Velmora.1sided.1D.body m1/Velmora.1sided.1D.body && { echo "FAIL: the mask changed nothing"; fail=1; }
# A mask of one node cannot be rescaled: the same errors and status either way.
for sc in "" -selfcheck; do
  "$BIN" -i_fs grid64.asc -fixed -sigma 1 -Niter 6 -niter 40 -surf_mask one64.1D -nthreads 2 $sc -prefix one \
    > /dev/null 2> "one$sc.err"
  echo "status $?" >> "one$sc.err"
  grep -e ERROR -e status "one$sc.err" > "one$sc.msg"
done
grep -q "Cannot rescale a field to unit standard deviation: 1 nodes in the mask" one.msg \
  && ! grep -qx "status 0" one.msg && cmp -s one.msg one-selfcheck.msg \
  || { echo "FAIL: one-node mask"; cat one.msg one-selfcheck.msg; fail=1; }

exit $fail
