#!/bin/sh
# Every input that Pammick, Quorrel and Dravik read voxel by voxel beside
# another is compared with that one's whole grid.  A copy with the first
# axis flipped, one turned 10 degrees about its first voxel and one moved by
# a voxel (each with the same voxel count) are refused, or, for Quorrel's
# subjects, warned of (the run goes on and says how it reads them); the line
# that names what differs gives both grids as nibabel's affines give them.
# A copy whose affine is off by float rounding only is accepted silently.
set -u
B=${ORNU_BIN:?}
PY=${ORNU_PYTHON:-/usr/bin/python3}
FX=${ORNU_SOURCE_ROOT:?}/tests/grid_fixtures.py
W=$(mktemp -d /tmp/grid_checks_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" "$FX" make "$W" || exit 1
fail=0

contains() {
  printf '%b' "$1" > want.txt
  "$PY" -c 'import sys; sys.exit(open(sys.argv[1]).read() not in open(sys.argv[2]).read())' want.txt err.txt
}

P="p0.nii p1.nii p2.nii p3.nii p4.nii"
QS="-nperm 0 -seed 1 -prefix q -overwrite"
RW="-mode RSA -model_mat g model.1D -nperm 0 -seed 3 -prefix q -overwrite"
READ="(its voxels are read by index, as if on the -mask grid)"
# status | folder | the message's first line | the copy | the grid it is held against (ref: when
# the message names that one first) | the run; @ stands for the kind of copy
while IFS='|' read -r rc dir want new ref run; do
  [ -z "$rc" ] && continue
  for kind in flipped rotated shifted noise; do
    args=$(echo "$run" | sed "s/@/$kind/g")
    text=$(echo "$want" | sed "s/@/$kind/g")
    copy=$(echo "$new" | sed "s/@/$kind/g")
    eval "set -- $args"
    prog=$1
    shift
    (cd "$dir" && "$B/$prog" -overwrite "$@") > out.txt 2> err.txt < /dev/null
    got=$?
    if [ $kind = noise ]; then
      if [ $got != 0 ] || grep -q -e "differs in" -e "grid mismatch" err.txt; then
        echo "FAIL [$kind: $args]: status $got; float noise in the affine is the same grid"; cat err.txt; fail=1
      fi
      continue
    fi
    if [ $got != "$rc" ] || ! contains "$text\n       differs in: "; then
      echo "FAIL [$kind: $args]: status $got, wanted $rc and \"$text\""; cat err.txt; fail=1
      continue
    fi
    if [ "$rc" = 0 ] && ! grep -qF "$READ" err.txt; then
      echo "FAIL [$kind: $args]: the warning does not say how the run reads the copy"; cat err.txt; fail=1
    fi
    "$PY" "$FX" check err.txt $kind "$dir/$copy" "$(echo "$ref" | sed "s#^\(ref:\)\{0,1\}#&$dir/#")" ||
      { echo "  in [$args]"; cat err.txt; fail=1; }
  done
done <<EOT
1|.|** FATAL ERROR: input @_p5.nii is not on the same grid as p0.nii|@_p5.nii|p0.nii|Pammick -conditions 1 -stat onesample -input $P @_p5.nii -prefix x.nii
1|.|** FATAL ERROR: mask is not on the input grid|@_mask.nii|p0.nii|Pammick -conditions 1 -stat onesample -input $P p5.nii -mask @_mask.nii -prefix x.nii
1|.|** FATAL ERROR: Quorrel: -model_dset 'Mod': '@_m5.nii' is not on the -mask grid|@_m5.nii|atlas.nii|Quorrel -mask atlas.nii -dataTableFile model_@.txt -model_dset d Mod $QS
1|.|** FATAL ERROR: Quorrel: -seed_mask '@_seed.nii' must match the target mask/data grid|@_seed.nii|atlas.nii|Quorrel -mask atlas.nii -dataTableFile table.txt -seed_mask @_seed.nii $QS
0|.|*+ WARNING: Quorrel: grid mismatch between -mask and '@_s5.nii'|@_s5.nii|ref:atlas.nii|Quorrel -mask atlas.nii -dataTableFile series_@.txt -model a score:absdiff $QS
1|rw|** ERROR: runwiseTable: '@_b_s0_r1.nii' is on a different grid than the first row|@_b_s0_r1.nii|b_s0_r0.nii|Quorrel -mask atlas.nii -runwiseTable beta_@.txt $RW
1|rw|** ERROR: runwiseTable: ResidFile '@_e_s0_r1.nii' is on a different grid than InputFile|@_e_s0_r1.nii|b_s0_r0.nii|Quorrel -mask atlas.nii -runwiseTable resid_@.txt -noise_norm diag $RW
1|rw|** FATAL ERROR: Quorrel: -mask and runwise datasets are on different grids;\n       searchlight neighborhoods require matching geometry|@_atlas.nii|b_s0_r0.nii|Quorrel -mask @_atlas.nii -runwiseTable plain.txt $RW
1|.|** FATAL ERROR: Dravik: input for Subj sub5, condition All is off-grid|@_s5.nii|s0.nii|Dravik -dataTableFile series_@.txt -prefix dv
1|.|** FATAL ERROR: Dravik: mask is not on the input grid|@_mask.nii|s0.nii|Dravik -dataTableFile table.txt -mask @_mask.nii -prefix dv
1|.|** FATAL ERROR: Dravik: -atlas is not on the input grid|@_atlas.nii|s0.nii|Dravik -dataTableFile table.txt -atlas @_atlas.nii -prefix dv
EOT
[ $fail = 0 ] && echo "all grid checks passed"
exit $fail
