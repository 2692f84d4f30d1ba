#!/bin/sh
# IS-RSA subject bootstraps of Quorrel end to end: percentile intervals of
# model values, joint and nuisance-adjusted coefficients, contrasts and
# commonality parts, and the centred paired superiority test of a contrast
# with its Monte-Carlo FWE, against a numpy/scipy computation that redraws
# the seeded resample tables itself; nested -boot_ci intervals, a contrast
# of two identical models, one subject per stratum, reproducibility, the
# result dataset, the memory check, and the option errors of these analyses.
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
ORACLE=${ORNU_SOURCE_ROOT:?}/tests/quorrel_boot_oracle.py
W=$(mktemp -d /tmp/quorrel_boot_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO ORNU_NO_OPTION_HINT=YES
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" "$ORACLE" make "$W" || exit 1
fail=0
T="-mask atlas.nii -dataTableFile table.txt -model sc score:absdiff -model grp group:match"
run() {  # run PREFIX ARGS...: a run that must succeed
  p=$1; shift
  "$BIN" $T "$@" -prefix "$p" > "$p.out" 2> "$p.err" || { echo "FAIL run $p: status $?"; cat "$p.err"; fail=1; }
}
check() {  # check PREFIX SEED KEYS...
  p=$1; shift
  "$PY" "$ORACLE" check "$W" "$p" "$@" || { echo "FAIL oracle for $p"; fail=1; }
}
has() {  # has FILE TEXT
  grep -qF -- "$2" "$1" || { echo "FAIL $1 lacks: $2"; fail=1; }
}

# Superiority contrast, commonality and model intervals (Pearson).
run all.nii -model_contrast sc-grp -contrast_hypothesis superiority -model_commonality sc,grp -metric pearson \
  -bootstrap 200 -nperm 300 -seed 11
check all.nii 11 boot=200 nperm=300 metric=pearson contrast=1 sup=1 comm=1
has all.nii.err "Quorrel: 300 centered paired subject-bootstrap draws for IS-RSA superiority"
has all.nii.err "Quorrel: 200 subject-bootstrap samples, 95% symmetric percentile CI"
has all.nii.err "Quorrel: contrast 'sc-grp' = sc - grp (centered paired subject-bootstrap superiority)"
has all.nii.rsa.1D "# contrast hypothesis: superiority"
has all.nii.rsa.1D "# contrast null construction: centered paired subject bootstrap; neural/A/B resampled together; duplicate-copy diagonal dyads omitted (equal-performance null)"
has all.nii.rsa.1D "# contrast tail calculation: Monte-Carlo (1 + exceedances)/(1 + draws); max-FWE uses synchronized centered draws over space"
has all.nii.rsa.1D "# bootstrap: 200   symmetric percentile CI: 95%"
grep -q "bootstrap strata" all.nii.rsa.1D && { echo "FAIL strata line without -block"; fail=1; }
grep -q "awk '{print \$10}' > all.nii_grp_r.1D" all.nii.out || { echo "FAIL plot hint column of the second model"; fail=1; }

# The dataset: 2M + M + 2D + D + 2K + K bricks, then 2(M + D + K) interval
# bricks (models, commonality, contrasts), each constant over its ROI and
# equal to the report.
"$PY" - <<'EOF' || fail=1
import numpy as np, nibabel as nib
vol = np.asarray(nib.load("all.nii").dataobj, float)
vol = vol.reshape(vol.shape[:3] + (-1,))
atlas = np.asarray(nib.load("atlas.nii").dataobj)
lines = open("all.nii.rsa.1D").read().splitlines()
head = [l for l in lines if l.startswith("#ROI")][0][1:].split()
rows = [l.split() for l in lines if l.strip() and not l.startswith("#")]
if vol.shape[-1] != 2 * 2 + 2 + 2 + 1 + 10 + 5 + 2 * (2 + 1 + 5):
    print("FAIL dataset has %d sub-bricks" % vol.shape[-1]); raise SystemExit(1)
names = ["sc", "grp", "uniq_sc", "uniq_grp", "common_sc_grp", "partialR2_sc", "partialR2_grp", "sc-grp"]
ext = "".join(e.get_content().decode("latin-1") for e in nib.load("all.nii").header.extensions)
labs = ext.split('atr_name="BRICK_LABS"')[1].split('"')[1].split("~")
if labs[24:] != [nm + end for nm in names for end in ("_bootLo", "_bootHi")]:
    print("FAIL interval brick labels: %s" % labs[24:]); raise SystemExit(1)
b = 24
for nm in names:
    for end in ("_bootLo", "_bootHi"):
        k = head.index(nm + end)
        for r in rows:
            got = vol[atlas == int(r[0]), b]
            if np.max(np.abs(got - float(r[k]))) > 2e-6:
                print("FAIL dataset brick %d (%s%s) at ROI %s" % (b, nm, end, r[0])); raise SystemExit(1)
        b += 1
EOF

# Spearman with strata: the bootstrap and superiority draws stay within
# the -block groups.
run blk.nii -model_contrast sc-grp -contrast_hypothesis superiority -bootstrap 150 -nperm 200 -seed 5 -block group -no_dset
check blk.nii 5 boot=150 nperm=200 contrast=1 sup=1 block=group
has blk.nii.err "Quorrel: 150 within-stratum subject-bootstrap samples, 95% symmetric percentile CI"
has blk.nii.rsa.1D "# bootstrap strata: group; within-stratum subject resampling; original stratum sizes preserved; not a cluster bootstrap"

# Under a circular-shift null the contrast is still the superiority test.
run ts.nii -model_contrast sc-grp -contrast_hypothesis superiority -null timeshift -bootstrap 40 -nperm 50 -seed 7 \
  -no_dset -quiet
check ts.nii 7 boot=40 nperm=50 contrast=1 sup=1

# Coefficient intervals: joint fits, nuisance-adjusted fits, both.
run jp.nii -model_joint -metric pearson -bootstrap 100 -nperm 50 -seed 3 -boot_ci 90 -no_dset -quiet
check jp.nii 3 boot=100 nperm=50 joint=1 metric=pearson ci=90
has jp.nii.rsa.1D "# bootstrap: 100   symmetric percentile CI: 90%"
run js.nii -model_joint -bootstrap 100 -nperm 50 -seed 3 -no_dset -quiet
check js.nii 3 boot=100 nperm=50 joint=1
run ov.nii -ortvec age -bootstrap 100 -nperm 50 -seed 4 -no_dset -quiet
check ov.nii 4 boot=100 nperm=50 ortvec=age
run ovj.nii -ortvec age -model_joint -bootstrap 100 -nperm 50 -seed 4 -no_dset -quiet
check ovj.nii 4 boot=100 nperm=50 ortvec=age joint=1

# Models that rank the subjects (nn, annak; a rating with ties) are ranked
# anew in every draw, for the model, contrast, commonality and joint
# intervals.
R="-mask atlas.nii -dataTableFile table.txt -model rt rating:nn -model ak rating:annak"
"$BIN" $R -model_contrast rt-ak -contrast_hypothesis alignment -model_commonality rt,ak -bootstrap 150 -nperm 0 \
  -seed 12 -prefix rk -no_dset -quiet > rk.out 2>&1 || { echo "FAIL rank-model run"; cat rk.out; fail=1; }
check rk 12 boot=150 models=rt,ak contrast=1 comm=1
"$BIN" $R -model_joint -bootstrap 150 -nperm 0 -seed 12 -prefix rkj -no_dset -quiet > rkj.out 2>&1 ||
  { echo "FAIL rank-model joint run"; cat rkj.out; fail=1; }
check rkj 12 boot=150 models=rt,ak joint=1

# Near the bound: 16 subjects whose regions follow their rating strongly
# (nn r about 0.9).  The limits held an nn model's r in 0.70-0.78 of
# simulated studies at 30-40 such subjects while the group's ranks stayed
# fixed in every draw (bench/coverage/isrsa_subjects.py).
mkdir -p bound && "$PY" - <<'EOF' || exit 1
import numpy as np, nibabel as nib
rng = np.random.default_rng(8)
atlas = np.repeat(np.arange(1, 5, dtype=np.int16), 2).reshape(4, 2, 1)
nib.save(nib.Nifti1Image(atlas, np.eye(4)), "bound/atlas.nii")
u, v = np.random.default_rng(17).standard_normal((2, 16))
rows = ["Subj score group age rating InputFile"]
for s in range(16):
    rt = rng.uniform()
    d = 8.0 * (rt * u + (1 - rt) * v) + rng.standard_normal((4, 2, 1, 16))
    nib.save(nib.Nifti1Image(d.astype(np.float32), np.eye(4)), "bound/s%d.nii" % s)
    rows.append("sub%d %.4f g%d %d %.5f s%d.nii" % (s, rng.uniform(), s % 2, rng.integers(20, 60), rt, s))
open("bound/table.txt", "w").write("\n".join(rows) + "\n")
EOF
(cd bound && "$BIN" -mask atlas.nii -dataTableFile table.txt -model rt rating:nn -model sc score:absdiff \
  -model_contrast rt-sc -contrast_hypothesis alignment -model_commonality rt,sc -bootstrap 200 -nperm 0 -seed 5 \
  -no_dset -quiet -prefix b > b.out 2>&1) || { echo "FAIL run bound"; cat bound/b.out; fail=1; }
"$PY" "$ORACLE" check "$W/bound" b 5 boot=200 models=rt,sc contrast=1 comm=1 || { echo "FAIL oracle for bound"; fail=1; }

# Commonality and contrast intervals without relabelling (-nperm 0).
run np0.nii -model_commonality sc,grp -model_contrast sc-grp -contrast_hypothesis alignment -bootstrap 100 \
  -nperm 0 -seed 8 -no_dset -quiet
check np0.nii 8 boot=100 comm=1 contrast=1

# Commonality limits hold their own estimate: 8 subjects without any
# effect over 40 regions, where the draws of a part lie above its estimate
# at some regions (the percentiles alone would miss it).
mkdir -p hold && "$PY" - <<'EOF' || exit 1
import numpy as np, nibabel as nib
rng = np.random.default_rng(31)
atlas = np.repeat(np.arange(1, 41, dtype=np.int16), 4).reshape(40, 2, 2)
nib.save(nib.Nifti1Image(atlas, np.eye(4)), "hold/atlas.nii")
rows = ["Subj score group age InputFile"]
for s in range(8):
    nib.save(nib.Nifti1Image(rng.standard_normal((40, 2, 2, 12)).astype(np.float32), np.eye(4)), "hold/s%d.nii" % s)
    rows.append("sub%d %.4f g%d %d s%d.nii" % (s, rng.uniform(), s % 2, rng.integers(20, 60), s))
open("hold/table.txt", "w").write("\n".join(rows) + "\n")
EOF
(cd hold && "$BIN" -mask atlas.nii -dataTableFile table.txt -model sc score:absdiff -model ag age:absdiff \
  -model_commonality sc,ag -bootstrap 200 -nperm 0 -seed 3 -no_dset -quiet -prefix hold.nii > hold.out 2>&1) ||
  { echo "FAIL run hold"; cat hold/hold.out; fail=1; }
"$PY" "$ORACLE" check "$W/hold" hold.nii 3 boot=200 comm=1 models=sc,ag excludes=1 || { echo "FAIL oracle for hold"; fail=1; }

# A group below the size from which an interval held the truth in 0.90 of
# simulated studies is warned once, naming the interval and both sizes: the
# neighbour rule's -loo limits, not the AnnaK rule's; of classic RSA's
# limits at 10 subjects only the commonality parts' (measured from 12).
"$BIN" $T -loo -bootstrap 100 -nperm 20 -seed 2 -no_dset -quiet -prefix szn > szn.out 2>&1 || { echo "FAIL run szn"; fail=1; }
has szn.out "Quorrel: -loo -bootstrap limits (neighbour rule) held the truth in 90% of simulated studies only from 16 subjects; this group has 6"
"$BIN" -mask atlas.nii -dataTableFile table.txt -model ak score:annak -loo -bootstrap 100 -nperm 20 -seed 2 -no_dset \
  -quiet -prefix sza > sza.out 2>&1 || { echo "FAIL run sza"; fail=1; }
grep -q "loo -bootstrap limits" sza.out && { echo "FAIL the AnnaK -loo limits are warned"; fail=1; }
mkdir -p csz && "$PY" - <<'EOF' || exit 1
import numpy as np, nibabel as nib
rng = np.random.default_rng(4)
nib.save(nib.Nifti1Image(np.ones((2, 2, 2), np.int16), np.eye(4)), "csz/atlas.nii")
np.savetxt("csz/cat.1D", np.kron(np.eye(2), np.ones((3, 3))), fmt="%g")
np.savetxt("csz/pos.1D", 1 - np.abs(np.subtract.outer(range(6), range(6))) / 6, fmt="%g")
rows = ["Subj InputFile"]
for s in range(10):
    nib.save(nib.Nifti1Image(rng.standard_normal((2, 2, 2, 6)).astype(np.float32), np.eye(4)), "csz/s%d.nii" % s)
    rows.append("sub%d s%d.nii" % (s, s))
open("csz/table.txt", "w").write("\n".join(rows) + "\n")
EOF
(cd csz && "$BIN" -mode RSA -mask atlas.nii -dataTableFile table.txt -model_mat cat cat.1D -model_mat pos pos.1D \
  -model_contrast cat-pos -model_commonality cat,pos -bootstrap 100 -nperm 20 -seed 2 -no_dset -quiet -prefix c \
  > c.out 2>&1) || { echo "FAIL run csz"; cat csz/c.out; fail=1; }
[ "$(grep -c "simulated studies" csz/c.out)" = 1 ] || { echo "FAIL classic size warnings"; cat csz/c.out; fail=1; }
has csz/c.out "Quorrel: classic -bootstrap limits of -model_commonality parts held the truth in 90% of simulated studies only from 12 subjects; this group has 10 (at 8 subjects as few as 0.87 held it)"

# A model rebuilt at every ROI from other datasets: its intervals and the
# superiority test use the ROI's own model.
"$PY" - <<'EOF' || exit 1
import nibabel as nib, numpy as np
g = np.random.default_rng(3)
for k in range(6):
    a = np.asarray(nib.load("s%d.nii" % k).dataobj) + 0.5 * g.standard_normal((6, 5, 4, 12))
    im = nib.Nifti1Image(a.astype(np.float32), np.eye(4)); im.header.set_slope_inter(1, 0); nib.save(im, "m%d.nii" % k)
rows = [l.split() for l in open("table.txt") if l.strip()]
rows[0].append("Other")
for k, r in enumerate(rows[1:]): r.append("m%d.nii" % k)
open("tm.txt", "w").write("".join(" ".join(r) + "\n" for r in rows))
EOF
"$BIN" -mask atlas.nii -dataTableFile tm.txt -model_dset oth Other -model sc score:absdiff -model_contrast oth-sc \
  -contrast_hypothesis superiority -bootstrap 80 -nperm 60 -seed 17 -prefix ds -no_dset -quiet > ds.out 2> ds.err \
  || { echo "FAIL -model_dset run"; cat ds.err; fail=1; }
check ds 17 boot=80 nperm=60 models=oth,sc contrast=1 sup=1 table=tm.txt

# Three-model commonality intervals (the seven regions).
"$BIN" $T -model ag age:absdiff -model_commonality sc,grp,ag -metric pearson -bootstrap 100 -nperm 20 -seed 13 \
  -prefix c3 -no_dset -quiet > c3.out 2> c3.err || { echo "FAIL three-model run"; cat c3.err; fail=1; }
check c3 13 boot=100 nperm=20 metric=pearson comm3=1 models=sc,grp,ag

# A model series: interval columns of the long time x ROI form.
"$PY" - <<'EOF' || exit 1
import numpy as np
rng = np.random.default_rng(5)
with open("man.txt", "w") as f:
    f.write("Time ModelFile\n")
    for t in range(3):
        x = rng.normal(size=(6, 3))
        np.savetxt("ms%d.1D" % t, np.sqrt(((x[:, None] - x[None]) ** 2).sum(-1)), fmt="%.6f")
        f.write("t%d ms%d.1D\n" % (t, t))
EOF
"$BIN" -mask atlas.nii -dataTableFile table.txt -model_series man.txt -bootstrap 60 -nperm 20 -seed 6 -prefix ms \
  -no_dset -quiet > ms.out 2> ms.err || { echo "FAIL model-series run"; cat ms.err; fail=1; }
grep -q "^#ROI .* zfwe *bootLo *bootHi *nsubj$" ms.rsa.1D || { echo "FAIL model-series interval header"; fail=1; }
"$PY" "$ORACLE" series "$W" ms 6 60 man.txt || fail=1

# Same draws, narrower level: every 50% interval lies inside the 95% one.
run w95.nii -model_contrast sc-grp -contrast_hypothesis alignment -bootstrap 300 -nperm 0 -seed 21 -no_dset -quiet
run w50.nii -model_contrast sc-grp -contrast_hypothesis alignment -bootstrap 300 -nperm 0 -seed 21 -boot_ci 50 \
  -no_dset -quiet
"$PY" "$ORACLE" nested "$W" w95.nii w50.nii || { echo "FAIL nested intervals"; fail=1; }
# The same seed gives the same report.
run w95b.nii -model_contrast sc-grp -contrast_hypothesis alignment -bootstrap 300 -nperm 0 -seed 21 -no_dset -quiet
sed 1d w95.nii.rsa.1D > a.txt; sed 1d w95b.nii.rsa.1D > b.txt
cmp -s a.txt b.txt || { echo "FAIL same seed, different report"; fail=1; }

# Two identical models: the difference is 0 in every draw, so no draw is
# closer than the observed value and p = (N + 1) / (N + 1) = 1, the
# interval [0, 0].
"$BIN" -mask atlas.nii -dataTableFile table.txt -model sc score:absdiff -model sd score:absdiff \
  -model_contrast sc-sd -contrast_hypothesis superiority -bootstrap 50 -nperm 40 -seed 2 -prefix same -no_dset -quiet \
  > same.out 2> same.err || { echo "FAIL identical-model run"; cat same.err; fail=1; }
"$PY" - <<'EOF' || fail=1
lines = open("same.rsa.1D").read().splitlines()
head = [l for l in lines if l.startswith("#ROI")][0][1:].split()
for r in [l.split() for l in lines if l.strip() and not l.startswith("#")]:
    v = {h: float(r[head.index(h)]) for h in ("sc-sd_diff", "sc-sd_p", "sc-sd_pfwe", "sc-sd_bootLo", "sc-sd_bootHi")}
    if v != {"sc-sd_diff": 0.0, "sc-sd_p": 1.0, "sc-sd_pfwe": 1.0, "sc-sd_bootLo": 0.0, "sc-sd_bootHi": 0.0}:
        print("FAIL identical models:", v); raise SystemExit(1)
EOF

# One subject per stratum: every resample is the sample itself, so every
# interval is the observed value, and no superiority draw reaches the
# observed difference: p = pfwe = 1 / (N + 1), never 0.
run one.nii -model_contrast sc-grp -contrast_hypothesis superiority -bootstrap 20 -nperm 30 -block Subj -seed 3 \
  -no_dset -quiet
"$PY" - <<'EOF' || fail=1
lines = open("one.nii.rsa.1D").read().splitlines()
head = [l for l in lines if l.startswith("#ROI")][0][1:].split()
for r in [l.split() for l in lines if l.strip() and not l.startswith("#")]:
    v = lambda h: float(r[head.index(h)])
    for nm, eff in (("sc", "sc_r"), ("grp", "grp_r"), ("sc-grp", "sc-grp_diff")):
        if not v(nm + "_bootLo") == v(nm + "_bootHi") == v(eff):
            print("FAIL identity resamples: %s interval is not its value" % nm); raise SystemExit(1)
    if abs(v("sc-grp_p") - 1 / 31) > 1e-6 or abs(v("sc-grp_pfwe") - 1 / 31) > 1e-6:
        print("FAIL identity resamples: superiority p %g pfwe %g" % (v("sc-grp_p"), v("sc-grp_pfwe"))); raise SystemExit(1)
EOF

# Superiority with -nperm 0: a point estimate only.
run pt.nii -model_contrast sc-grp -contrast_hypothesis superiority -nperm 0 -seed 4 -no_dset
has pt.nii.err "Quorrel: contrast 'sc-grp' = sc - grp (superiority point estimate; no inference)"
has pt.nii.rsa.1D "# contrast null construction: none (-nperm 0; point estimate only)"
grep -q "centered paired" pt.nii.err && { echo "FAIL superiority draws with -nperm 0"; fail=1; }
grep -q "_pfwe\|_boot" pt.nii.rsa.1D && { echo "FAIL -nperm 0 report has pfwe or interval columns"; fail=1; }
"$PY" - <<'EOF' || fail=1
lines = open("pt.nii.rsa.1D").read().splitlines()
head = [l for l in lines if l.startswith("#ROI")][0][1:].split()
for r in [l.split() for l in lines if l.strip() and not l.startswith("#")]:
    d, p = float(r[head.index("sc-grp_diff")]), float(r[head.index("sc-grp_p")])
    want = -float(r[head.index("sc_r")]) - float(r[head.index("grp_r")])  # sc, a distance, enters as -r
    if p != -1 or abs(d - want) > 2e-6:
        print("FAIL superiority point estimate: diff %g (want %g) p %g" % (d, want, p)); raise SystemExit(1)
EOF

# A searchlight run: one ordered interval inside [-1, 1] per centre.
"$BIN" -mask slmask.nii -dataTableFile table.txt -model sc score:absdiff -searchlight 1.5 -bootstrap 40 -nperm 30 \
  -seed 9 -prefix sl -no_dset -quiet > sl.out 2> sl.err || { echo "FAIL searchlight run"; cat sl.err; fail=1; }
"$PY" - <<'EOF' || fail=1
lines = open("sl.rsa.1D").read().splitlines()
head = [l for l in lines if l.startswith("#ROI")][0][1:].split()
rows = [l.split() for l in lines if l.strip() and not l.startswith("#")]
lo, hi = head.index("sc_bootLo"), head.index("sc_bootHi")
if len(rows) != 12 or any(not (-1 <= float(r[lo]) <= float(r[hi]) <= 1) for r in rows):
    print("FAIL searchlight intervals"); raise SystemExit(1)
EOF

# The searchlight memory check counts the bootstrap table and draw store:
# 10^8 draws of 6 subjects add 6 x 4 bytes per draw to the table and 4 to
# each worker's draw store (2.608 GiB on one worker, 3.725 GiB on four: the
# searchlight's centres run side by side), and the run stops at the check
# before anything is drawn.
for th in 1 4; do
  for b in 0 100000000; do
    ORNU_NUM_THREADS=$th "$BIN" -mask slmask.nii -dataTableFile table.txt -model sc score:absdiff -searchlight 1.5 \
      -bootstrap $b -nperm 0 -seed 9 -memory_limit 1e-9 -no_dset -prefix mem$b > mem$b.$th.out 2> mem$b.$th.err
    grep -q "acknowledge the risk" mem$b.$th.err || { echo "FAIL memory stop with -bootstrap $b"; cat mem$b.$th.err; fail=1; }
  done
done
"$PY" - <<'EOF' || fail=1
import re
for th in (1, 4):
    peak = [float(re.search(r"estimated peak ([0-9.]+) GiB", open("mem%s.%d.err" % (b, th)).read()).group(1))
            for b in (0, 100000000)]
    if abs(peak[1] - peak[0] - (24 + 4 * th) * 1e8 / 2 ** 30) > 0.003:
        print("FAIL bootstrap memory term at %d threads: peaks %s" % (th, peak)); raise SystemExit(1)
EOF

# Option errors: message on standard error, status 1.
while IFS='|' read -r want args; do
  [ -z "$want" ] && continue
  eval "set -- $args"
  "$BIN" "$@" > err.out 2> err.txt < /dev/null
  rc=$?
  if [ $rc != 1 ] || ! grep -qF -- "$want" err.txt; then
    echo "FAIL [$args]: status $rc, wanted \"$want\""; cat err.txt; fail=1
  fi
done <<EOT
Quorrel: need an argument after -bootstrap|$T -bootstrap
Quorrel: -bootstrap needs at least 20 samples (or use 0 to disable)|$T -bootstrap 1
Quorrel: -bootstrap value '-1' is not an integer in [0,2147483647]|$T -bootstrap -1
Quorrel: need an argument after -boot_ci|$T -bootstrap 20 -boot_ci
Quorrel: -boot_ci must be greater than 0 and less than 100|$T -bootstrap 20 -boot_ci 100
Quorrel: -boot_ci must be greater than 0 and less than 100|$T -bootstrap 20 -boot_ci 0
Quorrel: -boot_ci changes a bootstrap interval; also give|$T -boot_ci 80
Quorrel: need superiority, alignment, or legacy after -contrast_hypothesis|$T -contrast_hypothesis
Quorrel: cannot build 1073741824 valid paired subject-bootstrap null draws|$T -model_contrast sc-grp -contrast_hypothesis superiority -nperm 1073741824 -quiet -prefix big
Quorrel: -cond_bootstrap resamples the condition axis and requires|$T -cond_bootstrap 20
Quorrel: -block column 'nosuch' is not in the data table|$T -bootstrap 20 -block nosuch -prefix nb
EOT
exit $fail
