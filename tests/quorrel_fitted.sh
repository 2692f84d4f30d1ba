#!/bin/sh
# Fitted component models of Quorrel (-model_fit) end to end in IS-RSA:
# accuracies, weights, p, q and pFWE over all 720 relabellings of 6
# subjects, fitted contrasts by shared relabelling and by the paired
# outer-subject bootstrap, -nperm 0, the ridge penalty, report lines and
# dataset sub-bricks, against an independent numpy/scipy nested fit.
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
ORACLE=${ORNU_SOURCE_ROOT:?}/tests/quorrel_fitted_oracle.py
W=$(mktemp -d /tmp/quorrel_fitted_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" "$ORACLE" make "$W" || exit 1
fail=0
RUN="-mask atlas.nii -dataTableFile table.txt -model_mat a ma.1D -model_mat b mb.1D -model_mat c mc.1D -metric pearson -seed 3"
has() { grep -qF -- "$2" "$1" || { echo "FAIL $1 lacks: $2"; fail=1; }; }

# Three fitted models and a contrast under the shared relabelling null.
"$BIN" $RUN -model_fit fA=a,b -model_fit fB=b,c -model_fit fC=a,c -model_contrast fA-fB -contrast_hypothesis alignment \
  -prefix f1 > out.txt 2> err.txt || { echo "FAIL main run: status $?"; cat err.txt; fail=1; }
CONTRASTS="fA-fB" "$PY" "$ORACLE" check "$W" f1 "fA=a,b;fB=b,c;fC=a,c" || fail=1
has err.txt "Quorrel: fitted model 'fA': 2 nonnegative components, ridge 0.01;
       leave-one-subject-out weights and held-subject scoring"
has f1.rsa.1D "# fitted models: nonnegative ridge components; ridge 0.01; leave-one-subject-out fit and scoring"
has f1.rsa.1D "# fitted null: joint subject-label relabeling; the complete nested fit is repeated per relabeling"
has f1.rsa.1D "# fitted contrasts: paired mean held-fold Fisher-z accuracy differences; same folds valid for both models"
has f1.rsa.1D "# fitted contrast null construction: same shared relabeling and complete refit for both models"
has f1.rsa.1D "# contrast null construction: shared subject-label/temporal relabeling (sharp alignment null"
has f1+orig.HEAD "a_r~a_Z~b_r~b_Z~c_r~c_Z~a_ZFWE~b_ZFWE~c_ZFWE~fA_cvR~fA_cvZ~fB_cvR~fB_cvZ~fC_cvR~fC_cvZ~fA_cvZFWE~fB_cvZFWE~fC_cvZFWE~fA_w_a~fA_w_b~fB_w_b~fB_w_c~fC_w_a~fC_w_c~fA-fB_cvDiff~fA-fB_cvZdiff~fA-fB_cvZdiffFWE~"

# A three-component fit with a large ridge; the legacy-hypothesis warning.
"$BIN" $RUN -model_fit fA=a,b -model_fit fB=a,,b,c -fit_ridge 0.5 -model_contrast fA-fB -prefix f2 \
  > out.txt 2> err.txt || { echo "FAIL ridge run: status $?"; cat err.txt; fail=1; }
RIDGE=0.5 CONTRASTS="fA-fB" "$PY" "$ORACLE" check "$W" f2 "fA=a,b;fB=a,b,c" || fail=1
has err.txt "Quorrel: -model_contrast is using -contrast_hypothesis legacy;"
has f2.rsa.1D "# contrast null construction: legacy mode-dependent relabeling/sign-flip behavior"
has f2.rsa.1D "ridge 0.5;"

# -nperm 0 with plain nonnegative least squares: point estimates, p = q =
# -1, no FWE columns or sub-bricks, FZ words.
"$BIN" $RUN -model_fit fA=a,b -model_fit fB=a,b,c -fit_ridge 0 -model_contrast fA-fB -nperm 0 -quiet -prefix f3 \
  > out.txt 2> err.txt || { echo "FAIL -nperm 0 run: status $?"; cat err.txt; fail=1; }
RIDGE=0 CONTRASTS="fA-fB" "$PY" "$ORACLE" check "$W" f3 "fA=a,b;fB=a,b,c" 0 || fail=1
grep -q "cvPfwe" f3.rsa.1D && { echo "FAIL -nperm 0 report has cvPfwe"; fail=1; }
has f3.rsa.1D "repeated per relabeling (point estimates only)"
has f3.rsa.1D "complete refit for both models (point estimates only)"
has f3+orig.HEAD "c_FZ~fA_cvR~fA_cvFZ~fB_cvR~fB_cvFZ~fA_w_a~fA_w_b~fB_w_a~fB_w_b~fB_w_c~fA-fB_cvDiff~fA-fB_cvFZdiff~"
"$PY" - <<'PYEOF' || fail=1
# The -nperm 0 contrast is the difference of the clipped Fisher z accuracies.
import numpy as np
lines = open("f3.rsa.1D").read().splitlines()
head = [l for l in lines if l.startswith("#ROI")][0][1:].split()
for r in (l.split() for l in lines if not l.startswith("#")):
    v = dict(zip(head, r))
    d = np.arctanh(float(v["fA_cvR"])) - np.arctanh(float(v["fB_cvR"]))
    if abs(d - float(v["fA-fB_cvDiff"])) > 5e-5:
        print("FAIL -nperm 0 cvDiff", v["fA-fB_cvDiff"], d); raise SystemExit(1)
PYEOF

# Superiority: the centred paired outer-subject bootstrap of fold scores.
"$BIN" $RUN -model_fit fA=a,b -model_fit fB=b,c -model_contrast fA-fB -contrast_hypothesis superiority -nperm 2000 \
  -prefix f4 > out.txt 2> err.txt || { echo "FAIL superiority run: status $?"; cat err.txt; fail=1; }
CONTRASTS="fA-fB" "$PY" "$ORACLE" super "$W" f4 "fA=a,b;fB=b,c" 2000 || fail=1
has err.txt "Quorrel: 2000 centered paired outer-subject bootstrap draws for fitted-model superiority"
has f4.rsa.1D "# fitted contrast null construction: centered paired outer-subject bootstrap of common-valid held-fold effects (equal-performance null)"
has f4.rsa.1D "# fitted contrast tail calculation: Monte-Carlo (1 + exceedances)/(1 + draws)"
grep -q "# fitted null:" f4.rsa.1D && { echo "FAIL superiority report has the fitted-null line"; fail=1; }
"$BIN" $RUN -model_fit fA=a,b -model_fit fB=b,c -model_contrast fA-fB -contrast_hypothesis superiority -nperm 0 \
  -quiet -prefix f5 > out.txt 2> err.txt || { echo "FAIL superiority -nperm 0 run: status $?"; cat err.txt; fail=1; }
has f5.rsa.1D "# fitted contrast null construction: none (-nperm 0; point estimate only)"

# Contrast names with '-': the longest fitted A that yields a pair wins.
"$BIN" $RUN -model_fit x=a,b -model_fit x-y=a,c -model_fit y=b,c -model_contrast x-y-y -nperm 0 -quiet -prefix f6 \
  > out.txt 2> err.txt || { echo "FAIL hyphen run: status $?"; cat err.txt; fail=1; }
"$PY" - <<'PYEOF' || fail=1
import numpy as np
lines = open("f6.rsa.1D").read().splitlines()
head = [l for l in lines if l.startswith("#ROI")][0][1:].split()
for r in (l.split() for l in lines if not l.startswith("#")):
    v = dict(zip(head, r))
    d = np.arctanh(float(v["x-y_cvR"])) - np.arctanh(float(v["y_cvR"]))
    if abs(d - float(v["x-y-y_cvDiff"])) > 5e-5:
        print("FAIL x-y-y is not (x-y) - y", v["x-y-y_cvDiff"], d); raise SystemExit(1)
PYEOF

# The same rule for fixed models: with models a, a-b and c, a-b-c pairs
# a-b with c and a-c pairs a with c.
"$BIN" $RUN -model_mat a-b mb.1D -model_contrast a-b-c -model_contrast a-c -nperm 0 -quiet -prefix f10 \
  > out.txt 2> err.txt || { echo "FAIL fixed hyphen run: status $?"; cat err.txt; fail=1; }
"$PY" - <<'PYEOF' || fail=1
lines = open("f10.rsa.1D").read().splitlines()
head = [l for l in lines if l.startswith("#ROI")][0][1:].split()
for r in (l.split() for l in lines if not l.startswith("#")):
    v = {k: float(x) for k, x in zip(head, r) if k not in ("ROI", "label")}
    if abs(v["a-b_r"] - v["c_r"] - v["a-b-c_diff"]) > 2e-5 or abs(v["a_r"] - v["c_r"] - v["a-c_diff"]) > 2e-5:
        print("FAIL fixed contrasts with '-' in a name", r); raise SystemExit(1)
PYEOF

# A searchlight run: every centre's fits against the oracle.
"$PY" -c "
import sys; sys.path.insert(0, '$(dirname "$ORACLE")'); import quorrel_oracle as q; q.make_sl_mask('.')"
"$BIN" -mask slmask.nii -searchlight 1 -dataTableFile table.txt -model_mat a ma.1D -model_mat b mb.1D -metric pearson \
  -model_mat c mc.1D -model_fit fA=a,b -model_fit fB=b,c -model_contrast fA-fB -contrast_hypothesis alignment -seed 4 \
  -no_dset -quiet -prefix f9 > out.txt 2> err.txt || { echo "FAIL searchlight run: status $?"; cat err.txt; fail=1; }
SEARCHLIGHT=1 CONTRASTS="fA-fB" "$PY" "$ORACLE" check "$W" f9 "fA=a,b;fB=b,c" || fail=1

# A component without spread makes every fold invalid: accuracy 0, zero
# weights, p 1 (every relabelling ties the observed 0).
"$PY" -c "
import numpy as np; m = np.full((6, 6), 0.5); np.fill_diagonal(m, 1); np.savetxt('k.1D', m)"
"$BIN" $RUN -model_mat k k.1D -model_fit fk=a,k -nperm 100 -quiet -prefix f8 > out.txt 2> err.txt ||
  { echo "FAIL constant-component run: status $?"; cat err.txt; fail=1; }
"$PY" - <<'PYEOF' || fail=1
lines = open("f8.rsa.1D").read().splitlines()
head = [l for l in lines if l.startswith("#ROI")][0][1:].split()
for r in (l.split() for l in lines if not l.startswith("#")):
    v = dict(zip(head, r))
    if [float(v[k]) for k in ("fk_cvR", "fk_cvP", "fk_w_a", "fk_w_k")] != [0, 1, 0, 0]:
        print("FAIL constant component row", v); raise SystemExit(1)
PYEOF

# A component rebuilt at every ROI from another modality (smoke: finite
# accuracies and weights that sum to at most 1).
"$PY" -c "
import nibabel as nib, numpy as np
g = np.random.default_rng(3)
for k in range(6):
    a = np.asarray(nib.load('s%d.nii' % k).dataobj) + 0.5 * g.standard_normal((6, 5, 4, 12))
    im = nib.Nifti1Image(a.astype(np.float32), np.eye(4)); im.header.set_slope_inter(1, 0); nib.save(im, 'm%d.nii' % k)
rows = [l.split() for l in open('table.txt') if l.strip()]
rows[0].insert(3, 'Other')
for k, r in enumerate(rows[1:]): r.insert(3, 'm%d.nii' % k)
open('tm.txt', 'w').write(''.join(' '.join(r) + '\\n' for r in rows))"
"$BIN" -mask atlas.nii -dataTableFile tm.txt -model_dset oth Other -model_mat a ma.1D -metric pearson -model_fit fo=oth,a \
  -nperm 50 -seed 2 -quiet -prefix f7 > out.txt 2> err.txt || { echo "FAIL dataset-model fit: status $?"; cat err.txt; fail=1; }
"$PY" - <<'PYEOF' || fail=1
import numpy as np
lines = open("f7.rsa.1D").read().splitlines()
head = [l for l in lines if l.startswith("#ROI")][0][1:].split()
for r in (l.split() for l in lines if not l.startswith("#")):
    v = dict(zip(head, r))
    acc, w = float(v["fo_cvR"]), float(v["fo_w_oth"]) + float(v["fo_w_a"])
    if not (np.isfinite(acc) and -1 <= acc <= 1 and -1e-6 <= w <= 1 + 1e-5 and 0 < float(v["fo_cvP"]) <= 1):
        print("FAIL dataset-model fit row", r); raise SystemExit(1)
PYEOF
exit $fail
