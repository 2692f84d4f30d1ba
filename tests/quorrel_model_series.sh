#!/bin/sh
# Quorrel -model_series over the group-mean manifest that Oskern
# -model_series_out independent writes: every time point is a matrix model,
# the report is in long time x ROI form, r and p per row agree with numpy,
# pFWE uses the maximum over all time points and ROIs and q one pooled BH
# family.  Manifest rules: header and comment lines, paths relative to the
# manifest's directory, and the fatal messages of malformed manifests.
set -u
BIN=${ORNU_BIN:?}
PY=${ORNU_PYTHON:-/usr/bin/python3}
ORACLE=${ORNU_SOURCE_ROOT:?}/tests/quorrel_oracle.py
W=$(mktemp -d /tmp/quorrel_model_series_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO ORNU_NO_OPTION_HINT=YES
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" "$ORACLE" make "$W" || exit 1
fail=0

# A tiny Oskern study with six conditions (the six Quorrel subjects), two
# subjects and three time points.
mkdir -p osk/obs osk/out
"$PY" - <<'PYEOF' || exit 1
import numpy as np
rng = np.random.default_rng(3)
T, F = 3, 4
conds = list("abcdef")
with open("osk/time.txt", "w") as fh:
    fh.write("time_index time_value time_unit time_label\n")
    for t in range(T):
        fh.write("%d %.3f s t%02d\n" % (t, 0.5 * t, t))
with open("osk/feat.txt", "w") as fh:
    fh.write("feature_label x\n" + "".join("F%d %d\n" % (k, k) for k in range(F)))
rows = ["Subj Observation Condition Partition InputFile"]
for s in ["s1", "s2"]:
    for p in range(2):
        for c in conds:
            fn = "obs/%s_%d%s.1D" % (s, p, c)
            np.savetxt("osk/" + fn, rng.normal(size=(T, F)), fmt="%.6f")
            rows.append("%s o%d%s %s run%d %s" % (s, p, c, c, p, fn))
with open("osk/table.txt", "w") as fh:
    fh.write("\n".join(rows) + "\n")
PYEOF
"$BIN/Oskern" -dataTable osk/table.txt -time_axis osk/time.txt -feature_axis osk/feat.txt -prefix osk/out/r \
  -metric corr -quiet -model_series_out independent > out.txt 2> err.txt || { echo "FAIL Oskern run"; cat err.txt; exit 1; }
# Oskern's manifest names its conditions, so IS-RSA (whose matrices are
# subject by subject) refuses it; without that line its six matrices stand
# for subject-by-subject models of the six Quorrel subjects.
OSK=osk/out/r.model_series.1D
MAN=osk/out/r.subjects.1D
grep -v '^# condition_order:' $OSK > $MAN

RUN="-mask atlas.nii -dataTableFile table.txt -seed 11"
"$BIN/Quorrel" $RUN -model_series $OSK -prefix cond.nii > out.txt 2> err.txt && { echo "FAIL condition series in IS-RSA"; fail=1; }
grep -qF "Quorrel: -model_series '$OSK' names the conditions of its matrices" err.txt ||
  { echo "FAIL condition-series refusal"; cat err.txt; fail=1; }
"$BIN/Quorrel" $RUN -model_series $MAN -prefix ser.nii > out.txt 2> err.txt || { echo "FAIL series run"; cat err.txt; fail=1; }
grep -q "output is in long time x ROI form" out.txt || { echo "FAIL long-form hint"; cat out.txt; fail=1; }
grep -q "correlations among the models" err.txt && { echo "FAIL model correlations printed for a series"; fail=1; }
"$PY" - "$MAN" <<'PYEOF' || fail=1
import itertools, os, sys
import nibabel as nib
import numpy as np
from scipy import stats
sys.path.insert(0, os.path.join(os.environ["ORNU_SOURCE_ROOT"], "tests"))
from quorrel_oracle import bh, read_table
man = sys.argv[1]
mdir = os.path.dirname(man)
entries = [ln.split() for ln in open(man) if ln.strip() and not ln.startswith("#")][1:]
# Oskern writes dissimilarities (1 - r); against correlations each is 1 - D.
models = [1.0 - np.loadtxt(os.path.join(mdir, f)) for _, f in entries]
rows = read_table(".")
atlas = np.asarray(nib.load("atlas.nii").dataobj)
labels = sorted(int(v) for v in np.unique(atlas) if v > 0)
series = [np.asarray(nib.load(r["InputFile"]).dataobj, np.float64) for r in rows]
n = len(rows)
iu = np.triu_indices(n, 1)
perms = list(itertools.permutations(range(n)))
exp = []  # (time index, label, nvox, r, null r)
for t, M in enumerate(models):
    for lab in labels:
        m = atlas == lab
        nv = np.corrcoef(np.array([s[m].mean(axis=0) for s in series]))[iu]
        r = stats.spearmanr(nv, M[iu])[0]
        rk = np.array([stats.spearmanr(nv, M[np.ix_(p, p)][iu])[0] for p in perms])
        exp.append((t, lab, int(m.sum()), r, rk))
maxnull = np.max(np.array([np.abs(e[4]) for e in exp]), axis=0)  # one time x space family
text = open("ser.nii.rsa.1D").read().splitlines()
fail = 0
for want in ["# model_series: %s" % man, "# timepoints: %d (input order preserved; t#### maps to time_label)" % len(models),
             "# multiplicity: BH FDR and max-statistic FWE use one joint time x space family"]:
    if want not in text:
        print("FAIL report lacks %r" % want); fail = 1
head = [ln for ln in text if ln.startswith("#ROI")]
if not head or head[0].split()[1:] != ["label", "nvox", "time_index", "time_label", "effect", "stat", "p", "q",
                                       "pfwe", "z", "zfwe", "nsubj"]:
    print("FAIL long-form header: %s" % head); fail = 1
data = [ln.split() for ln in text if not ln.startswith("#") and ln.strip()]
if len(data) != len(exp):
    print("FAIL %d rows for %d time x ROI cells" % (len(data), len(exp))); sys.exit(1)
tol = 1e-5
p_lo = [np.mean(np.abs(e[4]) >= abs(e[3]) + tol) for e in exp]
p_hi = [np.mean(np.abs(e[4]) >= abs(e[3]) - tol) for e in exp]
q_lo, q_hi = bh(p_lo), bh(p_hi)
for k, (row, (t, lab, nvox, r, rk)) in enumerate(zip(data, exp)):
    f_lo = np.mean(maxnull >= abs(r) + tol)
    f_hi = np.mean(maxnull >= abs(r) - tol)
    got = dict(label=int(row[0]), nvox=int(row[2]), t=int(row[3]), tl=row[4], r=float(row[5]), p=float(row[7]),
               q=float(row[8]), pfwe=float(row[9]))
    checks = [("label", got["label"] == lab), ("nvox", got["nvox"] == nvox), ("time_index", got["t"] == t),
              ("time_label", got["tl"] == entries[t][0]), ("r", abs(got["r"] - r) < 2e-5),
              ("p", p_lo[k] - 1e-6 <= got["p"] <= p_hi[k] + 1e-6),
              ("q", q_lo[k] - 1e-5 <= got["q"] <= q_hi[k] + 1e-5),
              ("pfwe", f_lo - 1e-6 <= got["pfwe"] <= f_hi + 1e-6)]
    for name, ok in checks:
        if not ok:
            print("FAIL row %s %s: expected r=%.6f p in [%g,%g] q in [%g,%g] pfwe in [%g,%g]"
                  % (row, name, r, p_lo[k], p_hi[k], q_lo[k], q_hi[k], f_lo, f_hi)); fail = 1
# The dataset: r and Z per time point, then the ZFWE bricks; constant over each ROI.
img = np.asarray(nib.load("ser.nii").dataobj, np.float64).reshape(atlas.shape + (-1,))
if img.shape[-1] != 3 * len(models):
    print("FAIL dataset has %d sub-bricks for %d time points" % (img.shape[-1], len(models))); fail = 1
else:
    for t, lab, nvox, r, rk in exp:
        if np.max(np.abs(img[atlas == lab, 2 * t] - r)) > 2e-5:
            print("FAIL dataset r of time %d at ROI %d" % (t, lab)); fail = 1
sys.exit(fail)
PYEOF

# Header, comment and blank lines, a trailing comment, paths relative to the
# manifest's directory; a manifest named without a directory resolves
# against "."; a header-like row after the first data row is data.
cp osk/out/r_group_t0000.1D osk/out/r_group_t0001.1D osk/out/r_group_t0002.1D .
mkdir -p sub && cp r_group_t0000.1D r_group_t0001.1D sub/
printf '# my series\n\ntime MATRIXFILE\n  a  r_group_t0000.1D   # first\nb r_group_t0001.1D\n' > sub/m.txt
"$BIN/Quorrel" $RUN -model_series sub/m.txt -prefix rel.nii -nperm 0 -quiet > out.txt 2> err.txt \
  || { echo "FAIL relative-path manifest"; cat err.txt; fail=1; }
grep -v '^#' rel.nii.rsa.1D | awk '!s[$4 ":" $5]++ {printf "%s ", $4 ":" $5}' | grep -qx "0:a 1:b " \
  || { echo "FAIL relative-path rows"; cat rel.nii.rsa.1D; fail=1; }
grep -q "^# timepoints: 2 " rel.nii.rsa.1D || { echo "FAIL timepoints line"; fail=1; }
printf 'Time ModelFile\nt0 r_group_t0000.1D\nTime r_group_t0001.1D' > here.txt
"$BIN/Quorrel" $RUN -model_series here.txt -prefix here.nii -nperm 0 -quiet -no_dset > out.txt 2> err.txt \
  || { echo "FAIL manifest in the working directory"; cat err.txt; fail=1; }
grep -v '^#' here.nii.rsa.1D | awk '!s[$5]++ {printf "%s ", $5}' | grep -qx "t0 Time " \
  || { echo "FAIL header-like data row"; cat here.nii.rsa.1D; fail=1; }

# Malformed manifests and option conflicts: message | manifest text | extra options.
long=$("$PY" -c 'print("x" * 9000)')
printf 'a r_group_t0000.1D\n' > one.txt
: > empty.txt
printf 'a r_group_t0000.1D\nb\n' > short.txt
printf 'a r_group_t0000.1D extra\nb r_group_t0001.1D\n' > extra.txt
printf 'a r_group_t0000.1D\na r_group_t0001.1D\n' > repeat.txt
printf 'a r_group_t0000.1D\n%s r_group_t0001.1D\nc r_group_t0002.1D\n' "$long" > long.txt
printf 'a r_group_t0000.1D\nb missing.1D\n' > missing.txt
printf '# condition_order: a b a\na r_group_t0000.1D\nb r_group_t0001.1D\n' > repcond.txt
printf '# condition_order: a b\n#condition_order: b a\na r_group_t0000.1D\nb r_group_t0001.1D\n' > twocond.txt
printf 'a "r_group t0000.1D\nb r_group_t0001.1D\n' > quote.txt
n=0
while IFS='|' read -r msg args; do
  [ -z "$msg" ] && continue
  n=$((n + 1))
  # shellcheck disable=SC2086
  "$BIN/Quorrel" $RUN $args -prefix bad$n.nii -nperm 0 -quiet > out.txt 2> err.txt; rc=$?
  if [ $rc != 1 ] || ! grep -qF -- "$msg" err.txt; then
    echo "FAIL case $n [$args]: status $rc, expected '$msg'"; cat err.txt; fail=1
  fi
  [ -e bad$n.nii.rsa.1D ] && { echo "FAIL case $n wrote a report"; fail=1; }
done <<EOT
Quorrel: can't open -model_series file 'nofile.txt'|-model_series nofile.txt
Quorrel: -model_series 'one.txt' has 1 time point; need at least 2|-model_series one.txt
Quorrel: -model_series 'empty.txt' has 0 time points; need at least 2|-model_series empty.txt
Quorrel: -model_series 'short.txt' line 2 needs TIME_LABEL and MATRIX_FILE|-model_series short.txt
Quorrel: -model_series 'extra.txt' line 1 has extra text; time labels|-model_series extra.txt
Quorrel: -model_series 'repeat.txt' repeats time label 'a'|-model_series repeat.txt
Quorrel: -model_series 'long.txt' line 2 is too long|-model_series long.txt
missing.1D|-model_series missing.txt
Quorrel: -model_series 'repcond.txt' line 1 repeats condition 'a'|-model_series repcond.txt
Quorrel: -model_series 'twocond.txt' line 2: give one condition line naming every condition|-model_series twocond.txt
Quorrel: -model_series 'quote.txt' line 1 has a quote that is not closed|-model_series quote.txt
Quorrel: use either -model_series or -model_series_subjects, not both|-model_series one.txt -model_series_subjects paired one.txt
Quorrel: -model_series defines the complete ordered model set;|-model_series one.txt -model_mat m r_group_t0000.1D
Quorrel: -model_series defines the complete ordered model set;|-model_series one.txt -model sc score:absdiff
Quorrel: -model_series currently tests each time point separately|-model_series one.txt -model_joint
Quorrel: -model_series currently tests each time point separately|-model_series one.txt -ortvec score
EOT
[ $fail = 0 ] && echo "quorrel_model_series: Oskern manifest run agrees with numpy; $n manifest errors give their messages"
exit $fail
