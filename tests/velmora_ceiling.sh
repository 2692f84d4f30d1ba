#!/bin/sh
# Velmora's adaptive mode on a coarse mesh whose automatic bandwidth cannot
# reach the target FWHM within -max_Niter: each block still warns, the
# first block's warning is followed at once by one saying the run will fall
# short, the tables' header states the FWHM reached beside the target and
# the number of such blocks (also as attributes of the markup table), and
# the run's last warning names the remedy; both warnings name a -sigma by
# one rule.  A bandwidth chosen by the user
# gets no early warning; a run that reaches the target has none of this.
set -u
BIN="${ORNU_BIN:?}/Velmora"
PY="${ORNU_PYTHON:?}"
WORK=$(mktemp -d) || exit 1
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
export ORNU_MESSAGE_COLORIZE=NO
unset ORNU_DECONFLICT ORNU_NUM_THREADS OMP_NUM_THREADS
fail=0

"$PY" "${ORNU_SOURCE_ROOT:?}/tests/lib/flat_grid.py" grid.asc 12 || exit 1
RUN="-i_fs ../grid.asc -blur 4 -niter 40 -itersize 10 -seed 5 -pthr 0.05 -nthreads 3 -zarl"

# Five passes are far too few for FWHM 4 with the automatic bandwidth.
mkdir short && (cd short && "$BIN" $RUN -max_Niter 5 2> err.txt) ||
  { echo "FAIL: short run"; cat short/err.txt; fail=1; }
warn=$(grep -c "^\*+ WARNING: Block [0-9.]* reached -max_Niter 5 at FWHM" short/err.txt)
[ "$warn" = 4 ] || { echo "FAIL: $warn per-block warnings, wanted 4"; cat short/err.txt; fail=1; }
# The early warning comes right after the first block's own.
grep -A1 "WARNING: Block 1..10 reached" short/err.txt | tail -1 |
  grep -q "^\*+ WARNING: The first block (10 simulations) reached only FWHM [0-9.]*, below the target 4, in -max_Niter 5" ||
  { echo "FAIL: no early warning after the first block"; cat short/err.txt; fail=1; }
grep -q "with the automatic bandwidth sigma=0.569 the other blocks will fall short as well" short/err.txt ||
  { echo "FAIL: early warning text"; cat short/err.txt; fail=1; }
tail -2 short/err.txt | head -1 | grep -q "^\*+ WARNING: 4 of 4 blocks stopped at -max_Niter 5 with FWHM [0-9.]*\.\.[0-9.]*, below the target 4: the tables are for the smaller FWHM; rerun with a larger -sigma (at least about 0\.[0-9]*; this run used 0.569) or a larger -max_Niter\.$" ||
  { echo "FAIL: last warning"; tail -2 short/err.txt; fail=1; }
# Both warnings name a -sigma by one rule, which they state: sigma x target
# / lowest FWHM reached so far, at least half the average edge length (the
# grid's 1.138 from the bandwidth line), rounded up to two digits.
"$PY" - short <<'PYEOF' || fail=1
import math, re, sys
err = open(sys.argv[1] + '/err.txt').read()
L = float(re.search(r'Kernel Bandwidth / Average Edge Distance = \S+/(\S+) =', err).group(1))
rule = ('   The -sigma named is sigma x target / lowest FWHM reached, and at least half the average edge '
        'length (%.2g).' % (L / 2))
def rule_value(sigma, target, reached):
    want = max(sigma * target / reached, L / 2)
    scale = 10.0 ** (math.floor(math.log10(want)) - 1)
    return math.ceil(want / scale - 1e-9) * scale
first = float(re.search(r'The first block \(10 simulations\) reached only FWHM (\S+),', err).group(1))
lo = float(re.search(r'with FWHM (\S+)\.\.', err).group(1))
named = [float(x) for x in re.findall(r'a larger -sigma \(at least about ([0-9.]+)', err)]
want = [rule_value(0.569034, 4, first), rule_value(0.569034, 4, lo)]
if err.count(rule + '\n') != 2 or len(named) != 2 or any(abs(a - b) > 1e-9 for a, b in zip(named, want)):
    print('FAIL: -sigma named %s, by the rule %s; rule lines %d' % (named, want, err.count(rule + '\n')))
    sys.exit(1)
PYEOF
for m in 1sided 2sided bisided legacy; do
  sed -n 7p "short/Velmora.$m.1D" |
    grep -q "^# FWHM reached [0-9.]*\.\.[0-9.]*, below the target 4: 4 of 4 blocks stopped at -max_Niter 5$" ||
    { echo "FAIL: header of $m"; head -9 "short/Velmora.$m.1D"; fail=1; }
  sed -n 6p "short/Velmora.$m.1D" | grep -q "; simulations=40; threads=3$" ||
    { echo "FAIL: thread count in the header of $m"; sed -n 6p "short/Velmora.$m.1D"; fail=1; }
done
grep -q 'blocks_below_target="4,4"' short/Velmora.2sided.zarl && grep -q 'fwhm_target="4"' short/Velmora.2sided.zarl ||
  { echo "FAIL: markup attributes"; head -20 short/Velmora.2sided.zarl; fail=1; }
# The figures in the header are those of the per-block warnings.
"$PY" - short <<'PYEOF' || fail=1
import re, sys
err = open(sys.argv[1] + '/err.txt').read()
got = [float(x) for x in re.findall(r'Block \S+ reached -max_Niter 5 at FWHM (\S+),', err)]
head = open(sys.argv[1] + '/Velmora.2sided.1D').read()
lo, hi = (float(x) for x in re.search(r'# FWHM reached (\S+)\.\.(\S+),', head).groups())
if abs(lo - min(got)) > 1e-3 * lo or abs(hi - max(got)) > 1e-3 * hi:
    print('FAIL: header range %g..%g, block warnings %s' % (lo, hi, got))
    sys.exit(1)
PYEOF

# A bandwidth given by the user: no early warning, the same summary.
mkdir given && (cd given && "$BIN" $RUN -sigma 0.6 -max_Niter 5 2> err.txt) ||
  { echo "FAIL: run with -sigma"; cat given/err.txt; fail=1; }
grep -q "The first block" given/err.txt && { echo "FAIL: early warning with -sigma given"; fail=1; }
tail -2 given/err.txt | grep -q "blocks stopped at -max_Niter 5" || { echo "FAIL: summary with -sigma"; fail=1; }

# Enough passes: nothing of the above, and seven header lines.
mkdir ok && (cd ok && "$BIN" $RUN 2> err.txt) ||
  { echo "FAIL: run reaching the target"; cat ok/err.txt; fail=1; }
grep -q -e "reached -max_Niter" -e "The first block" -e "blocks stopped" ok/err.txt &&
  { echo "FAIL: a ceiling message in a run that reached the target"; cat ok/err.txt; fail=1; }
grep -q "^# FWHM reached" ok/Velmora.*.1D && { echo "FAIL: a ceiling line in a table of a run that reached it"; fail=1; }
grep -q "below_target" ok/Velmora.2sided.zarl && { echo "FAIL: ceiling attributes in a run that reached it"; fail=1; }
sed -n 7p ok/Velmora.2sided.1D | grep -q "^# Connection radius" || { echo "FAIL: seven header lines"; fail=1; }
exit $fail
