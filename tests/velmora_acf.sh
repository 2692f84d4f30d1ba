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

# Icosphere of radius 25 (642 nodes) as a FreeSurfer ASCII surface.
"$PY" - <<'EOF' || exit 1
import numpy as np
t = (1 + 5 ** 0.5) / 2
v = [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t), (0, -1, -t), (0, 1, -t),
     (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]
v = [np.array(p) / np.linalg.norm(p) for p in v]
f = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2), (10, 7, 6),
     (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5), (2, 4, 11), (6, 2, 10), (8, 6, 7),
     (9, 8, 1)]
for _ in range(3):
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
        o.write("%.6f %.6f %.6f 0\n" % tuple(25 * p))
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

# The full runs are independent: they run side by side, each in its own
# files, and are checked afterwards.  name | arguments
echo keep > W.acfdebug.1D
while IFS='|' read -r name args; do
  [ -z "$name" ] && continue
  args=$(echo "$args" | sed "s/RUN/$RUN/")
  # shellcheck disable=SC2086
  ( "$BIN" $SURF $args > "$name.out" 2> "$name.err" < /dev/null; echo $? > "$name.rc" ) &
done <<EOT
A|-acf 0.6 6 8 RUN -verbose -prefix A
G1|-acf 1 5 1 RUN -prefix G1
E1|-acf 0 1 6 RUN -prefix E1
N2|-acf 0.5 5 7 -acf_nbasis 2 RUN -prefix N2
Q1|-acf 0.6 6 8 RUN -quiet -prefix Q1
B3|-acf 0.6 6 8 -niter 20 -itersize 3 -pthr 0.01 -athr 0.05 -prefix B3
R1|-acf 1 100000 1 RUN -prefix R1
R2|-acf 0 1 100000 RUN -prefix R2
R3|-acf 0.5 0.05 0.005 -acf_radius 0.001 RUN -prefix R3
EOT
# shellcheck disable=SC2086
( "$BIN" $SURF -acf 0.6 6 8 $RUN -verbose -prefix W > W.out 2> W.err < /dev/null; echo $? > W.rc ) &
wait

# status | run | message on standard error ("!" before it: must not appear)
while IFS='|' read -r want_rc name want; do
  [ -z "$want_rc" ] && continue
  rc=$(cat "$name.rc" 2>/dev/null)
  case "$want" in
    !*) if grep -qF -- "${want#!}" "$name.err"; then bad=1; else bad=0; fi ;;
    *) if grep -qF -- "$want" "$name.err"; then bad=0; else bad=1; fi ;;
  esac
  if [ "$rc" != "$want_rc" ] || [ $bad = 1 ]; then
    echo "FAIL [$name]: status $rc, wanted $want_rc and \"$want\""; cat "$name.err"; fail=1
  fi
done <<EOT
0|A|++ ACF target: effective FWHM 
0|A|++ Calibrating ACF mixture for a=0.6 b=6 c=8 (5 basis fields)
0|A|++   basis 4: 
0|A|smoothing passes per simulation
0|A|++ ACF verify: requested a=0.6 b=6 c=8 -> generated a=
0|A|!ACF calibration is not built yet
0|A|++   ACF basis 0: 
0|G1|++ Calibrating ACF mixture for a=1 b=5 c=1 (5 basis fields)
0|E1|++ Calibrating ACF mixture for a=0 b=1 c=6 (5 basis fields)
0|N2|++   basis 1: 
0|N2|!++   basis 2: 
0|Q1|!ACF verify
1|R1|** FATAL ERROR: Requested ACF never falls below 0.5; check -acf a b c
1|R2|Requested ACF never falls below 0.5; check -acf a b c
1|R3|** FATAL ERROR: Failed to calibrate the ACF mixture
EOT
for p in R1 R2 R3; do
  [ -z "$(ls | grep "^$p\." | grep -v -e '\.out$' -e '\.err$' -e '\.rc$')" ] || { echo "FAIL: refused run $p wrote output"; fail=1; }
done

# -verbose: PREFIX.acfdebug.1D; its target column is the requested curve and
# the generated fields follow it near the centre.
if [ "$(cat A.rc)" != 0 ] || [ ! -f A.acfdebug.1D ]; then
  echo "FAIL: -verbose run"; cat A.err; fail=1
else
  "$PY" - A.acfdebug.1D <<'EOF' || fail=1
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
# The diagnostic file obeys the overwrite rule: the existing one stops the
# run before any calibration.
{ [ "$(cat W.rc)" = 1 ] && grep -q "Output file exists: W.acfdebug.1D" W.err && [ "$(cat W.acfdebug.1D)" = keep ] \
  && ! grep -q "Calibrating" W.err; } || { echo "FAIL: existing debug file ($(cat W.rc))"; fail=1; }

# The same seed gives the same tables whatever the block size (3 against 10).
for m in 1sided 2sided bisided; do
  { [ -s B3.$m.1D ] && [ "$(grep -v '^#' B3.$m.1D)" = "$(grep -v '^#' A.$m.1D)" ]; } \
    || { echo "FAIL: block size changes $m"; fail=1; }
done

exit $fail
