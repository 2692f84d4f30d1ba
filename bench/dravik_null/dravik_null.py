#!/usr/bin/python3
"""Null rejection rates of Dravik's relabelling tests, run through the real
program on synthetic studies in which nothing differs between the groups
(or the conditions) in the population.

  dravik_null.py cell BIN WORK SEED STUDIES KEY=VALUE...
      -> one line per test and estimator: the cell, the share of tests
         (voxels) with p <= 0.05 and the share of studies whose smallest
         family-wise p is <= 0.05, each with its standard error.

KEYs (defaults in brackets):
  test       perm (-nperm group contrast), cond (-condition_contrast
             -ncondperm), temporal (-temporal_null NULL -nnull), edges
             (-atlas of one voxel a region, -edges -edges_nnull; a family
             per group of its edges), events (-atlas as for edges, -edges
             -edges_events FRAC -edges_nnull; one family of every group's
             frames, scored by EvP and EvPFWE) [perm]
  null       the temporal null: phase or timeshift [phase]
  n1, n2     group sizes (the first group "A", the second "B"; n2=0: one
             group) [6, 20]
  T          time points [100]
  ar1, ar2   range of the noise's AR(1) coefficient in each group, drawn
             per subject and voxel [0,0]
  gain       the shared signal's gain scale (0: no ISC anywhere) [0]
  gsd1, gsd2 log-normal spread of each group's gains per subject and voxel;
             group B's scale is set so that both groups have the same
             population ISC for the summary measured [0, 0]
  fresh      cond: 1 draws each subject's gain at a voxel afresh in each
             condition (else one gain for both conditions) [0]
  noise      normal, t3 (Student t with 3 degrees of freedom) or skew
             (chi-square with 2 degrees of freedom, skewness 2), scaled to
             unit variance [normal]
  outlier    1: the first subject of group A has five times the noise [0]
  stim       cond: 1 one stimulus for both conditions (else two); perm,
             temporal, edges: 2 gives each group a stimulus of its own
             (else one for all)
  methods    estimator/summary pairs run on every study, comma separated
             [pairwise/median,pairwise/fisher_mean,loo/median,loo/fisher_mean]
  nperm      relabellings, swaps, temporal or edge draws [500]
  vox        voxels (regions for edges) per study, one family [32]
  burst      FRAC,SD: the noise's standard deviation is SD times larger at
             FRAC of the time points, in bursts of blen points at the same
             times in every subject and voxel of a study (new times each
             study) [none]
  blen       points a burst lasts [5]
  censor     FRAC: that share of the time points censored (-censor; the
             same points for every subject, new ones each study; each
             stimulus of unit variance over the points kept) [0]
  frac       events: the share of each subject's frames taken as events [0.1]
  extra      more Dravik options, '+' for a blank

With events each line also gives the share of tests a frame's count of
subjects with an event there would reject if it were Binomial(subjects,
events / frames), each group's (the rate that the counts' discreteness
allows), and the standard error of the share of tests is taken from the
spread of the studies' shares (the frames of a study share its subjects).

With a temporal null each line also gives the share of studies in which the
run warned that the noise is not stationary in time, and the mean over
studies of the measure the run's warning uses (burst_excess, averaged over
the voxels).

Every study draws new subjects; every voxel has its own stimulus (unit
variance exactly, so that gains alone set the population ISC), gains, AR
coefficients and noise.  The first subjects in the table belong to group A.
"""
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

import nibabel as nib
import numpy as np

LEVEL = 0.05 * (1 + 1e-6)  # 0.05 and its single-precision form
ENV = dict(os.environ, ORNU_DONT_LOGFILE="YES", ORNU_NO_OPTION_HINT="YES", ORNU_MESSAGE_COLORIZE="NO")
DEFAULTS = dict(test="perm", n1="6", n2="20", T="100", ar1="0,0", ar2="0,0", gain="0", gsd1="0", gsd2="0",
                noise="normal", outlier="0", stim="", fresh="0", nperm="500", vox="32", extra="", null="phase",
                burst="", blen="5", censor="0", frac="0.1",
                methods="pairwise/median,pairwise/fisher_mean,loo/median,loo/fisher_mean")


def save(path, data):
    img = nib.Nifti1Image(np.asarray(data, np.float32), np.eye(4))
    img.header.set_slope_inter(1, 0)
    nib.save(img, path)


def run(argv, work):
    r = subprocess.run(argv, cwd=work, capture_output=True, text=True, env=ENV)
    if r.returncode != 0:
        sys.stderr.write(r.stderr)
        raise SystemExit("FAIL %s exited with status %d in %s" % (os.path.basename(argv[0]), r.returncode, work))
    return r


def brick_labels(path):
    ext = [e for e in nib.load(path).header.extensions if e.get_code() == 4][0]
    root = ET.fromstring(ext.get_content().rstrip(b"\0"))
    return [a.text.strip().strip('"').split("~") for a in root if a.get("atr_name") == "BRICK_LABS"][0]


def rho(x, y):
    return x * y / np.sqrt((1 + x * x) * (1 + y * y))


SCALES = {}


def matched_scale(gain, gsd1, gsd2, summary):
    """Group B's gain scale giving group A's population ISC (the summary's
    value of the pairs' population z) when B's gains spread by gsd2."""
    if gain == 0 or gsd1 == gsd2:
        return gain
    key = (gain, gsd1, gsd2, summary)
    if key not in SCALES:
        SCALES[key] = solve_scale(gain, gsd1, gsd2, summary)
    return SCALES[key]


def solve_scale(gain, gsd1, gsd2, summary):
    r0 = np.random.default_rng(0).standard_normal((200000, 2))

    def pop(scale, gsd):
        u = scale * np.exp(gsd * r0)
        v = np.arctanh(rho(u[:, 0], u[:, 1]))
        return v.mean() if summary == "fisher_mean" else np.median(v)

    target, lo, hi = pop(gain, gsd1), 0.0, 20.0 * gain
    for _ in range(60):
        mid = 0.5 * (lo + hi)
        lo, hi = (mid, hi) if pop(mid, gsd2) < target else (lo, mid)
    return 0.5 * (lo + hi)


def innovations(rng, kind, shape):
    if kind == "t3":
        return rng.standard_t(3, shape) / np.sqrt(3.0)
    if kind == "skew":
        return (rng.chisquare(2, shape) - 2.0) / 2.0
    return rng.standard_normal(shape)


def ar_noise(rng, kind, phi, T):
    """Unit-variance AR(1) series of each coefficient in phi (any shape) over T points."""
    e = innovations(rng, kind, phi.shape + (T + 50,))
    x = np.zeros_like(e)
    for t in range(1, T + 50):
        x[..., t] = phi * x[..., t - 1] + e[..., t]
    return x[..., 50:] * np.sqrt(1.0 - phi * phi)[..., None]


def uniform(rng, text, shape):
    lo, hi = (float(v) for v in text.split(","))
    return rng.uniform(lo, hi, shape)


def burst_profile(rng, c, T):
    """The noise's standard deviation at each time point: 1, and SD in
    bursts of blen points covering about FRAC of the series (never
    overlapping)."""
    sd = np.ones(T)
    if not c["burst"]:
        return sd
    frac, amp = (float(v) for v in c["burst"].split(","))
    L = int(c["blen"])
    nb = max(1, int(round(frac * T / L)))
    free = np.arange(T // L)
    for b in rng.choice(free, size=min(nb, free.size), replace=False):
        sd[b * L:(b + 1) * L] = amp
    return sd


def make_study(rng, work, c, summary):
    """Writes the study's inputs and table (and censor file)."""
    n1, n2, T, V = int(c["n1"]), int(c["n2"]), int(c["T"]), int(c["vox"])
    n = n1 + n2
    gain, gsd1, gsd2 = float(c["gain"]), float(c["gsd1"]), float(c["gsd2"])
    scale2 = matched_scale(gain, gsd1, gsd2, summary)
    two = c["test"] == "cond"
    nc = 2 if two else 1
    stim = rng.standard_normal((nc, V, T))
    if two and c["stim"] == "1":
        stim[1] = stim[0]
    own = not two and c["stim"] == "2"
    if own:
        stim = rng.standard_normal((2, V, T))
    stim = (stim - stim.mean(-1, keepdims=True)) / stim.std(-1, keepdims=True)
    phi = np.concatenate([uniform(rng, c["ar1"], (n1, V)), uniform(rng, c["ar2"], (n2, V))])
    g = np.concatenate([gain * np.exp(gsd1 * rng.standard_normal((n1, V))),
                        scale2 * np.exp(gsd2 * rng.standard_normal((n2, V)))])
    # Gains drawn afresh per condition: a subject's two conditions are
    # exchangeable, yet its gain differs between them.
    gk = [g] + [np.concatenate([gain * np.exp(gsd1 * rng.standard_normal((n1, V))),
                                scale2 * np.exp(gsd2 * rng.standard_normal((n2, V)))])
                for _ in range(nc - 1) if c["fresh"] == "1"]
    shape = (V, 1, 1)
    if c["test"] in ("edges", "events"):
        save(os.path.join(work, "atlas.nii"), np.arange(1, V + 1).reshape(shape))
    sd = burst_profile(rng, c, T)
    if float(c["censor"]) > 0:
        keep = np.ones(T, int)
        keep[rng.choice(T, size=int(round(float(c["censor"]) * T)), replace=False)] = 0
        np.savetxt(os.path.join(work, "censor.1D"), keep, fmt="%d")
        # Each stimulus of unit variance over the retained points: else the
        # two conditions' stimuli keep unequal shares of their variance, and
        # their population ISC differs.
        k = keep.astype(bool)
        stim = (stim - stim[..., k].mean(-1, keepdims=True)) / stim[..., k].std(-1, keepdims=True)
    rows = ["Subj Group Condition InputFile" if two else "Subj Group InputFile"]
    series = {}
    for s in range(n):
        grp = "A" if s < n1 else "B"
        for k in range(nc):
            noise = ar_noise(rng, c["noise"], phi[s], T) * sd
            if c["outlier"] == "1" and s == 0:
                noise *= 5.0
            gs = gk[k if len(gk) > 1 else 0][s]
            data = (gs[:, None] * stim[int(s >= n1) if own else k] + noise).reshape(shape + (T,))
            name = "s%02d_c%d.nii" % (s, k + 1)
            save(os.path.join(work, name), data)
            if k == 0:
                series.setdefault("All" if c["n2"] == "0" else grp, []).append(data.reshape(V, T).astype(np.float32))
            rows.append("sub%02d %s %s%s" % (s, grp, ("C%d " % (k + 1)) if two else "", name))
    if c["n2"] == "0":
        rows = [" ".join(w for w in r.split() if w not in ("Group", "A")) for r in rows]
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    return series


def burst_excess(x):
    """The run's measure of noise variance that changes alike in every
    subject, formed here from the written series x (subjects x T) of one
    voxel: each standardised, the subjects in disjoint pairs, each pair's
    halved squared difference D_p(t); the mean over pairs p < q of
    cov_t(D_p, D_q) over the square of D's mean.  None with fewer than 2
    pairs."""
    x = np.asarray(x, np.float64)
    K = x.shape[0] // 2
    if K < 2:
        return None
    z = (x - x.mean(1, keepdims=True)) / x.std(1, keepdims=True)
    D = 0.5 * (z[0:2 * K:2] - z[1:2 * K:2]) ** 2
    Dc = D - D.mean(1, keepdims=True)
    C = Dc @ Dc.T / x.shape[1]
    return C[np.triu_indices(K, 1)].mean() / D.mean() ** 2


def study_excess(series):
    """Per group: the mean over voxels of burst_excess."""
    out = {}
    for grp, rows in series.items():
        v = np.stack(rows)  # subjects x V x T
        vals = [burst_excess(v[:, j]) for j in range(v.shape[1])]
        if vals and vals[0] is not None:
            out[grp] = float(np.mean(vals))
    return out


def read_out(path):
    d = np.asarray(nib.load(path).dataobj, np.float64)
    d = d.reshape(-1, d.shape[-1])
    return {lab: d[:, k] for k, lab in enumerate(brick_labels(path))}


def edge_families(path):
    """(group, p, pfwe) of the edge table's groups."""
    rows = [ln.split() for ln in open(path).read().splitlines() if not ln.startswith(("#", "Condition"))]
    out = []
    for g in sorted({r[1] for r in rows}):
        sel = [r for r in rows if r[1] == g]
        out.append((g, np.array([float(r[12]) for r in sel]), np.array([float(r[15]) for r in sel])))
    return out


def event_family(path):
    """(p, pfwe) of every frame of the frame table, its groups together."""
    lines = [ln.split() for ln in open(path).read().splitlines() if not ln.startswith("#")]
    col = {name: k for k, name in enumerate(lines[0])}
    rows = lines[1:]
    return (np.array([float(r[col["EvP"]]) for r in rows]), np.array([float(r[col["EvPFWE"]]) for r in rows]))


def discrete_rate(n, k, T):
    """The share of tests at 0.05 of a count X ~ Binomial(n, k/T) whose p is
    P(X >= observed): the largest tail of X at most 0.05."""
    from scipy.stats import binom
    tails = [binom.sf(x - 1, n, k / T) for x in range(n + 2)]
    return max([t for t in tails if t <= LEVEL] or [0.0])


def event_count(frac, T):
    """Events per subject: FRAC of the T frames, rounded up, at least 1 and
    at most T - 1."""
    return min(max(int(np.ceil(float(frac) * T - 1e-9)), 1), T - 1)


def families(c, out):
    """(name, p, pfwe) of every family the cell scores."""
    t = c["test"]
    if t == "perm":
        return [("A-B", out["P_A-B"], out["PFWE_A-B"])]
    if t == "temporal":
        return [(g, out["TP_" + g], out["TPFWE_" + g]) for g in ("A", "B") if "TP_" + g in out] or \
               [("All", out["TP_All"], out["TPFWE_All"])]
    if t == "cond":
        if c["n2"] == "0":
            return [("All", out["CP_C1-C2_All"], out["CPFWE_C1-C2_All"])]
        return [(g, out["CP_C1-C2_" + g], out["CPFWE_C1-C2_" + g]) for g in ("A", "B")] + \
               [("AxC", out["CP_A-B_C1-C2"], out["CPFWE_A-B_C1-C2"])]
    raise SystemExit("no such test: " + t)


def dravik_args(c, method, summary, seed):
    args = ["-dataTable", "@table.txt", "-isc_method", method, "-summary", summary, "-seed", str(seed),
            "-prefix", "out.nii", "-quiet", "-progress", "off", "-overwrite"]
    t, N = c["test"], c["nperm"]
    if t == "perm":
        args += ["-nperm", N]
    elif t == "cond":
        args += ["-condition_contrast", "C1", "C2", "-ncondperm", N]
    elif t == "temporal":
        args += ["-temporal_null", c["null"], "-nnull", N]
    elif t == "edges":
        args += ["-atlas", "atlas.nii", "-edges", "-edges_nnull", N]
    elif t == "events":
        args += ["-atlas", "atlas.nii", "-edges", "-edges_events", c["frac"], "-edges_nnull", N]
    if float(c["censor"]) > 0:
        args += ["-censor", "censor.1D"]
    if c["extra"]:
        args += c["extra"].replace("+", " ").split()
    return args


def cell(bindir, work, seed, studies, kv):
    c = dict(DEFAULTS)
    for item in kv:
        k, _, v = item.partition("=")
        if k not in c:
            raise SystemExit("unknown key " + k)
        c[k] = v
    os.makedirs(work, exist_ok=True)
    methods = [m.split("/") for m in c["methods"].split(",")]
    tally, warned, excess, shares = {}, {}, {}, {}
    for s in range(studies):
        rng = np.random.default_rng([seed, s])
        summaries = sorted({sm for _, sm in methods})
        # Gains matched per summary: a study per summary when gains differ.
        per_summary = float(c["gain"]) > 0 and c["gsd1"] != c["gsd2"]
        made = None
        for method, summary in methods:
            key = summary if per_summary else "all"
            if made != key:
                series = make_study(np.random.default_rng([seed, s, summaries.index(summary) if per_summary else 0]),
                                    work, c, summary)
                if c["test"] == "temporal":
                    for grp, e in study_excess(series).items():
                        excess[grp] = excess.get(grp, 0.0) + e / studies
                made = key
            r = run([os.path.join(bindir, "Dravik")] + dravik_args(c, method, summary, 1 + s), work)
            warned[(method, summary)] = warned.get((method, summary), 0) + int("stationary in time" in r.stderr)
            if c["test"] == "events":
                fams = [("frames",) + event_family(os.path.join(work, "out.frames.1D"))]
            elif c["test"] == "edges":
                fams = edge_families(os.path.join(work, "out.edge.1D"))
            else:
                fams = families(c, read_out(os.path.join(work, "out.nii")))
            for name, p, pf in fams:
                # (p is stored in single precision: 25/500 reads as 0.0500000007)
                t = tally.setdefault((method, summary, name), [0, 0, 0])
                t[0] += int((p <= LEVEL).sum())
                t[1] += p.size
                t[2] += int(pf.min() <= LEVEL)
                shares.setdefault((method, summary, name), []).append((p <= LEVEL).mean())
    head = " ".join("%s=%s" % (k, c[k]) for k in ("test", "n1", "n2", "T", "ar1", "ar2", "gain", "gsd1", "gsd2",
                                                   "noise", "outlier", "stim", "fresh", "null", "nperm", "vox", "burst",
                                                   "blen", "censor", "frac", "extra")
                    if c[k] != DEFAULTS[k] or k in ("test", "n1", "n2", "T") or (k == "frac" and c["test"] == "events"))
    for (method, summary, name), (rej, tests, fw) in sorted(tally.items()):
        p, f = rej / tests, fw / studies
        se = np.sqrt(p * (1 - p) / tests)
        said = "  warned %.3f excess %.3f" % (warned[(method, summary)] / studies, excess.get(name, np.nan)) \
            if c["test"] == "temporal" else ""
        if c["test"] == "events":
            se = np.std(shares[(method, summary, name)], ddof=1) / np.sqrt(studies)
            T, k = int(c["T"]), event_count(c["frac"], int(c["T"]))
            sizes = [int(c["n1"])] + ([int(c["n2"])] if c["n2"] != "0" else [])
            said = "  binomial %s  (%d of %d frames)" % (
                ",".join("%.3f" % discrete_rate(n, k, T) for n in sizes), k, T)
        form = "%s %s/%s %s: p<=0.05 %.3f (%.3f)  fwe %.3f (%.3f)%s  [%d studies, seed %d]"
        if c["test"] == "events":  # thousands of studies: the errors need a fourth digit
            form = form.replace("%.3f", "%.4f", 4)
        print(form % (head, method, summary, name, p, se, f, np.sqrt(f * (1 - f) / studies), said, studies, seed),
              flush=True)


def main(argv):
    if len(argv) < 6 or argv[1] != "cell":
        raise SystemExit(__doc__)
    cell(argv[2], argv[3], int(argv[4]), int(argv[5]), argv[6:])


if __name__ == "__main__":
    main(sys.argv)
