#!/bin/sh
# Oskern -jobs N: every output file is the same bytes at 1, 3 and 8 threads
# (subject, neighbourhood and window RDMs of every metric, their dynamics,
# inference and model series), and the corr RDMs agree with numpy.
set -u
BIN=${ORNU_BIN:?}/Oskern
PY=${ORNU_PYTHON:-/usr/bin/python3}
W=$(mktemp -d /tmp/oskern_threads_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
fail=0
bad() { echo "FAIL: $*"; fail=1; }
cd "$W" || exit 1
"$PY" - <<'PY' || exit 1
import numpy as np
rng = np.random.default_rng(11)
T, F = 9, 36
open('time.txt', 'w').write('time_index time_value time_unit time_label\n' +
                            ''.join(f'{t} {0.01 * t:.2f} s t{t}\n' for t in range(T)))
open('feat.txt', 'w').write('feature_label\n' + ''.join(f'f{k}\n' for k in range(F)))
open('nb.txt', 'w').write('Neighborhood Feature\n' + ''.join(f'n{k % 2} f{k}\n' for k in range(F)))
with open('tab.txt', 'w') as f:
    f.write('Subj Observation Condition Partition InputFile\n')
    i = 0
    for s in range(5):
        for p in range(2):
            for c in range(6):
                i += 1
                np.savetxt(f'm{i}.1D', rng.standard_normal((T, F)) + 0.2 * c, fmt='%.7g')
                f.write(f's{s} o{i} c{c} r{p} m{i}.1D\n')
m = np.abs(np.subtract.outer(np.arange(6), np.arange(6))).astype(float)
np.savetxt('model.1D', m, fmt='%g')
open('mc.txt', 'w').write('ConditionIndex Condition\n' + ''.join(f'{c} c{c}\n' for c in range(6)))
PY
REQ="-dataTable tab.txt -time_axis time.txt -feature_axis feat.txt -model_mat model.1D -model_conditions mc.txt -quiet"
# name: options of one run
set -- "corr|-metric corr -feature_neighborhoods nb.txt -rdm_dynamics pearson" \
       "cosine|-metric cosine -window_width 3 -window_step 2 -feature_neighborhoods nb.txt" \
       "euclid|-metric euclid -window_width 2 -window_reduce concat -model_series_out loo" \
       "crossnobis|-metric crossnobis -window_width 2 -cross_time_crossnobis -center_conditions partition"
for run in "$@"; do
  name=${run%%|*}; opts=${run#*|}
  for j in 1 3 8; do
    mkdir -p "$name$j"
    # shellcheck disable=SC2086
    "$BIN" $REQ $opts -jobs $j -prefix "$name$j/r" > /dev/null 2> "$name$j.err" || bad "$name -jobs $j failed: $(cat "$name$j.err")"
  done
  n=$(ls "${name}1" | wc -l)
  [ "$n" -gt 5 ] || bad "$name wrote only $n files"
  for j in 3 8; do
    [ "$(ls "${name}1")" = "$(ls "$name$j")" ] || bad "$name -jobs $j wrote other files"
    for f in "${name}1"/*; do
      cmp -s "$f" "$name$j/${f##*/}" || bad "$name -jobs $j: ${f##*/} differs from -jobs 1"
    done
  done
done
# The corr RDMs of one subject and window beside numpy's 1 - corrcoef of the
# condition means (the mean over the subject's two partitions).
"$PY" - <<'PY' || bad "corr RDMs differ from numpy"
import glob, numpy as np
rows = [l.split() for l in open('tab.txt')][1:]
for s, w in ((0, 0), (3, 8)):
    X = np.zeros((6, 36))
    for r in rows:
        if r[0] == f's{s}':
            X[int(r[2][1:])] += np.loadtxt(r[4])[w] / 2
    want = 1 - np.corrcoef(X)
    np.fill_diagonal(want, 0)
    f = sorted(glob.glob(f'corr8/r_s{s:04d}_s{s}_t{w:04d}.1D'))
    assert f, 'no RDM file'
    got = np.loadtxt(f[0], comments='#')
    assert got.shape == (6, 6) and np.abs(got - want).max() < 1e-5, (f[0], np.abs(got - want).max())
PY
exit $fail
