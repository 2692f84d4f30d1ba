#!/bin/sh
# The option rules that involve -loo: each case prints its message on
# standard error and exits with status 1 (a table of cases).
set -u
BIN=${ORNU_BIN:?}/Quorrel
W=$(mktemp -d /tmp/quorrel_loso_options_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" || exit 1
fail=0

# The cross-option rules come before any input is opened.
T="-mask m -dataTable Subj InputFile s1 a.nii s2 b.nii"
# expected first line of the message | arguments
while IFS='|' read -r want args; do
  [ -z "$want" ] && continue
  eval "set -- $args"
  "$BIN" "$@" > out.txt 2> err.txt < /dev/null
  rc=$?
  if [ $rc != 1 ] || ! grep -qF -- "** FATAL ERROR: $want" err.txt; then
    echo "FAIL [$args]: status $rc, wanted \"$want\""; cat err.txt; fail=1
  fi
done <<EOT
Quorrel: -loo predicts subject variables and therefore|$T -mode RSA -model_mat a b.1D -loo
Quorrel: seed connectivity is one seed-to-target effect.|$T -seed_mask s -loo
Quorrel: '-null phase' does not yet define commonality or LOO|$T -null phase -model_mat a b.1D -loo
Quorrel: '-null timeshift' does not yet define commonality or|$T -null timeshift -model_mat a b.1D -loo
Quorrel: run-resolved separate/mean supports fixed models,|-mask m -dataTable Subj run InputFile s1 1 a.nii s1 2 b.nii s2 1 c.nii s2 2 d.nii s3 1 e.nii s3 2 f.nii -run_column run -run_analysis separate -model_mat a b.1D -loo
Quorrel: -model_series currently tests each time point separately|$T -model_series ms.txt -loo
Quorrel: -cond_bootstrap resamples the condition axis and requires|$T -model_mat a b.1D -loo -cond_bootstrap 20
Quorrel: -bootstrap needs at least 20 samples (or use 0 to disable)|$T -model_mat a b.1D -loo -bootstrap 19
EOT

# The full messages of the two rules that only -loo reaches.
"$BIN" $T -mode RSA -model_mat a b.1D -loo > out.txt 2> err.txt
cat > want.txt <<'EOF2'
** FATAL ERROR: Quorrel: -loo predicts subject variables and therefore
       needs -mode IS-RSA.  For the leave-one-subject-out lower
       noise ceiling in classic/runwise RSA, use -noise_ceiling
       and read nc_low.
EOF2
sed -n '/FATAL ERROR/,$p' err.txt | head -4 | cmp -s - want.txt || { echo "FAIL -loo in RSA message"; cat err.txt; fail=1; }

# -loo with -bootstrap passes the option rules (it stops later, at the
# missing mask).
"$BIN" $T -model_mat a b.1D -loo -bootstrap 20 > out.txt 2> err.txt
grep -q "can't open -mask dataset 'm'" err.txt || { echo "FAIL -loo -bootstrap was refused"; cat err.txt; fail=1; }

exit $fail
