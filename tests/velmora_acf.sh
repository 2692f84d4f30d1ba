#!/bin/sh
# Velmora's autocorrelation-matched noise on an icosphere: the calibration
# lines, the refusals of impossible requests (a table of cases), and the
# diagnostic file of -verbose, whose target column numpy recomputes and
# whose generated column must follow it.
set -u
BIN="${ORNU_BIN:?}/Velmora"
PY="${ORNU_PYTHON:-/usr/bin/python3}"
WORK=$(mktemp -d) || exit 1
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
export ORNU_MESSAGE_COLORIZE=NO
unset ORNU_DECONFLICT
fail=0

# Icosphere of radius 50 (2562 nodes) as a FreeSurfer ASCII surface.
"$PY" - <<'EOF' || exit 1
import numpy as np
t = (1 + 5 ** 0.5) / 2
v = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t), (0, 1, -t),
     (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
v = [np.array(p) / np.linalg.norm(p) for p in v]
f = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2), (10, 7, 6),
     (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5), (2, 4, 11), (6, 2, 10), (8, 6, 7),
     (9, 8, 1)]
for _ in range(4):
    mid = {}
    def m(a, b):
        k = (min(a, b), max(a, b))
        if k not in mid:
            p = v[a] + v[b]
            v.append(p / np.linalg.norm(p))
            mid[k] = len(v) - 1
        return mid[k]
    g = []
    for a, b, c in f:
        ab, bc, ca = m(a, b), m(b, c), m(c, a)
        g += [(a, ab, ca), (b, bc, ab), (c, ca, bc), (ab, bc, ca)]
    f = g
with open('sphere.asc', 'w') as o:
    o.write('#!ascii icosphere\n%d %d\n' % (len(v), len(f)))
    for p in v:
        o.write('%.6f %.6f %.6f 0\n' % tuple(50 * p))
    for a, b, c in f:
        o.write('%d %d %d 0\n' % (a, b, c))
EOF

SURF="-i_fs sphere.asc"
RUN="-niter 20 -itersize 10 -pthr 0.01 -athr 0.05"

# Until the program can load a surface, nothing here can run.
"$BIN" $SURF -acf 0.6 6 8 $RUN -prefix probe > out.txt 2> err.txt < /dev/null
if grep -q "Surface loading is not built yet" err.txt; then
  echo "SKIP: this Velmora cannot load surfaces yet"
  exit 0
fi

# status | message on standard error ("!" before it: must not appear) | arguments
while IFS='|' read -r want_rc want args; do
  [ -z "$want_rc" ] && continue
  eval "set -- $args"
  "$BIN" "$@" > out.txt 2> err.txt < /dev/null
  rc=$?
  case "$want" in
    !*) if grep -qF -- "${want#!}" err.txt; then bad=1; else bad=0; fi ;;
    *) if grep -qF -- "$want" err.txt; then bad=0; else bad=1; fi ;;
  esac
  if [ $rc != "$want_rc" ] || [ $bad = 1 ]; then
    echo "FAIL [$args]: status $rc, wanted $want_rc and \"$want\""; cat err.txt; fail=1
  fi
done <<EOT
0|++ ACF target: effective FWHM |$SURF -acf 0.6 6 8 $RUN -prefix A1
0|++ Calibrating ACF mixture for a=0.6 b=6 c=8 (5 basis fields)|$SURF -acf 0.6 6 8 $RUN -prefix A2
0|++   basis 4: |$SURF -acf 0.6 6 8 $RUN -prefix A3
0|smoothing passes per simulation|$SURF -acf 0.6 6 8 $RUN -prefix A4
0|++ ACF verify: requested a=0.6 b=6 c=8 -> generated a=|$SURF -acf 0.6 6 8 $RUN -prefix A5
0|!ACF calibration is not built yet|$SURF -acf 0.6 6 8 $RUN -prefix A6
0|++ Calibrating ACF mixture for a=1 b=5 c=1 (5 basis fields)|$SURF -acf 1 5 1 $RUN -prefix G1
0|++ Calibrating ACF mixture for a=0 b=1 c=6 (5 basis fields)|$SURF -acf 0 1 6 $RUN -prefix E1
0|++   basis 1: |$SURF -acf 0.5 5 7 -acf_nbasis 2 $RUN -prefix N2
0|!++   basis 2: |$SURF -acf 0.5 5 7 -acf_nbasis 2 $RUN -prefix N3
0|!ACF verify|$SURF -acf 0.6 6 8 $RUN -quiet -prefix Q1
1|** FATAL ERROR: Requested ACF never falls below 0.5; check -acf a b c|$SURF -acf 1 100000 1 $RUN -prefix R1
1|Requested ACF never falls below 0.5; check -acf a b c|$SURF -acf 0 1 100000 $RUN -prefix R2
1|** FATAL ERROR: Failed to calibrate the ACF mixture|$SURF -acf 0.5 0.05 0.005 -acf_radius 0.001 $RUN -prefix R3
EOT
for p in R1 R2 R3; do
  [ -z "$(ls | grep "^$p\.")" ] || { echo "FAIL: refused run $p wrote output"; fail=1; }
done

# -verbose: PREFIX.acfdebug.1D; its target column is the requested curve and
# the generated fields follow it near the centre.
"$BIN" $SURF -acf 0.6 6 8 $RUN -verbose -prefix V > out.txt 2> err.txt < /dev/null; rc=$?
if [ $rc != 0 ] || [ ! -f V.acfdebug.1D ] || ! grep -q "++   ACF basis 0: " err.txt; then
  echo "FAIL: -verbose run ($rc)"; cat err.txt; fail=1
else
  "$PY" - V.acfdebug.1D <<'EOF' || fail=1
import sys, re, numpy as np
text = open(sys.argv[1]).read()
lines = text.splitlines()
sd = float(re.match(r'# generated sd = (\S+) \(want 1\)$', lines[0]).group(1))
basis = [l for l in lines if l.startswith('# basis ')]
assert len(basis) == 5, basis
assert '# r target predicted generated usable' in lines
t = np.loadtxt(sys.argv[1], comments='#')
r, target, pred, gen, usable = t.T
want = 0.6 * np.exp(-0.5 * r**2 / 36) + 0.4 * np.exp(-r / 8)
ok = True
if np.abs(target - want).max() > 2e-4: print('FAIL: target column', np.abs(target - want).max()); ok = False
if not set(usable) <= {0, 1}: print('FAIL: usable flags'); ok = False
near = (r <= 16) & (usable == 1) & (gen >= -0.5)
if np.abs(gen[near] - target[near]).max() > 0.12: print('FAIL: generated', gen[near] - target[near]); ok = False
if abs(sd - 1) > 0.25: print('FAIL: generated sd', sd); ok = False
sys.exit(0 if ok else 1)
EOF
fi
# The diagnostic file obeys the overwrite rule.
echo keep > W.acfdebug.1D
"$BIN" $SURF -acf 0.6 6 8 $RUN -verbose -prefix W > out.txt 2> err.txt < /dev/null; rc=$?
{ [ $rc = 1 ] && grep -q "Output file exists: W.acfdebug.1D" err.txt && [ "$(cat W.acfdebug.1D)" = keep ] \
  && ! grep -q "Calibrating" err.txt; } || { echo "FAIL: existing debug file ($rc)"; fail=1; }
"$BIN" $SURF -acf 0.6 6 8 $RUN -verbose -overwrite -prefix W > out.txt 2> err.txt < /dev/null; rc=$?
{ [ $rc = 0 ] && grep -q "^# generated sd" W.acfdebug.1D; } || { echo "FAIL: -overwrite debug file ($rc)"; fail=1; }

# The same seed gives the same tables whatever the block size.
"$BIN" $SURF -acf 0.6 6 8 -niter 20 -itersize 3 -pthr 0.01 -athr 0.05 -prefix B3 > /dev/null 2>&1
"$BIN" $SURF -acf 0.6 6 8 -niter 20 -itersize 20 -pthr 0.01 -athr 0.05 -prefix B20 > /dev/null 2>&1
for m in 1sided 2sided bisided; do
  { [ -s B3.$m.1D ] && [ "$(grep -v '^#' B3.$m.1D)" = "$(grep -v '^#' B20.$m.1D)" ]; } \
    || { echo "FAIL: block size changes $m"; fail=1; }
done

exit $fail
