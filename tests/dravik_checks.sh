#!/bin/sh
# Every option and consistency check prints its message and exits 1; the
# usage text exits 0; existing outputs are refused before the computation.
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT
D="$ORNU_BIN/Dravik"
cd "$W" || exit 1
fail=0
T="-dataTable Subj InputFile a x.nii b y.nii c z.nii"

# expect_fail "message fragment" args...
expect_fail() {
  msg=$1
  shift
  "$D" "$@" >out.txt 2>err.txt
  rc=$?
  if [ $rc -ne 1 ] || ! grep -qF -- "$msg" err.txt || grep -qE "Sanitizer|runtime error" err.txt; then
    echo "FAILED (rc=$rc): $* -> expected '$msg'"
    cat err.txt
    fail=1
  fi
}

printf 'Subj Foo\na 1\nb 2\nc 3\n' > noinput.txt
expect_fail "Dravik: unexpected argument 'foo'" foo
expect_fail "Dravik: unknown option '-bogus'" -bogus
expect_fail "Dravik: -nperm must be at least 20" $T -nperm 19
expect_fail "Dravik: need an integer after -nperm, not 'many'" $T -nperm many
expect_fail "Dravik: need an integer after -nperm" $T -nperm
expect_fail "Dravik: -isc_method must be pairwise or loo" $T -isc_method both
expect_fail "Dravik: -edges_events FRAC must be in (0,0.5]" $T -edges_events 0.6
expect_fail "Dravik: -edges_events FRAC must be in (0,0.5]" $T -edges_events 0.2x
expect_fail "Dravik: -memory_limit must be a positive finite GiB value" $T -memory_limit 1e400
expect_fail "Dravik: -boot_alpha must be between 0 and 1" $T -boot_alpha 1
expect_fail "Dravik: give -condition_contrast only once" $T -condition_contrast A B -condition_contrast A B
expect_fail "Dravik: the data table was given twice" $T $T
expect_fail "Dravik: -nnull requires -temporal_null" $T -nnull 50
expect_fail "Dravik: -temporal_null requires -nnull >= 20" $T -temporal_null shift
expect_fail "Dravik: -min_shift applies only to timeshift" $T -temporal_null phase -nnull 20 -min_shift 2
expect_fail "Dravik: -edges/-edges_rss/-edges_events require -atlas" $T -edges
expect_fail "Dravik: -edges_matrix requires -edges" $T -atlas at.nii -edges_matrix
expect_fail "Dravik: -edges_nnull requires -edges, -edges_rss, or -edges_events" $T -atlas at.nii -edges_nnull 30
expect_fail "Dravik: -censor/-zcensor/-missing common cannot be combined with -edges_nnull" $T -atlas at.nii -edges -edges_nnull 30 -censor c.1D
expect_fail "Dravik: -temporal_tail requires -temporal_null" $T -temporal_tail one
expect_fail "Dravik: -censor/-zcensor cannot be combined with a temporal null" $T -temporal_null shift -nnull 20 -censor c.1D
expect_fail "Dravik: -zcensor_warn must be between 0 and 100" $T -zcensor -zcensor_warn 150
expect_fail "Dravik: -zcensor_warn requires -zcensor" $T -zcensor_warn 10
expect_fail "Dravik: -missing common cannot be combined with a temporal null" $T -temporal_null shift -nnull 20 -missing common
expect_fail "Dravik: -roi_sel requires -atlas" $T -roi_sel 1,2
expect_fail "Dravik: -save_matrix requires -atlas" $T -save_matrix m.txt
expect_fail "Dravik: -roi_only requires -atlas" $T -roi_only
expect_fail "Dravik: -roi_only cannot be combined with -save_matrix or -edges*" $T -atlas at.nii -roi_only -save_matrix m.txt
expect_fail "Dravik: -ncondperm/-condition_exact require -condition_contrast C1 C2" $T -condition_exact
# An option that sets only a test not asked for is refused, as -temporal_tail is.
expect_fail "Dravik: -tail requires -nperm or -exact" $T -tail 1sided
expect_fail "Dravik: -bisided requires -nperm or -exact" $T -nboot 200 -bisided
expect_fail "Dravik: -condition_tail requires -ncondperm or -condition_exact" $T -condition_contrast A B -condition_tail one
expect_fail "Dravik: -boot_alpha requires -nboot" $T -nperm 100 -boot_alpha 0.1
expect_fail "Dravik: illegal -prefix 'a;b'" $T -prefix 'a;b'
expect_fail "Dravik: illegal -save_pairwise prefix 'p q'" $T -save_pairwise 'p q'
expect_fail "Dravik: -dataTable or -dataTableFile is required" -prefix x
# A label, file or prefix left out: the option that lacks it is named, never
# the next option taken as its word; "-" alone and numbers are words.
expect_fail "Dravik: need a dataset after -mask" $T -mask -nboot 200
expect_fail "Dravik: need an argument after -prefix" $T -prefix -x
expect_fail "Dravik: need a file after -dataTableFile" -dataTableFile -prefix x
expect_fail "Dravik: need a table after -dataTable" -dataTable -prefix x
expect_fail "Dravik: need a 1D file after -censor" $T -censor -zcensor
expect_fail "Dravik: need a dataset after -atlas" $T -atlas -roi_only
expect_fail "Dravik: need a filename after -save_matrix" $T -save_matrix -quiet
expect_fail "Dravik: need a name after -group_column" $T -group_column -quiet
expect_fail "Dravik: need a name after -condition_column" $T -condition_column -quiet
expect_fail "Dravik: need two labels after -condition_contrast" $T -condition_contrast A -nperm 100
expect_fail "Dravik: need a prefix after -save_pairwise" $T -save_pairwise -quiet
expect_fail "can't open dataTable file '-'" -dataTableFile -
[ -n "$(ls -A | grep '^-')" ] && { echo "FAILED: an option was taken as an output name: $(ls -A)"; fail=1; }
expect_fail "Dravik: data table requires InputFile" -dataTableFile noinput.txt
# A table file named without '@': the reader's message, then what was meant.
expect_fail "'noinput.txt' is a file: did you mean -dataTable @noinput.txt ?" -dataTable noinput.txt -prefix x
expect_fail "'InputFile' must be" -dataTable noinput.txt -prefix x
# An inline table ends at the first option name, in any case.
expect_fail "Dravik: need at least 3 subjects; found 2" -dataTable Subj InputFile a x.nii b y.nii -PREFIX q
# Design checks.
expect_fail "Dravik: duplicate Subj 'a' in rows 1 and 3" -dataTable Subj InputFile a x.nii b y.nii a z.nii
expect_fail "Dravik: group 'B' has 2 subjects; need at least 3" -dataTable Subj Group InputFile a A x b A y c A z d B u e B v
expect_fail "Dravik: group permutation requires exactly two groups" $T -exact
expect_fail "Dravik: -condition_column 'Run' is absent" $T -condition_column Run
# A long table's cells come from the shared table index, with its messages.
L="Subj Condition InputFile"
expect_fail "duplicate key {Subj=a, Condition=A} in rows 1 and 3" -dataTable $L a A x.nii b A y.nii a A z.nii a B u.nii b B v.nii
expect_fail "incomplete Cartesian table; missing {Subj=b, Condition=B}" -dataTable $L a A x.nii b A y.nii c A z.nii a B u.nii c B v.nii
# Names reach the opener only as plain existing files.
expect_fail "Can't open dataset 'trennix(-a x.nii -expr a)'" -dataTable Subj InputFile a 'trennix(-a x.nii -expr a)' b y.nii c z.nii
# A relative InputFile that is not there: the folder it was looked for in.
expect_fail "(a relative InputFile is taken from the working folder '$(pwd -P)')" -dataTable Subj InputFile a nosuch.nii b y.nii c z.nii

# Usage: no argument (no banner) and -HELP exit 0.
"$D" > usage.txt 2> usage_err.txt || { echo "FAILED: no-argument usage exit"; fail=1; }
grep -q "Compile date" usage.txt || { echo "FAILED: usage text"; fail=1; }
[ -s usage_err.txt ] && { echo "FAILED: banner printed without arguments"; fail=1; }
"$D" -HELP > usage2.txt 2>/dev/null || { echo "FAILED: -HELP exit"; fail=1; }
grep -q "Compile date" usage2.txt || { echo "FAILED: -HELP usage text"; fail=1; }

# An existing result is refused before any computation, with status 1.
"${ORNU_PYTHON:-/usr/bin/python3}" - <<'PYEOF'
import numpy as np, nibabel as nib
rng = np.random.default_rng(3)
for s in range(3):
    nib.save(nib.Nifti1Image(rng.standard_normal((2, 2, 1, 8)).astype(np.float32), np.eye(4)), "s%d.nii" % s)
PYEOF
R="-dataTable Subj InputFile a s0.nii b s1.nii c s2.nii -quiet"
"$D" $R -prefix res.nii >/dev/null 2>&1 || { echo "FAILED: small run"; fail=1; }
expect_fail "already exists" $R -prefix res.nii
expect_fail "Dravik: -censor has 3 values; expected 8" $R -prefix res2.nii -censor '1D:1 1 0'
expect_fail "Dravik: -censor value 2 is 0.5; expected finite 0 or 1" $R -prefix res2.nii -censor '1D:1 0.5 1 1 1 1 1 1'
expect_fail "Dravik: -censor retains 2 time points; need at least 3" $R -prefix res2.nii -censor '1D:1 1 0 0 0 0 0 0'
expect_fail "Dravik: estimated peak" $R -prefix res2.nii -memory_limit 0.0000001
# Two outputs of one run in one name are refused before anything is
# written, naming the user's clash: an ROI matrix in the ROI summary's name,
# a pair-map bucket in the result's name.
"${ORNU_PYTHON:-/usr/bin/python3}" -c "
import numpy as np, nibabel as nib
nib.save(nib.Nifti1Image(np.array([[[1], [1]], [[2], [2]]], np.int16), np.eye(4)), 'at2.nii')"
expect_fail "Dravik: output file 'e.roi.1D' is named twice in one run" $R -prefix e -atlas at2.nii -save_matrix e.roi.1D
expect_fail "Dravik: output file 'p+orig.HEAD' is named twice in one run" $R -prefix p -save_pairwise p
expect_fail "Dravik: output file 'q.nii' is named twice in one run" $R -prefix q.nii -save_pairwise q.nii
[ -z "$(ls -A | grep -E '^(e[.+]|p[.+]|q[.+]|\.ornu)')" ] || { echo "FAILED: a refused clash wrote: $(ls -A)"; fail=1; }
# progress: lines at each new tenth in line mode; the bar when asked for,
# with carriage returns but no erase code outside a terminal
"$D" -dataTable Subj InputFile a s0.nii b s1.nii c s2.nii -prefix res4.nii -progress line >/dev/null 2>err.txt
[ "$(grep -c '^++ Dravik: inference [0-4]/4 voxels complete' err.txt)" = 5 ] &&
  grep -qE '^\+\+ Dravik: inference 4/4 voxels complete \(100\.0%, [0-9.]+ voxels/s\)$' err.txt ||
  { echo "FAILED: progress lines"; cat err.txt; fail=1; }
# On 40 voxels a line per tenth differs from a line per voxel: the start and
# one line at each fourth voxel, in order.
"${ORNU_PYTHON:-/usr/bin/python3}" - <<'PYEOF'
import numpy as np, nibabel as nib
rng = np.random.default_rng(4)
for s in range(3):
    nib.save(nib.Nifti1Image(rng.standard_normal((5, 4, 2, 8)).astype(np.float32), np.eye(4)), "w%d.nii" % s)
PYEOF
"$D" -dataTable Subj InputFile a w0.nii b w1.nii c w2.nii -prefix res40.nii -progress line >/dev/null 2>err.txt
[ "$(sed -n 's|^++ Dravik: inference \([0-9]*\)/40 voxels complete.*|\1|p' err.txt | tr '\n' ' ')" = \
  "0 4 8 12 16 20 24 28 32 36 40 " ] || { echo "FAILED: progress lines on 40 voxels"; cat err.txt; fail=1; }
"$D" -dataTable Subj InputFile a s0.nii b s1.nii c s2.nii -prefix res5.nii -progress bar >/dev/null 2>err.txt
tr '\r' '\n' < err.txt > bar.txt
grep -qx '++ Dravik \[--------------------\] 0/4' bar.txt &&
  grep -qE '^\+\+ Dravik \[#{20}\] 4/4 \(100\.0%\), [0-9.]+ voxels/s$' bar.txt &&
  ! grep -q "$(printf '\033')" err.txt || { echo "FAILED: progress bar"; cat err.txt; fail=1; }
# the estimate of the whole run's peak comes before the work in every run,
# with the workers the unit loop runs, and with -memory_limit names the limit
"$D" -dataTable Subj InputFile a s0.nii b s1.nii c s2.nii -prefix res3.nii -memory_limit 1 >/dev/null 2>err.txt
grep -qE '^\+\+ Dravik: memory preflight estimates [0-9.]+ GiB peak \([0-9.]+ input \+ [0-9.]+ output/shared \+ [0-9]+ x [0-9.]+ worker\); limit 1\.000 GiB$' err.txt ||
  { echo "FAILED: memory preflight line"; cat err.txt; fail=1; }
ORNU_NUM_THREADS=3 "$D" -dataTable Subj InputFile a s0.nii b s1.nii c s2.nii -prefix res3b.nii >/dev/null 2>err.txt
grep -qE '^\+\+ Dravik: memory preflight estimates [0-9.]+ GiB peak \([0-9.]+ input \+ [0-9.]+ output/shared \+ 3 x [0-9.]+ worker\); limit [0-9.]+ GiB$' err.txt ||
  { echo "FAILED: memory preflight line without -memory_limit"; cat err.txt; fail=1; }
# Inputs loaded whole (short integers with a scale factor) into a 16-bit
# store: while the others load, dataset 0 stays loaded beside the store, and
# each of the 2 loading threads holds its dataset, a block of its volumes as
# floats and its float rows (the estimate the run's peak is measured
# against: bench/dravik/memory_estimate.py).
"${ORNU_PYTHON:-/usr/bin/python3}" - <<'PYEOF'
import numpy as np, nibabel as nib
rng = np.random.default_rng(5)
for s in range(4):
    q = nib.Nifti1Image(np.round(rng.standard_normal((64, 64, 64, 20)) * 1000).astype(np.int16), np.eye(4))
    q.header.set_slope_inter(0.001, 0)
    nib.save(q, "big%d.nii" % s)
m = np.zeros((64, 64, 64), np.int16); m[:, :, :32] = 1
nib.save(nib.Nifti1Image(m, np.eye(4)), "bigmask.nii")
PYEOF
ORNU_NUM_THREADS=2 "$D" -dataTable Subj InputFile a big0.nii b big1.nii c big2.nii d big3.nii -mask bigmask.nii \
  -float16 -prefix big.nii >/dev/null 2>err.txt
# the store: 4 x 131072 units x (2 x 20 + 8) bytes; dataset 0: 262144 x 20 x 2 bytes; a loader: its dataset,
# 16 volumes of floats and its 131072 x 20 float rows
"${ORNU_PYTHON:-/usr/bin/python3}" - err.txt <<'PYEOF' || fail=1
import re, sys
gib = 1024.0 ** 3
fixed = (4 * 131072 * 48 + 262144 * 20 * 2) / gib
loader = (262144 * 20 * 2 + 16 * 262144 * 4 + 131072 * 20 * 4) / gib
want = "while loading: %.3f input + 2 x %.3f loading" % (fixed, loader)
text = open(sys.argv[1]).read()
if want not in text:
    print("FAILED: load-phase estimate, wanted '%s':\n%s" % (want, text))
    sys.exit(1)
PYEOF
# Float inputs read a block of volumes at a time: no dataset stays loaded,
# and each loader holds 64 volumes as read and its float rows.
"${ORNU_PYTHON:-/usr/bin/python3}" - <<'PYEOF'
import numpy as np, nibabel as nib
rng = np.random.default_rng(6)
for s in range(4):
    f = nib.Nifti1Image(rng.standard_normal((64, 64, 64, 20)).astype(np.float32), np.eye(4))
    f.header.set_slope_inter(1, 0)
    nib.save(f, "flt%d.nii" % s)
PYEOF
ORNU_NUM_THREADS=2 "$D" -dataTable Subj InputFile a flt0.nii b flt1.nii c flt2.nii d flt3.nii -mask bigmask.nii \
  -float16 -prefix flt.nii >/dev/null 2>err.txt
"${ORNU_PYTHON:-/usr/bin/python3}" - err.txt <<'PYEOF' || fail=1
import re, sys
gib = 1024.0 ** 3
want = "while loading: %.3f input + 2 x %.3f loading" % (4 * 131072 * 48 / gib,
                                                       (20 * 262144 * 4 + 131072 * 20 * 4) / gib)
text = open(sys.argv[1]).read()
if want not in text:
    print("FAILED: streamed load-phase estimate, wanted '%s':\n%s" % (want, text))
    sys.exit(1)
PYEOF
# Option words, one case a line: exit status, a fragment of standard error,
# the words after the run's table and prefix.  Numbers are read whole, so a
# number option never takes the next option or a word's leading digits; a
# group column that the table lacks runs as one group and says so.
n=0
while IFS='|' read -r rc msg args; do
  n=$((n + 1))
  # shellcheck disable=SC2086
  "$D" $R -prefix "words$n.nii" $args >out.txt 2>err.txt
  got=$?
  if [ $got -ne "$rc" ] || ! grep -qF -- "$msg" err.txt || grep -qE "Sanitizer|runtime error" err.txt; then
    echo "FAILED (rc=$got, want $rc): $args -> expected '$msg'"
    cat err.txt
    fail=1
  fi
done <<'EOF_CASES'
1|Dravik: need an integer after -seed, not '-1sided'|-nperm 20 -seed -1sided
1|Dravik: need an integer after -seed, not '-zcensor'|-seed -zcensor
1|Dravik: need an integer after -seed, not '1e6'|-seed 1e6
1|Dravik: need an integer after -seed, not '99999999999999999999'|-seed 99999999999999999999
1|Dravik: need an integer after -nboot, not '-mask'|-nboot -mask m.nii
1|Dravik: need an integer after -nboot, not '150x'|-nboot 150x
1|Dravik: -nboot must be at least 100|-nboot 99
1|Dravik: need an integer after -nperm, not '20.5'|-nperm 20.5
1|Dravik: need an integer after -ncondperm, not '1e3'|-ncondperm 1e3
1|Dravik: need an integer after -nnull, not '-temporal_null'|-nnull -temporal_null shift
1|Dravik: need an integer after -min_shift, not '2.5'|-temporal_null shift -nnull 20 -min_shift 2.5
1|Dravik: need an integer after -edges_nnull, not '30s'|-edges_nnull 30s
1|Dravik: need a number after -boot_alpha, not '0.1x'|-nboot 100 -boot_alpha 0.1x
1|Dravik: need a number after -boot_alpha, not '-seed'|-nboot 100 -boot_alpha -seed 5
1|Dravik: need a percentage after -zcensor_warn, not '5%'|-zcensor -zcensor_warn 5%
1|Dravik: need a label list after -roi_sel|-roi_sel -atlas at2.nii
0|Dravik: -group_column 'Grp' is not a column of the data table; the run is one group "All"|-group_column Grp
1|Dravik: -group_column 'Grp' is not a column of the data table; the run is one group "All"|-group_column Grp -nperm 20
0||-seed -5 -nboot 100 -boot_alpha 0.1 -isc_method loo
0||-zcensor -zcensor_warn 5 -seed 0
EOF_CASES
# The default group column, absent, is the one-group case without a word.
"$D" $R -prefix words_default.nii 2>err.txt >/dev/null && ! grep -q "group_column" err.txt ||
  { echo "FAILED: a table without the default group column warned"; cat err.txt; fail=1; }
# resampling draws are weighed before any of them is allocated (leave-one-out: a
# pairwise ISC of 3 subjects has no -nboot limits)
expect_fail "Dravik: -nboot 2147483647 with 3 subjects needs 24.000 GiB for its draws alone" $R -prefix res2.nii -nboot 2147483647 -isc_method loo -memory_limit 1
expect_fail "Dravik: -nnull 2147483647 with 3 subjects needs 24.000 GiB" $R -prefix res2.nii -temporal_null shift -nnull 2147483647 -memory_limit 1
expect_fail "Dravik: cannot build temporal shifts" $R -prefix res2.nii -temporal_null shift -nnull 20 -min_shift 4
expect_fail "Dravik: condition contrast 'A' vs 'B' does not name two table levels" $R -prefix res2.nii -condition_contrast A B
expect_fail "Dravik: condition contrast '-1' vs '1' does not name two table levels" $R -prefix res2.nii -condition_contrast -1 1
[ -e res2.nii ] && { echo "FAILED: a refused run wrote output"; fail=1; }
# more than 64 groups: an edge run refuses its workers, an amplitude-only run its arrays
/usr/bin/python3 -c "
import nibabel as nib, numpy as np
g = np.random.default_rng(1)
at = np.array([1, 2, 3], np.int16).reshape(3, 1, 1)
nib.save(nib.Nifti1Image(at, np.eye(4)), 'g_atlas.nii')
rows = ['Subj Group InputFile']
for s in range(195):
    nib.save(nib.Nifti1Image(g.standard_normal((3, 1, 1, 12)).astype(np.float32), np.eye(4)), 'g%d.nii' % s)
    rows.append('sub%d g%d g%d.nii' % (s, s // 3, s))
open('g65.txt', 'w').write('\\n'.join(rows) + '\\n')"
expect_fail "Dravik: cannot allocate amplitude arrays" -dataTableFile g65.txt -atlas g_atlas.nii -edges_rss -prefix g1 -quiet
expect_fail "Dravik: cannot allocate edge workers (or more than 64 groups)" -dataTableFile g65.txt -atlas g_atlas.nii -edges -edges_events 0.2 -prefix g2 -quiet
exit $fail
