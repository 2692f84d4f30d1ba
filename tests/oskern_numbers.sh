#!/bin/sh
# Every number Oskern writes (RDM entries, fits, Fisher z, effects, p, q,
# pFWE, dynamics, cross-time crossnobis, model-series matrices) against the
# numpy implementation in oskern_oracle.py, for each metric and both nulls
# in exact mode (a table of cases).  The ties case runs the default subject
# test on twelve subjects that share four condition geometries, so many sign
# flips reach the observed t exactly and must count.  The same case gives
# ten subjects the same observations: every window's t has no spread and
# is the 1e30 mark (not the millions that the rounding of a float mean gave).
# The tesla and giga cases hold the data in tesla (near 1e-13) and near 1e9,
# where the float products of sums of squares under- and overflow.
set -u
BIN=${ORNU_BIN:?}
PY=${ORNU_PYTHON:-/usr/bin/python3}
ORACLE=${ORNU_SOURCE_ROOT:?}/tests/oskern_oracle.py
W=$(mktemp -d /tmp/oskern_numbers_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
fail=0
n=0
# case name | oracle options
while IFS='|' read -r name args; do
  [ -z "$name" ] && continue
  n=$((n + 1))
  # shellcheck disable=SC2086
  "$PY" "$ORACLE" "$BIN" "$W/$name" "$name" $args || { echo "FAIL case $name [$args]"; fail=1; }
done <<EOT
corr_subj|-metric corr -model -rdm_dynamics spearman
corr_cond|-metric corr -model -temporal_null conditions -compare pearson -model_series_out independent
cos_subj|-metric cosine -model -window_width 2 -window_step 2 -window_reduce concat -center_conditions subject -model_series_out loo
cos_cond|-metric cosine -model -temporal_null conditions -window_width 3 -window_step 1
euc_subj|-metric euclid -model -compare pearson -rdm_dynamics pearson -subject_matrices no
euc_cond_nbhd|-metric euclid -model -temporal_null conditions -nbhd -rdm_dynamics pearson -window_width 3 -window_step 2
xn_subj_nbhd|-metric crossnobis -model -cross_time_crossnobis -center_conditions partition -nbhd -rdm_dynamics pearson -window_width 2 -window_step 3
xn_cond|-metric crossnobis -model -temporal_null conditions -cross_time_crossnobis -model_series_out independent
xn_concat|-metric crossnobis -window_width 2 -window_reduce concat -cross_time_crossnobis -model_series_out paired
ties_subj|-model
same_subj|-model
tesla_corr|-metric corr -model -compare pearson -rdm_dynamics pearson -model_series_out independent
tesla_xn|-metric crossnobis -model -compare pearson -rdm_dynamics pearson -cross_time_crossnobis
tesla_euc|-metric euclid -model -temporal_null conditions -compare pearson -rdm_dynamics pearson
giga_corr|-metric corr -model -rdm_dynamics pearson -nbhd -temporal_null conditions
giga_cos|-metric cosine -model -compare pearson -temporal_null conditions
giga_euc|-metric euclid -model -compare pearson -rdm_dynamics pearson
EOT
[ $fail = 0 ] && echo "oskern_numbers: $n cases agree with numpy"
exit $fail
