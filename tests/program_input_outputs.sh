#!/bin/sh
# No run replaces one of its own inputs: an output named as a file the run
# reads (by the same name, another path, a symbolic or hard link, a NIfTI
# twin) stops every program before the computation with status 1 and one
# message naming the file, with -overwrite or without; the input is as it
# was and no temporary is left.
set -u
BIN=${ORNU_BIN:?}
PY=${ORNU_PYTHON:-/usr/bin/python3}
ROOT=${ORNU_SOURCE_ROOT:?}
W=$(mktemp -d /tmp/program_input_outputs_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO ORNU_NUM_THREADS=2
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
unset ORNU_DECONFLICT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# Fixtures, one folder per program.
mkdir -p "$W/pm" "$W/qr" "$W/dv" "$W/os" "$W/vm" || exit 1
(cd "$W/pm" && "$PY" "$ROOT/tests/pammick_oracle.py" make "$W/pm" > /dev/null) || exit 1
(cd "$W/qr" && "$PY" "$ROOT/tests/quorrel_oracle.py" make "$W/qr" > /dev/null && cp table.txt q.rsa.1D) || exit 1
"$PY" - "$W" <<'PYEOF' || exit 1
import os, sys
import numpy as np, nibabel as nib
w = sys.argv[1]
rng = np.random.default_rng(167)
for s in range(4):
    nib.save(nib.Nifti1Image(rng.standard_normal((3, 2, 2, 20)).astype(np.float32), np.eye(4)),
             os.path.join(w, "dv", "d%d.nii" % s))
nib.save(nib.Nifti1Image(np.ones((3, 2, 2), np.int16), np.eye(4)), os.path.join(w, "dv", "mask.nii"))
sys.path.insert(0, os.path.join(os.environ["ORNU_SOURCE_ROOT"], "tests", "lib"))
from flat_grid import write_grid  # noqa: E402
write_grid(os.path.join(w, "vm", "grid.asc"), 10)
with open(os.path.join(w, "vm", "keep.1D"), "w") as f:
    f.write("1\n" * 100)
PYEOF
(
  cd "$W/os" || exit 1
  printf 'Subj Observation Condition Partition InputFile\n' > tab.txt
  i=0
  for s in a b c; do for p in r1 r2; do for c in A B C; do
    i=$((i + 1))
    # the first observation's matrix has the name of a subject matrix the run writes
    f=m$i.1D; [ $i = 1 ] && f=x_s0000_a_t0000.1D
    printf '%s o%s%s %s %s %s\n' $s $p $c $c $p $f >> tab.txt
    printf '%d 1 2\n0.5 %d 1\n1 1 %d\n2 0 1\n' $i $((i % 3)) $((i % 5)) > $f
  done; done; done
  printf 'feature_label pos\nFz 1\nCz 2\nPz 3\n' > feat.txt
  printf 'time_index time_value time_unit time_label\n0 0 s a\n1 1 s b\n2 2 s c\n3 3 s d\n' > time.txt
)
cp "$W/vm/keep.1D" "$W/vm/v.2sided.1D"
(cd "$W/pm" && ln -s s1_a.nii soft.nii && ln s2_a.nii hard.nii && gzip -c s3_a.nii > s3_gz.nii.gz) || exit 1
mkdir -p "$W/pm/sub"

PM="-conditions 1 -stat onesample -input s0_a.nii s1_a.nii s2_a.nii s3_gz.nii.gz -mask mask.nii"
QR="-mask atlas.nii -dataTableFile table.txt -model sc score:absdiff -seed 11 -nperm 20 -progress off -quiet"
DV="-dataTable Subj InputFile a d0.nii b d1.nii c d2.nii e d3.nii -mask mask.nii -quiet"
OS="-dataTable tab.txt -feature_axis feat.txt -time_axis time.txt -window_width 2 -window_step 2 -metric corr -quiet"
VM="-i_fs grid.asc -fixed -sigma 1 -Niter 4 -niter 50 -seed 5 -pthr 0.05 -athr 0.1"

# case: FOLDER|PROGRAM|ARGUMENTS|THE INPUT FILE KEPT|TEXT OF THE REFUSAL
# (each run once without and once with -overwrite)
while IFS='|' read -r dir prog args kept want; do
  [ -z "$dir" ] && continue
  cd "$W/$dir" || exit 1
  cp "$kept" "$W/kept.copy"
  for ow in "" -overwrite; do
    eval "set -- $args"
    "$BIN/$prog" "$@" $ow > out.txt 2> err.txt < /dev/null
    rc=$?
    what="$prog $args $ow"
    [ $rc = 1 ] || bad "$what: status $rc"
    grep -qF -- "$want" err.txt || bad "$what: wanted '$want': $(grep -v '^++' err.txt | head -3)"
    [ "$(grep -c 'no output replaces an input' err.txt)" = 1 ] || bad "$what: not one refusal: $(head -5 err.txt)"
    grep -qE "Progress|permuting|Inference|Running" err.txt out.txt && bad "$what: refused only after the computation"
    cmp -s "$kept" "$W/kept.copy" || bad "$what: the input $kept was changed"
    [ -z "$(find . -name '.ornutmp*')" ] || bad "$what: temporaries left"
  done
done <<'CASES'
pm|Pammick|$PM -prefix s0_a.nii|s0_a.nii|output file 's0_a.nii' is an input of this run
pm|Pammick|$PM -prefix sub/../s0_a.nii|s0_a.nii|output file 'sub/../s0_a.nii' is the input 's0_a.nii' of this run (the same file)
pm|Pammick|$PM -prefix soft.nii|s1_a.nii|output file 'soft.nii' is the input 's1_a.nii' of this run (the same file)
pm|Pammick|$PM -prefix hard.nii|s2_a.nii|output file 'hard.nii' is the input 's2_a.nii' of this run (the same file)
pm|Pammick|$PM -prefix s3_gz.nii|s3_gz.nii.gz|output 's3_gz.nii': the file 's3_gz.nii.gz' is an input of this run
pm|Pammick|$PM -prefix mask.nii|mask.nii|output file 'mask.nii' is an input of this run
qr|Quorrel|$QR -prefix atlas.nii|atlas.nii|Quorrel: output file 'atlas.nii' is an input of this run
qr|Quorrel|$QR -prefix s3.nii|s3.nii|Quorrel: output file 's3.nii' is an input of this run
qr|Quorrel|-mask atlas.nii -dataTableFile q.rsa.1D -model sc score:absdiff -nperm 20 -quiet -prefix q -no_dset|q.rsa.1D|output file 'q.rsa.1D' is an input of this run
dv|Dravik|$DV -prefix mask.nii|mask.nii|Dravik: output file 'mask.nii' is an input of this run
dv|Dravik|$DV -prefix r.nii -save_pairwise d2.nii|d2.nii|Dravik: output file 'd2.nii' is an input of this run
os|Oskern|$OS -prefix x|x_s0000_a_t0000.1D|Oskern: output file 'x_s0000_a_t0000.1D' is an input of this run
vm|Velmora|$VM -surf_mask v.2sided.1D -prefix v|v.2sided.1D|Velmora: output file 'v.2sided.1D' is an input of this run
CASES

# The same runs with outputs of their own names succeed (the check refuses
# no output that only resembles an input).
cd "$W/pm" && "$BIN/Pammick" $PM -prefix other.nii > out.txt 2>&1 || bad "Pammick other output: $(tail -3 out.txt)"
cd "$W/dv" && "$BIN/Dravik" $DV -prefix r.nii -overwrite > out.txt 2>&1 || bad "Dravik other output: $(tail -3 out.txt)"
exit $fail
