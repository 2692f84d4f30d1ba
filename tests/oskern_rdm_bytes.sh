#!/bin/sh
# Oskern's corr and cosine RDM entries are exactly the float arithmetic of
# their definition: condition means in float (window means and centering in
# double), then per pair the Pearson correlation or cosine with every sum
# running over the features in order.  numpy replays that arithmetic in
# float32 with sequential sums (cumsum), and every entry of the long table
# must be the same float.  Cases cover condition counts that do and do not
# fill vectors of 8, feature counts below, at and past a multiple of 8, one
# and two observations per condition, concat and mean windows, subject
# centering and neighbourhood feature lists.  A condition whose mean is a
# constant pattern (its observations vary) correlates at 0; one without
# data (every value the same) leaves its subject out (not a number).
set -u
BIN=${ORNU_BIN:?}/Oskern
PY=${ORNU_PYTHON:-/usr/bin/python3}
W=$(mktemp -d /tmp/oskern_rdm_bytes_XXXXXX)
trap 'rm -rf "$W"' EXIT
export ORNU_DONT_LOGFILE=YES ORNU_NO_OPTION_HINT=YES ORNU_MESSAGE_COLORIZE=NO
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
fail=0
cd "$W" || exit 1
# case | conditions | features | partitions | Oskern options
while IFS='|' read -r name C F P opts; do
  [ -z "$name" ] && continue
  mkdir "$name"
  opts=$(echo "$opts" | sed "s|nb.txt|$name/nb.txt|")
  "$PY" - "$name" "$C" "$F" "$P" <<'PY' || { echo "FAIL: fixture $name"; fail=1; continue; }
import sys, numpy as np
d, C, F, P = sys.argv[1], *map(int, sys.argv[2:])
rng = np.random.default_rng(C * 1000 + F)
T = 6
open(f'{d}/time.txt', 'w').write('time_index time_value time_unit time_label\n' +
                                 ''.join(f'{t} {0.5 * t:.2f} s t{t}\n' for t in range(T)))
open(f'{d}/feat.txt', 'w').write('feature_label\n' + ''.join(f'f{k}\n' for k in range(F)))
open(f'{d}/nb.txt', 'w').write('Neighborhood Feature\n' + ''.join(f'n{k % 2} f{k}\n' for k in range(F)))
with open(f'{d}/tab.txt', 'w') as f:
    f.write('Subj Observation Condition Partition InputFile\n')
    i = 0
    dev = rng.integers(1, 5, (2, T, F)) * 0.25  # exact in float: the mean is exactly 2.5
    for s in range(2):
        for p in range(P):
            for c in range(C):
                i += 1
                m = rng.standard_normal((T, F)) * 10.0 ** rng.integers(-2, 3) + 0.3 * c
                if c == 1 and P == 2:
                    # observations that vary, whose mean is a constant
                    # pattern: correlation 0
                    m[:, :] = 2.5 + (1 if p == 0 else -1) * dev[s]
                elif c == 1 and s == 1:
                    m[:, :] = 2.5            # a condition without data: s1 takes no part
                np.savetxt(f'{d}/m{i}.1D', m, fmt='%.9g')
                f.write(f's{s} o{i:04d} c{c:02d} r{p} m{i}.1D\n')
PY
  # shellcheck disable=SC2086
  if ! "$BIN" -dataTable "$name/tab.txt" -time_axis "$name/time.txt" -feature_axis "$name/feat.txt" \
      $opts -jobs 3 -quiet -prefix "$name/r" > /dev/null 2> "$name.err"; then
    echo "FAIL: $name: Oskern failed: $(cat "$name.err")"
    fail=1
    continue
  fi
  "$PY" - "$name" $opts <<'PY' || { echo "FAIL: $name [$opts]"; fail=1; }
import sys, glob, numpy as np
f32 = np.float32
d, args = sys.argv[1], sys.argv[2:]
opt = dict(zip(args[::2], args[1::2]))
metric = opt['-metric']
width = int(opt.get('-window_width', 1))
step = int(opt.get('-window_step', 1))
reduce = opt.get('-window_reduce', 'mean')
center = opt.get('-center_conditions', 'none') == 'subject'
rows = [l.split() for l in open(f'{d}/tab.txt')][1:]
mats = {r[4]: np.loadtxt(f'{d}/{r[4]}', ndmin=2).astype(f32) for r in rows}
F = mats[rows[0][4]].shape[1]
T = mats[rows[0][4]].shape[0]
conds = sorted({r[2] for r in rows})
subjects = sorted({r[0] for r in rows})
if '-feature_neighborhoods' in opt:
    nb = [l.split() for l in open(opt['-feature_neighborhoods'])][1:]
    lists = [sorted(int(f[1:]) for n, f in nb if n == k) for k in sorted({n for n, _ in nb})]
else:
    lists = [list(range(F))]

def seqsum(a):                      # float32 sum in index order
    return np.cumsum(a, dtype=f32)[-1]

def window_vector(m, s, feats):
    sub = m[s:s + width][:, feats]
    if reduce == 'concat':
        return sub.reshape(-1)
    return (np.cumsum(sub.astype(np.float64), axis=0)[-1] / width).astype(f32)

def rdm(subj, s, feats):
    C = len(conds)
    # a condition whose every observation holds one value here: the subject
    # has no data (not a number off the diagonal)
    mine = [r for r in rows if r[0] == subj]
    for c in conds:
        if all(np.all(m == m.flat[0]) for m in (mats[r[4]][s:s + width][:, feats] for r in mine if r[2] == c)):
            out = np.full((C, C), np.nan, f32)
            np.fill_diagonal(out, 0)
            return out
    sums, cnt = None, [0] * C
    # visiting order: partition, condition, then observation
    for r in sorted((r for r in rows if r[0] == subj), key=lambda r: (r[3], r[2], r[1])):
        v = window_vector(mats[r[4]], s, feats)
        if sums is None:
            sums = np.zeros((C, v.size), f32)
        c = conds.index(r[2])
        sums[c] = sums[c] + v
        cnt[c] += 1
    X = np.stack([sums[c] * (f32(1) / f32(cnt[c])) for c in range(C)]).astype(f32)
    if center:
        X = (X - (np.cumsum(X.astype(np.float64), axis=0)[-1] / C).astype(f32)).astype(f32)
    n = X.shape[1]
    if metric == 'corr':
        X = np.stack([x - seqsum(x) / f32(n) for x in X]).astype(f32)
    ss = [seqsum(x * x) for x in X]
    out = np.zeros((C, C), f32)
    for a in range(C):
        for b in range(a + 1, C):
            xy = seqsum(X[a] * X[b])
            ok = (ss[a] > 0 and ss[b] > 0)
            v = xy / np.sqrt(ss[a] * ss[b]) if ok else f32(0)
            out[a, b] = out[b, a] = f32(1) - f32(v)
    return out

bad = 0
nwin = (T - width) // step + 1
if len(lists) == 1:
    got = {}
    for l in open(f'{d}/r.trdm.1D'):
        if l.startswith('#'):
            continue
        t = l.split()
        if not t[1].isdigit():
            continue                    # the header
        got[(t[0], int(t[1]), t[5], t[6])] = f32(float(t[7]))
    for subj in subjects:
        for w in range(nwin):
            M = rdm(subj, w * step, lists[0])
            for a in range(len(conds)):
                for b in range(a + 1, len(conds)):
                    g = got[(subj, w, conds[a], conds[b])]
                    if g != M[a, b] and not (np.isnan(g) and np.isnan(M[a, b])):
                        bad += 1
                        if bad < 5:
                            print(f'{subj} w{w} {conds[a]}-{conds[b]}: {g!r} want {M[a, b]!r}')
else:
    files = glob.glob(f'{d}/r*neighborhood*.1D')
    tab = [f for f in files if 'axis' not in f and f.endswith('.1D')]
    src = [f for f in tab if np.loadtxt(f, comments='#', dtype=str, ndmin=2).shape[1] == 10]
    assert src, 'no neighbourhood long table'
    for t in np.loadtxt(src[0], comments='#', dtype=str, ndmin=2)[1:]:
        subj, k, w, ca, cb, g = t[0], int(t[1]), int(t[3]), t[7], t[8], f32(float(t[9]))
        M = rdm(subj, w * step, lists[k])
        want = M[conds.index(ca), conds.index(cb)]
        if g != want and not (np.isnan(g) and np.isnan(want)):
            bad += 1
            if bad < 5:
                print(f'{subj} n{k} w{w} {ca}-{cb}: {g!r} want {want!r}')
if bad:
    print(f'{bad} entries differ')
    sys.exit(1)
PY
done <<EOT
corr_c2|2|13|1|-metric corr
corr_c9_two_obs|9|16|2|-metric corr
corr_c40|40|37|1|-metric corr
corr_c17_concat|17|5|1|-metric corr -window_width 2 -window_reduce concat
corr_c11_mean3|11|9|2|-metric corr -window_width 3 -window_step 2 -center_conditions subject
cos_c3|3|2|1|-metric cosine
cos_c24_centre|24|20|2|-metric cosine -center_conditions subject
corr_nbhd|10|11|1|-metric corr -feature_neighborhoods nb.txt
EOT
[ $fail = 0 ] && echo "oskern_rdm_bytes: every corr and cosine entry is the defined float arithmetic"
exit $fail
