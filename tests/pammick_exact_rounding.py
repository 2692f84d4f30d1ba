# Exact permutation p-values of Pammick recomputed independently: every
# relabeling's t by the two-pass double formula, counted against the
# observed statistic, with inputs chosen to stress rounding (large offsets
# with tiny spread, values mixing 1e-20 and 1e20, constant voxels) and a
# paired difference that overflows to infinity (its NaN t must never look
# significant); random mode is rebuilt from the seeding rule.
# Usage: pammick_exact_rounding.py PAMMICK_BINARY WORKDIR
import sys, os, subprocess, itertools, math
import warnings
import numpy as np, nibabel as nib
warnings.simplefilter('ignore')
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pammick_oracle as po
BIN = sys.argv[1]; W = sys.argv[2]; os.chdir(W)
F32 = np.float32
def save(name, arr):
    nib.save(nib.Nifti1Image(np.asarray(arr, np.float32), np.eye(4)), name)
def load(name):
    a = np.asanyarray(nib.load(name).dataobj).astype(np.float32)
    return a.reshape(a.shape[0]*a.shape[1]*a.shape[2], -1, order='F')
def t1(x):
    n = len(x); s = 0.0
    for v in x: s += float(v)
    m = s / n
    ss = 0.0
    for v in x:
        e = float(v) - m; ss += e*e
    if ss/(n-1) <= 0.0:
        return F32(1e20) if m > 0 else (F32(-1e20) if m < 0 else F32(0))
    return F32(m / math.sqrt(ss/(n-1)/n))
def t2(x, lab, welch):
    n = len(x); nA = sum(lab); nB = n - nA
    s1 = s2 = 0.0
    for v, l in zip(x, lab):
        if l: s1 += float(v)
        else: s2 += float(v)
    m1 = s1/nA; m2 = s2/nB; ss1 = ss2 = 0.0
    for v, l in zip(x, lab):
        if l: ss1 += (float(v)-m1)**2
        else: ss2 += (float(v)-m2)**2
    v1 = ss1/(nA-1); v2 = ss2/(nB-1); diff = m1-m2
    se = math.sqrt(v1/nA + v2/nB) if welch else math.sqrt(((nA-1)*v1+(nB-1)*v2)/(n-2)*(1.0/nB+1.0/nA))
    if not math.isfinite(se): return F32(0)
    if se <= 0:
        if diff == 0: return F32(0)
        return F32(1e20) if diff > 0 else F32(-1e20)
    return F32(diff/se)
def pvals(t, nulls, sided):
    # nulls: list over relabelings of arrays of relabeled t per voxel
    O = np.array(nulls, dtype=np.float32)  # K x V
    K = O.shape[0]
    if sided == '1sided':
        s = t; cnt = (O >= s).sum(0); mx = np.nanmax(O, 1)
        L = np.array([(mx < sv).sum() for sv in s])
    elif sided == '2sided':
        s = np.abs(t); A = np.abs(O); cnt = (A >= s).sum(0); mx = np.nanmax(A, 1)
        L = np.array([(mx < sv).sum() for sv in s])
    else:
        s = np.abs(t); sg = np.where(t < 0, F32(-1), F32(1))
        cnt = ((sg*O) >= s).sum(0); mx = np.nanmax(O, 1); mn = np.nanmax(-O, 1)
        L = np.array([((mn if g < 0 else mx) < sv).sum() for sv, g in zip(s, sg)])
    pu = F32(cnt)/F32(K); pf = F32(K - L)/F32(K)
    if sided == 'bisided':
        pu = np.minimum(F32(1), F32(2)*pu); pf = np.minimum(F32(1), F32(2)*pf)
    nan = np.isnan(t)  # no relabeling compares with a NaN: never significant
    pu = np.where(nan, F32(1), pu); pf = np.where(nan, F32(1), pf)
    return pu.astype(np.float32), pf.astype(np.float32)
def residual_flips(X, na, mode, niter, seed):
    """-unpooled's observed statistic and relabeled t's (K x V) over the
    samples X (n x V) by pammick_oracle's scheme."""
    rows = [X[i] for i in range(len(X))]
    c = po.common_mean(rows[:na], rows[na:], np.ones(X.shape[1], bool))
    e = np.array([r.astype(np.float64) - c for r in rows])
    obs = po.welch_flip_z_batch(e, na, np.zeros((1, len(X)), dtype=np.int64))[0]
    nulls = np.concatenate([po.welch_flip_z_batch(e, na, f)
                            for f in po.signflip_relabelings(len(X), mode, niter, seed)])
    return obs, nulls
fails = 0
def check(name, got, exp, what):
    global fails
    bad = np.nonzero(~((got == exp) | (np.isnan(got) & np.isnan(exp))))[0]
    if len(bad):
        fails += 1
        print("FAIL", name, what, "voxels", bad[:10], "got", got[bad[:5]], "exp", exp[bad[:5]])
    else:
        print("ok", name, what)
def run(name, args, env=None):
    e = dict(os.environ); e.update(env or {})
    r = subprocess.run([BIN] + args + ['-prefix', name + '.nii'], capture_output=True, text=True, env=e)
    if r.returncode != 0:
        print("FAIL", name, "rc", r.returncode, r.stderr[-2000:]); global fails; fails += 1; return None
    return load(name + '.nii')
def fam_check(name, out, f, t, nulls, sided):
    global fails
    tt = out[:, 6*f+1]
    # a voxel whose difference overflowed is not analysed: mean 0, t 0
    check(name, tt, np.nan_to_num(np.array(t, np.float32), nan=0.0), 't')
    if np.any(out[np.isnan(np.array(t, np.float32)), 6*f] != 0): print("FAIL", name, "mean of an overflowed voxel"); fails += 1
    pu, pf = pvals(np.array(t, np.float32), nulls, sided)
    check(name, out[:, 6*f+2], pu, 'p_unc'); check(name, out[:, 6*f+3], pf, 'p_fwe')
    for c in (2, 3):
        p = out[:, 6*f+c]
        if not (np.all(p > 0) and np.all(p <= 1)): print("FAIL", name, "p range"); fails += 1
    if not np.all(out[:, 6*f+3] >= out[:, 6*f+2]): print("FAIL", name, "p_fwe < p_unc"); fails += 1
    z = out[:, 6*f+5]; zu = out[:, 6*f+4]
    tv = np.array(t, np.float32)
    if np.any(z[np.isnan(tv)] != 0) or np.any(zu[np.isnan(tv)] != 0): print("FAIL", name, "NaN t has nonzero z"); fails += 1
    if sided == '1sided':
        if not (np.all(z >= 0) and np.all(zu >= 0)): print("FAIL", name, "1sided z negative"); fails += 1
    else:
        tv = np.array(t, np.float32)
        if np.any((tv < 0) & (z > 0)) or np.any((tv > 0) & (z < 0)): print("FAIL", name, "z sign"); fails += 1

rng = np.random.default_rng(7)
nx, ny, nz = 4, 4, 3; V = nx*ny*nz
def vols(n, kind):
    X = rng.normal(0.3, 1.0, size=(n, V)).astype(np.float32)
    # adversarial voxels
    X[:, 0] = F32(1e6) + rng.normal(0, 1e-1, n).astype(np.float32)
    X[:, 1] = F32(1e6) + rng.integers(0, 3, n).astype(np.float32) * F32(0.0625)
    X[:, 2] = np.where(rng.random(n) < 0.5, F32(1e-20), F32(1e20))
    X[:, 3] = np.array([1e20, -1e20] * n, np.float32)[:n] + F32(1e-20)
    X[:, 11] = F32(3e38) if kind == 'a' else F32(-3e38)  # the paired difference overflows
    X[:, 4] = F32(2.5)
    X[:, 5] = 0
    X[:, 6] = F32(3e7) + rng.integers(-2, 3, n).astype(np.float32)
    X[:, 7] = rng.normal(0, 1e-30, n).astype(np.float32)
    X[:, 8] = F32(1e19) * rng.normal(0, 1, n).astype(np.float32)
    X[:, 9] = F32(1e6) + rng.normal(0, 1e-1, n).astype(np.float32); X[0, 9] = F32(-1e6)
    if kind == 'b': X[:, 10] = F32(-7)
    return X
def write(prefix, X):
    names = []
    for i, x in enumerate(X):
        nm = f"{prefix}{i}.nii"; save(nm, x.reshape(nx, ny, nz, order='F')); names.append(nm)
    return names

n = 5
A = vols(n, 'a'); B = vols(n, 'b')
An = write('a', A); Bn = write('b', B)
D = (A - B).astype(np.float32)
for sided in ('2sided', '1sided', 'bisided'):
    out = run('paired_' + sided, ['-conditions', '2', '-input'] + An + ['-input'] + Bn + ['-contrast', '1', '2', '-sided', sided])
    if out is None: continue
    t = [t1(D[:, v]) for v in range(V)]
    nulls = []
    for k in range(2**n):
        sg = np.array([-1 if (k >> i) & 1 else 1 for i in range(n)], np.float32)
        E = (D * sg[:, None]).astype(np.float32)
        nulls.append([t1(E[:, v]) for v in range(V)])
    fam_check('paired_' + sided, out, 0, t, nulls, sided)
    if sided == '2sided':
        pu = out[:, 2]
        if pu.min() < 2/32: print("FAIL floor", pu.min()); fails += 1
# two-sample 4+4 and 4+6, exact, Welch and pooled
G1 = vols(4, 'a'); G2 = vols(4, 'b'); G3 = vols(6, 'b')
G1n = write('g', G1); G2n = write('h', G2); G3n = write('k', G3)
for (nmB, XB) in (('44', (G2n, G2)), ('46', (G3n, G3))):
    for welch in (0, 1):
        for sided in ('2sided', 'bisided', '1sided'):
            nm = f'two{nmB}_w{welch}_{sided}'
            args = ['-conditions', '2', '-input'] + G1n + ['-input'] + XB[0] + ['-stat', 'twosample', '-method', 'shuffle', '-contrast', '1', '2', '-sided', sided] + (['-unpooled'] if welch else [])
            out = run(nm, args)
            if out is None: continue
            X = np.concatenate([G1, XB[1]]); nn = len(X); na = 4
            lab0 = [1]*na + [0]*(nn-na)
            t = [t2(X[:, v], lab0, welch) for v in range(V)]
            if welch:
                # -unpooled: every sign flip of the residuals about the common mean
                obs, nulls = residual_flips(X, na, 'exact', 0, 0)
                check(nm, out[:, 13], np.array(t, np.float32), 't')
                pu, pf = pvals(obs, nulls, sided)
                check(nm, out[:, 14], pu, 'p_unc'); check(nm, out[:, 15], pf, 'p_fwe')
                continue
            nulls = []
            for comb in itertools.combinations(range(nn), na):
                lab = [1 if i in comb else 0 for i in range(nn)]
                nulls.append([t2(X[:, v], lab, welch) for v in range(V)])
            fam_check(nm, out, 2, t, nulls, sided)
M = (1 << 64) - 1
def seedx(seed, k):
    x = (seed + (k + 1) * 0x9E3779B97F4A7C15) & M
    x = ((x ^ (x >> 30)) * 0xBF58476D1CE4E5B9) & M
    x = ((x ^ (x >> 27)) * 0x94D049BB133111EB) & M
    x = x ^ (x >> 31)
    return x & ((1 << 48) - 1)
class G:
    def __init__(s, seed, k): s.x = seedx(seed, k)
    def next(s):
        s.x = (0x5DEECE66D * s.x + 0xB) & ((1 << 48) - 1); return s.x / float(1 << 48)
def random_mode_checks():
    # Random mode: the erand48 relabelings rebuilt from the seeding rule, with
    # 40 samples and large offsets / tiny spreads, so the fast sums are stressed.
    global fails
    rng = np.random.default_rng(3)
    nx, ny, nz = 4, 4, 3; V = 48
    def vols(n, shift):
        X = rng.normal(shift, 1.0, size=(n, V)).astype(np.float32)
        for v in range(0, 24):
            base = [1e6, 3e7, 1e20, 1e-20, 5e4, 1e12][v % 6]
            spread = [1e-1, 1, 1e15, 1e-25, 1e-3, 1e5][v % 6]
            X[:, v] = (np.float32(base) + (rng.normal(0, spread, n) * (1 + v // 6)).astype(np.float32)).astype(np.float32)
        X[:, 30] = np.where(rng.random(n) < 0.5, np.float32(1e-20), np.float32(1e20))
        return X
    def write(prefix, X):
        names = []
        for i, x in enumerate(X):
            nm = f"{prefix}{i}.nii"; save(nm, x.reshape(nx, ny, nz, order='F')); names.append(nm)
        return names
    nA, nB, K, seed = 17, 23, 400, 99
    XA = vols(nA, 0.4); XB = vols(nB, 0.0)
    An = write('ra', XA); Bn = write('rb', XB)
    X = np.concatenate([XA, XB]); n = nA + nB
    def rpvals(t, nulls, sided):
        pu, pf = pvals(t, nulls, sided)
        return pu, pf
    out = run('rtwo1', ['-conditions', '2', '-input'] + An + ['-input'] + Bn + ['-stat', 'twosample', '-method', 'shuffle', '-contrast', '1', '2', '-mode', 'random', '-niter', str(K), '-seed', str(seed), '-unpooled'])
    t = np.array([t2(X[:, v], [1]*nA + [0]*nB, 1) for v in range(V)], np.float32)
    obs, O = residual_flips(X, nA, 'random', K, seed)
    s = np.abs(obs)
    cnt = (np.abs(O) >= s).sum(0); mx = np.nanmax(np.abs(O), 1)
    L = np.array([(mx < sv).sum() for sv in s])
    pu = np.float32(cnt + 1) / np.float32(K + 1); pf = np.float32(K + 1 - L) / np.float32(K + 1)
    check('rtwo1', out[:, 13], t, 't'); check('rtwo1', out[:, 14], pu, 'p_unc'); check('rtwo1', out[:, 15], pf, 'p_fwe')
    for welch in (0,):
        out = run(f'rtwo{welch}', ['-conditions', '2', '-input'] + An + ['-input'] + Bn + ['-stat', 'twosample', '-method', 'shuffle', '-contrast', '1', '2', '-mode', 'random', '-niter', str(K), '-seed', str(seed)] + (['-unpooled'] if welch else []))
        lab0 = [1]*nA + [0]*nB
        t = np.array([t2(X[:, v], lab0, welch) for v in range(V)], np.float32)
        nulls = []
        for k in range(K):
            g = G(seed, k); perm = list(range(n)); lab = [0]*n
            for i in range(nA):
                j = i + int(g.next() * (n - i)); perm[i], perm[j] = perm[j], perm[i]; lab[perm[i]] = 1
            nulls.append([t2(X[:, v], lab, welch) for v in range(V)])
        O = np.array(nulls, np.float32); s = np.abs(t)
        cnt = (np.abs(O) >= s).sum(0); mx = np.nanmax(np.abs(O), 1)
        L = np.array([(mx < sv).sum() for sv in s])
        pu = np.float32(cnt + 1) / np.float32(K + 1); pf = np.float32(K + 1 - L) / np.float32(K + 1)
        check(f'rtwo{welch}', out[:, 13], t, 't'); check(f'rtwo{welch}', out[:, 14], pu, 'p_unc'); check(f'rtwo{welch}', out[:, 15], pf, 'p_fwe')
    # random sign flips, n = 40
    D = X
    out = run('rone', ['-conditions', '1', '-stat', 'onesample', '-input'] + An + Bn + ['-mode', 'random', '-niter', str(K), '-seed', str(seed)])
    t = np.array([t1(D[:, v]) for v in range(V)], np.float32)
    nulls = []
    for k in range(K):
        g = G(seed, k); sg = np.array([-1 if g.next() < 0.5 else 1 for i in range(n)], np.float32)
        E = (D * sg[:, None]).astype(np.float32); nulls.append([t1(E[:, v]) for v in range(V)])
    O = np.array(nulls, np.float32); s = np.abs(t)
    cnt = (np.abs(O) >= s).sum(0); mx = np.nanmax(np.abs(O), 1); L = np.array([(mx < sv).sum() for sv in s])
    pu = np.float32(cnt + 1) / np.float32(K + 1); pf = np.float32(K + 1 - L) / np.float32(K + 1)
    check('rone', out[:, 1], t, 't'); check('rone', out[:, 2], pu, 'p_unc'); check('rone', out[:, 3], pf, 'p_fwe')
random_mode_checks()
print("FAILS", fails)
sys.exit(1 if fails else 0)
