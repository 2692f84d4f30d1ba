#!/bin/sh
# Subjects without data at some windows take no part there, through the
# program against the numpy reading of oskern_oracle.py (the gaps cases):
# a recording that ends early (zeros after it), a condition without trials
# (one value throughout), a condition whose one partition ends early (lost
# to crossnobis only), zeros in one neighbourhood's features only and a
# condition zero at 70% of the features (gapsf: F1-F17; those features leave that
# subject's patterns, every condition's; with 2 left the subject leaves; gapsz:
# a condition whose observations cancel to a mean of 0 there keeps them).  Each
# window's RDMs, fits, statistics, family-wise p, model series, dynamics
# and cross-time crossnobis are over the subjects with data, the others'
# not a number; the count tables hold each window's subjects and one
# warning gives the counts.  With three subjects, windows of one left have
# no test and windows of two leave the family-wise maximum (their sign
# flips cannot give p <= 0.05), each counted in the warning.
set -u
BIN=${ORNU_BIN:?}
PY=${ORNU_PYTHON:-/usr/bin/python3}
ORACLE=${ORNU_SOURCE_ROOT:?}/tests/oskern_oracle.py
W=$(mktemp -d /tmp/oskern_missing_data_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
fail=0
# case name | oracle options
while IFS='|' read -r name args; do
  [ -z "$name" ] && continue
  # shellcheck disable=SC2086
  "$PY" "$ORACLE" "$BIN" "$W/$name" "$name" $args || { echo "FAIL case $name [$args]"; fail=1; }
done <<EOT
gaps_corr_subj|-metric corr -model -rdm_dynamics spearman -model_series_out loo
gaps_corr_cond|-metric corr -model -temporal_null conditions -model_series_out independent
gaps_euc_nbhd|-metric euclid -model -temporal_null conditions -nbhd -window_width 2 -window_step 1 -rdm_dynamics spearman
gaps_xn_subj|-metric crossnobis -model -cross_time_crossnobis -rdm_dynamics pearson -model_series_out paired
gaps_xn_subj_nbhd|-metric crossnobis -model -nbhd -cross_time_crossnobis
gaps_cos_nbhd1|-metric cosine -model -temporal_null conditions -nbhd1
gaps3_subj|-metric cosine -model -model_series_out independent
gaps3_cond|-metric cosine -model -temporal_null conditions
gapsf_corr|-metric corr -model -model_series_out independent
gapsf_euc_nbhd|-metric euclid -model -temporal_null conditions -nbhd
gapsf_cos_nbhd1|-metric cosine -model -temporal_null conditions -nbhd1
gapsg_corr|-metric corr -model
gapsz_corr|-metric corr -model -temporal_null conditions -nbhd
EOT
exit $fail
