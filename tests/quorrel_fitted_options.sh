#!/bin/sh
# Option errors of Quorrel's fitted component models (-model_fit,
# -fit_ridge, -fit_condfold and fitted-model contrasts): each case prints
# its message and exits with status 1 before a report is written; the
# help names the metric the fits need.
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
ORACLE=${ORNU_SOURCE_ROOT:?}/tests/quorrel_fitted_oracle.py
W=$(mktemp -d /tmp/quorrel_fitted_opt_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" "$ORACLE" make "$W" || exit 1
fail=0
R="-mask atlas.nii -dataTableFile table.txt -model_mat a ma.1D -model_mat b mb.1D -model_mat c mc.1D -nperm 0"
P="$R -metric pearson"
LONG=$(printf 'n%.0s' $(seq 128))
echo x > folds.txt

# expected message | arguments
while IFS='|' read -r want args; do
  [ -z "$want" ] && continue
  eval "set -- $args"
  "$BIN" "$@" -prefix e > out.txt 2> err.txt < /dev/null; rc=$?
  if [ $rc != 1 ] || ! grep -qF -- "$want" err.txt || [ -e e.rsa.1D ]; then
    echo "FAIL [$args]: status $rc, wanted \"$want\""; cat err.txt; fail=1
  fi
  rm -f e.rsa.1D
done <<EOT
Quorrel: -fit_ridge was given without a -model_fit request|$P -fit_ridge 0.1
Quorrel: -fit_condfold was given without a -model_fit request|$P -fit_condfold folds.txt
Quorrel: -model_fit requires '-metric pearson'.  Fitted component|$R -model_fit f=a,b
Quorrel: -model_fit is a constrained component-mixture model and|$P -model_fit f=a,b -model_joint
Quorrel: -model_fit currently uses the complete nested label null;|-mask atlas.nii -dataTableFile table.txt -model_mat a ma.1D -metric pearson -model_fit f=a,b -null timeshift
Quorrel: -model_fit needs at least 3 subjects for held-subject fitting|-mask atlas.nii -dataTable Subj InputFile s1 s0.nii s2 s1.nii -model_mat a ma.1D -metric pearson -model_fit f=a,b
Quorrel: -fit_condfold applies only to classic '-mode RSA'.|$P -model_fit f=a,b -fit_condfold folds.txt
Quorrel: seed connectivity is one seed-to-target effect.|-mask atlas.nii -dataTableFile table.txt -seed_mask atlas.nii -seed_roi 1 -metric pearson -model_fit f=a,b
Quorrel: -model_fit 'fab' must be NAME=A,B,...|$P -model_fit fab
Quorrel: -model_fit '=a,b' must be NAME=A,B,...|$P -model_fit =a,b
Quorrel: -model_fit 'f=' must be NAME=A,B,...|$P -model_fit f=
Quorrel: -model_fit 'f=a=b' must be NAME=A,B,...|$P -model_fit f=a=b
Quorrel: invalid or overlong fitted-model name 'f,g'|$P -model_fit f,g=a,b
Quorrel: invalid or overlong fitted-model name '$LONG'|$P -model_fit $LONG=a,b
Quorrel: fitted-model name 'c' duplicates component model 'c'|$P -model_fit c=a,b
Quorrel: fitted-model name 'f' was requested twice|$P -model_fit f=a,b -model_fit f=b,c
Quorrel: -model_fit 'f=,,' needs at least two components|$P -model_fit f=,,
Quorrel: -model_fit 'f=a' needs at least two components|$P -model_fit f=a
Quorrel: -model_fit 'f=a,zz' names unknown component 'zz'|$P -model_fit f=a,zz
Quorrel: -model_fit 'f=a,,a' repeats component 'a'|$P -model_fit f=a,,a
Quorrel: -model_fit 'f=sc,a' mixes similarity and distance components.|$P -model sc score:absdiff -model_fit f=sc,a
Quorrel: -model_contrast 'a-f' mixes a fixed-model association with a|$P -model_fit f=a,b -model_contrast a-f
Quorrel: -model_contrast 'f-b' mixes a fixed-model association with a|$P -model_fit f=a,b -model_contrast f-b
Quorrel: -model_contrast 'f-zz' must be 'A-B' where A and B are|$P -model_fit f=a,b -model_contrast f-zz
Known models: a, b, c, f, g|$P -model_fit f=a,b -model_fit g=b,c -model_contrast f-f
EOT
# the help says what the first refusal says
"$BIN" -help 2> /dev/null | grep -q -- '-model_fit N=A,B,.*needs -metric pearson' || {
  echo "FAIL -help does not say that -model_fit needs -metric pearson"; fail=1; }
exit $fail
