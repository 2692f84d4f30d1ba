#!/bin/sh
# The Fourier phase-randomisation null of Quorrel's IS-RSA.  Every draw of
# the stateless phase set is rebuilt by the numpy oracle (double-precision
# FFT), which recomputes r (or the joint beta), p, q, pFWE and the result
# dataset for even and odd series lengths, plain, contrast, joint and cosine
# runs; the report header lines and the stage-3 notice; p within
# Monte-Carlo tolerance of numpy's own uniform phases; reproducibility from
# the seed; nuisance fits.
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
ORACLE=${ORNU_SOURCE_ROOT:?}/tests/quorrel_temporal_oracle.py
W=$(mktemp -d /tmp/quorrel_temporal_phase_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
mkdir "$W/even" "$W/odd" || exit 1
"$PY" "$ORACLE" make "$W/even" 16 && "$PY" "$ORACLE" make "$W/odd" 15 || exit 1
fail=0
RUN="-mask atlas.nii -dataTableFile table.txt -model sc score:absdiff -model grp group:match -progress off"

run() {  # directory, prefix, options...
  dir=$1 pre=$2; shift 2
  (cd "$W/$dir" && "$BIN" $RUN -prefix "$pre" "$@" > out.txt 2> err.txt) ||
    { echo "FAIL run $pre: status $?"; cat "$W/$dir/err.txt"; fail=1; }
}
oracle() {  # directory, prefix, kind, seed, draws, options...
  dir=$1; shift
  "$PY" "$ORACLE" check "$W/$dir" "$@" || { echo "FAIL oracle $*"; fail=1; }
}
has() {  # file, exact line
  grep -qxF -- "$2" "$1" || { echo "FAIL $1 lacks line: $2"; fail=1; }
}

# Phase randomisation: even T (Nyquist bin kept) and odd T (every bin but 0
# randomised), plain with a contrast, joint, and Spearman.
run even ph.nii -null phase -nperm 300 -seed 5 -metric pearson -model_contrast sc-grp
oracle even ph.nii phase 5 300 metric=pearson contrast=1 exact=1
has "$W/even/err.txt" "++ Quorrel: phase-randomization null: 300 sets, 7 randomized Fourier bins"
has "$W/even/ph.nii.rsa.1D" "# null     : Fourier phase randomization"
has "$W/even/ph.nii.rsa.1D" "# phase engine: local-spectrum real FFT cache; DC/Nyquist and model side unrandomized; power spectrum preserved"
has "$W/even/ph.nii.rsa.1D" "# phase family: stateless subject x frequency draws shared over ROIs/searchlights; identity slot 0"
grep -q "min_shift" "$W/even/ph.nii.rsa.1D" && { echo "FAIL min_shift line under the phase null"; fail=1; }

run even pj.nii -null phase -nperm 300 -seed 9 -metric pearson -model_joint
oracle even pj.nii phase 9 300 metric=pearson joint=1 exact=1
has "$W/even/pj.nii.rsa.1D" "# phase regression null: fixed conditional design; complete neural-series phase-alignment null"

run odd po.nii -null phase -nperm 250 -seed 21
oracle odd po.nii phase 21 250
has "$W/odd/err.txt" "++ Quorrel: phase-randomization null: 250 sets, 7 randomized Fourier bins"

run even n_cosine.nii -null phase -nperm 200 -seed 8 -metric pearson -neural_metric cosine -model_contrast sc-grp -quiet
oracle even n_cosine.nii phase 8 200 metric=pearson neural=cosine contrast=1 exact=1

# Distribution-free check of the phase generator: 2000 program draws
# against 2000 numpy draws of uniform phases (Monte-Carlo tolerance).
run even mc.nii -null phase -nperm 2000 -seed 31 -metric pearson -model_contrast sc-grp -quiet
oracle even mc.nii phase 31 2000 metric=pearson contrast=1 own_rng=1 ptol=0.05

# The same seed gives the same report; another seed other p-values.
run odd po2.nii -null phase -nperm 250 -seed 21
run odd po3.nii -null phase -nperm 250 -seed 22
tail -n +2 "$W/odd/po.nii.rsa.1D" | grep -v '^# \(mask\|nperm\)' > "$W/a.txt"
tail -n +2 "$W/odd/po2.nii.rsa.1D" | grep -v '^# \(mask\|nperm\)' > "$W/b.txt"
tail -n +2 "$W/odd/po3.nii.rsa.1D" | grep -v '^# \(mask\|nperm\)' > "$W/c.txt"
cmp -s "$W/a.txt" "$W/b.txt" || { echo "FAIL one seed gave two reports"; fail=1; }
cmp -s "$W/a.txt" "$W/c.txt" && { echo "FAIL two seeds gave one report"; fail=1; }

# Nuisance-adjusted fits: every p lies in [1/D, 1] and the regression line
# is written.
run even pn.nii -null phase -nperm 100 -seed 3 -metric pearson -ortvec score
has "$W/even/pn.nii.rsa.1D" "# phase regression null: fixed conditional design; complete neural-series phase-alignment null"
grep -v '^#' "$W/even/pn.nii.rsa.1D" | awk '{for (i = 6; i <= NF; i += 5) if ($i < 0.01 - 1e-9 || $i > 1) bad = 1; if (NF != 14) bad = 1} END {exit bad}' ||
  { echo "FAIL -ortvec: p outside [1/D, 1] or wrong columns"; cat "$W/even/pn.nii.rsa.1D"; fail=1; }

[ $fail = 0 ] && echo "quorrel_temporal_phase: all passed"
exit $fail
