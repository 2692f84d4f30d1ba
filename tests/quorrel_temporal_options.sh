#!/bin/sh
# The option rules of Quorrel's temporal nulls: each broken rule stops the
# run with its complete message (continuation lines included) on standard
# error and exit status 1, a table of cases; the smallest accepted draw
# count and minimum shift still run.
set -u
BIN=${ORNU_BIN:?}/Quorrel
PY=${ORNU_PYTHON:-/usr/bin/python3}
ORACLE=${ORNU_SOURCE_ROOT:?}/tests/quorrel_temporal_oracle.py
W=$(mktemp -d /tmp/quorrel_temporal_opt_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
cd "$W" && "$PY" "$ORACLE" make "$W" 16 || exit 1
printf '0 1 1 1 1 1 1\n1 0 1 1 1 1 1\n1 1 0 1 1 1 1\n1 1 1 0 1 1 1\n1 1 1 1 0 1 1\n1 1 1 1 1 0 1\n1 1 1 1 1 1 0\n' > m.1D
fail=0
R="-mask atlas.nii -dataTableFile table.txt -model sc score:absdiff -progress off"

# expected message (\n for a line break) | arguments
while IFS='|' read -r want args; do
  [ -z "$want" ] && continue
  eval "set -- $args"
  "$BIN" "$@" > out.txt 2> err.txt < /dev/null
  rc=$?
  if [ $rc != 1 ] || ! "$PY" -c 'import sys
want = "** FATAL ERROR: " + sys.argv[1].replace("\\n", "\n") + "\n"
sys.exit(0 if want in open(sys.argv[2]).read() else 1)' "$want" err.txt; then
    echo "FAIL [$args]: status $rc, wanted \"$want\""; cat err.txt; fail=1
  fi
done <<EOT
Quorrel: -null must be labels, timeshift, or phase, not 'shift'|$R -null shift
Quorrel: need labels, timeshift, or phase after -null|$R -null
Quorrel: need a number of TRs after -min_shift|$R -null timeshift -min_shift
Quorrel: -min_shift value '0' is not an integer in [1,2147483647]|$R -null timeshift -min_shift 0
Quorrel: -min_shift only applies with '-null timeshift'|$R -min_shift 2
Quorrel: -min_shift only applies with '-null timeshift'|$R -null phase -min_shift 2
Quorrel: '-null timeshift' requires continuous IS-RSA:\n       use '-mode IS-RSA -featuretype mean'|$R -null timeshift -featuretype pattern
Quorrel: '-null phase' requires continuous IS-RSA:\n       use '-mode IS-RSA -featuretype mean'|$R -null phase -featuretype rdm
Quorrel: '-null phase' requires continuous IS-RSA:\n       use '-mode IS-RSA -featuretype mean'|-mask atlas.nii -dataTableFile table.txt -mode RSA -model_mat m m.1D -null phase
Quorrel: '-null timeshift' needs at least 20 shifts via -nperm|$R -null timeshift -nperm 19
Quorrel: '-null phase' needs at least 20 phase sets via -nperm|$R -null phase -nperm 19
Quorrel: '-null phase' needs at least 20 phase sets via -nperm|$R -null phase -nperm 0
Quorrel: '-null timeshift' does not yet define commonality or\n       LOO shifted-null statistics.  Primary, joint/nuisance\n       regression, and model contrasts are supported.|$R -model g group:match -model_commonality sc,g -null timeshift
Quorrel: '-null timeshift' does not yet define commonality or\n       LOO shifted-null statistics.  Primary, joint/nuisance\n       regression, and model contrasts are supported.|$R -loo -null timeshift
Quorrel: '-null phase' does not yet define commonality or LOO\n       phase-null statistics.  Primary, joint/nuisance\n       regression, and model contrasts are supported.|$R -loo -null phase
Quorrel: -block restricts subject-label exchangeability, but\n       '-null timeshift' does not relabel subjects.  Drop -block;\n       a blocked time-shift design needs a separate contract.|$R -block group -null timeshift
Quorrel: -block restricts subject-label exchangeability, but\n       '-null phase' does not relabel subjects.  Drop -block;|$R -block group -null phase
Quorrel: '-null timeshift' cannot hold its level with -neural_metric euclid where\n       subjects' gains differ (simulated null studies rejected at 0.05 in up to\n       0.30 of tests); use -null labels (subject relabelling), or -neural_metric corr|$R -neural_metric euclid -null timeshift
Quorrel: '-null phase' cannot hold its level with -neural_metric euclid where|$R -neural_metric euclid -null phase
Quorrel: -zcensor cannot be combined with -null timeshift or phase;\n       their generators require a complete, regularly sampled series|$R -zcensor -null phase
Quorrel: -zcensor cannot be combined with -null timeshift or phase;\n       their generators require a complete, regularly sampled series|$R -zcensor -null timeshift
Quorrel: -model_fit currently uses the complete nested label null;\n       it cannot be combined with -null timeshift or -null phase.|$R -model g group:match -model_fit f=sc,g -metric pearson -null timeshift
Quorrel: -min_shift 8 leaves fewer than two permitted circular\n       offsets for a 16-TR series.  Need 2*K < 16.|$R -null timeshift -min_shift 8 -prefix ms8
Quorrel: -min_shift 9 leaves fewer than two permitted circular\n       offsets for a 16-TR series.  Need 2*K < 16.|$R -null timeshift -min_shift 9 -prefix ms9
EOT

# The limits themselves are accepted: 20 draws, and 2K = T - 2.
for args in "-null phase -nperm 20 -prefix ok1" "-null timeshift -nperm 20 -min_shift 7 -prefix ok2"; do
  "$BIN" $R $args -seed 1 > out.txt 2> err.txt || { echo "FAIL [$args]: status $?"; cat err.txt; fail=1; }
done
grep -v '^#' ok2.rsa.1D | awk '$5 < 0.05 - 1e-9 || $5 > 1 {bad = 1} END {exit bad}' || { echo "FAIL p below 1/20"; fail=1; }

[ $fail = 0 ] && echo "quorrel_temporal_options: all passed"
exit $fail
