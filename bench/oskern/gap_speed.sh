#!/bin/sh
# Oskern on data without gaps (every subject has data at every window),
# this build against an older one: CPU time in alternating pairs
# (bench/pair_cpu.py, the median of the pairs' ratios NEW / OLD) and every
# output file the two builds both write compared byte for byte (the files
# only the new build writes are listed).  Two runs: corr with a model under
# the sign flips, RDM dynamics and a leave-one-out model series (16
# subjects, 16 conditions of 3 trials, 120 samples of 48 features, windows
# of 2 samples); crossnobis over 4 neighbourhoods of 12 features with a
# model under the condition null and cross-time crossnobis (12 subjects,
# 8 conditions, 3 partitions, 40 samples).
#   bench/oskern/gap_speed.sh OLD_BINDIR NEW_BINDIR [WORKDIR] [PAIRS]
set -e
OLD=$(cd "${1:?usage: gap_speed.sh OLD_BINDIR NEW_BINDIR [WORKDIR] [PAIRS]}" && pwd)
NEW=$(cd "${2:?usage: gap_speed.sh OLD_BINDIR NEW_BINDIR [WORKDIR] [PAIRS]}" && pwd)
WORK=${3:-$(mktemp -d /tmp/oskern_gap_speed_XXXXXX)}
PAIRS=${4:-11}
PY=${ORNU_PYTHON:-/usr/bin/python3}
HERE=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$WORK"
WORK=$(cd "$WORK" && pwd)
"$PY" - "$WORK" <<'PY'
import os, sys
import numpy as np
work = sys.argv[1]
def study(name, S, K, reps, T, F, nb, seed):
    d = os.path.join(work, name)
    if os.path.exists(os.path.join(d, "table.txt")):
        return
    os.makedirs(os.path.join(d, "obs"), exist_ok=True)
    rng = np.random.default_rng(seed)
    rows = ["Subj Observation Condition Partition InputFile"]
    for s in range(S):
        truth = rng.standard_normal((K, T, F)) * 0.5
        for c in range(K):
            for r in range(reps):
                f = "obs/s%02d_c%02d_%d.1D" % (s, c, r)
                np.savetxt(os.path.join(d, f), truth[c] + rng.standard_normal((T, F)), fmt="%.5f")
                rows.append("s%02d o%02d_%d c%02d p%d %s" % (s, c, r, c, r, f))
    open(os.path.join(d, "table.txt"), "w").write("\n".join(rows) + "\n")
    open(os.path.join(d, "time.txt"), "w").write(
        "time_index time_value time_unit time_label\n" + "".join("%d %d s t%d\n" % (t, t, t) for t in range(T)))
    open(os.path.join(d, "feat.txt"), "w").write("feature_label\n" + "".join("f%d\n" % j for j in range(F)))
    open(os.path.join(d, "nb.txt"), "w").write(
        "Neighborhood Feature\n" + "".join("n%d f%d\n" % (j // (F // nb), j) for j in range(F)))
    open(os.path.join(d, "mcond.txt"), "w").write(
        "ConditionIndex Condition\n" + "".join("%d c%02d\n" % (c, c) for c in range(K)))
    g = np.arange(K) >= K // 2
    np.savetxt(os.path.join(d, "model.1D"), (g[:, None] != g[None, :]).astype(float), fmt="%g")
study("corr", 16, 16, 3, 120, 48, 4, 61)
study("xn", 12, 8, 3, 40, 48, 4, 62)
PY
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
run_args() {  # case prefix
  case $1 in
    corr) echo "-dataTable $WORK/corr/table.txt -time_axis $WORK/corr/time.txt -feature_axis $WORK/corr/feat.txt" \
      "-metric corr -window_width 2 -model_mat $WORK/corr/model.1D -model_conditions $WORK/corr/mcond.txt" \
      "-nperm 2000 -rdm_dynamics spearman -model_series_out loo -jobs 1 -overwrite -prefix $2" ;;
    xn) echo "-dataTable $WORK/xn/table.txt -time_axis $WORK/xn/time.txt -feature_axis $WORK/xn/feat.txt" \
      "-metric crossnobis -feature_neighborhoods $WORK/xn/nb.txt -model_mat $WORK/xn/model.1D" \
      "-model_conditions $WORK/xn/mcond.txt -temporal_null conditions -nperm 500 -cross_time_crossnobis" \
      "-jobs 1 -overwrite -prefix $2" ;;
  esac
}
for c in corr xn; do
  mkdir -p "$WORK/out_old_$c" "$WORK/out_new_$c"
  # shellcheck disable=SC2046
  "$OLD/Oskern" $(run_args $c "$WORK/out_old_$c/r") > /dev/null 2>&1
  # shellcheck disable=SC2046
  "$NEW/Oskern" $(run_args $c "$WORK/out_new_$c/r") > /dev/null 2>&1
  same=0 differ=0
  for f in "$WORK/out_old_$c"/*; do
    b=$(basename "$f")
    if cmp -s "$f" "$WORK/out_new_$c/$b"; then same=$((same + 1)); else differ=$((differ + 1)); echo "differs: $c $b"; fi
  done
  only=$(cd "$WORK/out_new_$c" && for f in *; do [ -e "$WORK/out_old_$c/$f" ] || printf '%s ' "$f"; done)
  echo "$c: $same files the same bytes, $differ differ; only the new build writes: ${only:-none}"
  nice "$PY" "$HERE/../pair_cpu.py" --pairs "$PAIRS" --name "oskern $c" \
    "$OLD/Oskern $(run_args $c "$WORK/out_old_$c/r")" "$NEW/Oskern $(run_args $c "$WORK/out_new_$c/r")"
done
