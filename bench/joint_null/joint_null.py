#!/usr/bin/python3
"""Null rejection rates of Quorrel's joint tests (-ortvec, -model_joint), run
through the real program on synthetic IS-RSA studies.

  joint_null.py make WORK SEED N KIND COLS COLLINEAR REGIONS
      -> one study's files in WORK and, on standard output, its model and
         nuisance options (bench/joint_null/speed.sh times runs of it)
  joint_null.py cell BIN WORK SEED STUDIES N KIND COLS COLLINEAR REGIONS NPERM [EXTRA...]
      -> one line: the cell, the share of tests with p <= 0.05 and with
         p <= 0.01 (each region of each study is a test, each model of a
         joint fit too), and the share of families (a model's regions in one
         study) whose smallest family-wise p is <= 0.05.

Every study draws new subjects: a behavioural score b, COLS nuisance
columns c1.. (each correlated 0.7 with b when COLLINEAR is 1, else
independent), and for every region each subject's mean series: a shared
signal, a second shared signal with a loading of the subject's own, and
noise whose level is uneven over the subjects (a subject effect no column
holds) and follows c1 (the nuisance explains part of the neural matrix).
Nothing depends on b, so every rejection is a false one.  The model is
KIND: nn, annak, absdiff or mat (a -model_mat of distances in a profile of
b and a trait of the subject's own); "joint" tests b:annak and b:nn
together with -model_joint; "runs" is a repeated-run study of three runs
(-run_analysis mean, -model_joint of two collinear AnnaK models, no
nuisance columns), read at its run means.  The regions differ in how strong their subject
effects are.  More kinds: euclid (b:euclid), contrast (-model_contrast of
b:annak and an absdiff model of a second score, a model of the other sense;
only the contrast is counted) and ortvec (b:nn beside the COLS columns, as
nn with COLS > 0).  EXTRA arguments go to Quorrel as they stand (-null
timeshift, -metric pearson, ...), except design=NAME and T=LENGTH, which
choose how the series are made, and burst=FRAC,SD, which makes every
design's noise (not its shared signals) SD times larger at about FRAC of
the time points, in bursts of 5 points at the same times in every subject
and region of a study (new times each study), and drift=KIND,AMP, which
adds to every subject's series in every region the same slow signal of
standard deviation AMP against the noise's: KIND linear (a straight trend,
as a scanner drift), or global (white noise smoothed by a 10-point moving
average, new each study: a global signal every subject shares):

  subjects (the default) the series above, T = 60
  noise     white noise alone (no shared signal)
  even      a shared signal every subject sees alike, plus white noise
  snr       the shared signal at uneven signal-to-noise (noise levels
            log-normal, sd 0.8 on the log scale)
  load      subjects who load unevenly on the shared signal (loadings
            normal, mean 1, sd 0.6)
  load2     the shared signal alike, plus a second one on which the
            subjects load with loadings of either sign (normal, sd 0.8)
  ar        noise autocorrelation that differs between subjects (AR(1)
            coefficients uniform on 0-0.85)
  t3, skew  t3 or skewed (centred chi-square, 2 df) noise at uneven
            signal-to-noise (log-normal levels, sd 0.5)
  outlier   one subject with five times the noise
  mixed     all of these at once: log-normal gains, uneven signal-to-noise,
            both kinds of uneven loading, differing autocorrelation, t3 noise
            and one outlying subject

In the named designs the shared signal is an AR(1) series (coefficient 0.5)
whose strength cycles through 0.3, 0.6, 1.0 and 1.5 over the regions, and
every series is multiplied by the subject's gain (log-normal, sd 0.5 on the
log scale, the same in every region), which matters only to the euclid and
cosine neural metrics.  In every design nothing depends on b or on the
second score.
"""
import os
import subprocess
import sys

import nibabel as nib
import numpy as np

T = 60  # series length of the default design; design=... cells take T=...
RHO = 0.7
# How strongly c1 sets the noise level (JOINT_NULL_NUISANCE; 0 leaves the
# neural data free of every column).  Under ranks (the default metric) no
# nuisance column holds that effect exactly, so part of it stays beside a
# collinear model and the family-wise maxima find it (see run.sh fwe).
NUISANCE = float(os.environ.get("JOINT_NULL_NUISANCE", "0.4"))
# Whether the subjects' own uneven responses (the effects no column holds)
# are there (JOINT_NULL_SUBJECTS, 1 or 0).  A temporal null's draws keep no
# time-locked structure, so they stand for data without it: its benches run
# with 0, the neural matrix then following c1 alone.
SUBJECTS = os.environ.get("JOINT_NULL_SUBJECTS", "1") == "1"


def ar1(rng, phi, shape):
    """Unit-variance AR(1) series along the last axis; phi broadcasts over
    the others."""
    phi = np.broadcast_to(np.asarray(phi, float), shape[:-1])
    e = rng.standard_normal(shape)
    x = np.empty(shape)
    x[..., 0] = e[..., 0]
    s = np.sqrt(1 - phi * phi)
    for t in range(1, shape[-1]):
        x[..., t] = phi * x[..., t - 1] + s * e[..., t]
    return x


def burst_envelope(rng, T, burst):
    """The noise's standard deviation at each time point: 1, and SD in
    bursts of 5 points covering about FRAC of the series (burst "FRAC,SD";
    never overlapping; the same times for every subject and region of a
    study, new ones each study)."""
    sd = np.ones(T)
    if not burst:
        return sd
    frac, amp = (float(v) for v in burst.split(","))
    free = np.arange(T // 5)
    for b in rng.choice(free, size=min(max(1, int(round(frac * T / 5))), free.size), replace=False):
        sd[b * 5:(b + 1) * 5] = amp
    return sd


def shared_drift(rng, T, drift):
    """The slow signal every subject and region of a study shares (drift
    "KIND,AMP"), or 0."""
    if not drift:
        return np.zeros(T)
    kind, amp = drift.split(",")
    if kind == "linear":
        d = np.linspace(-1.0, 1.0, T)
    elif kind == "global":
        d = np.convolve(rng.standard_normal(T + 9), np.ones(10) / 10.0, mode="valid")
    else:
        raise SystemExit("unknown drift " + kind)
    return float(amp) * (d - d.mean()) / d.std()


def design_series(rng, n, regions, design, T, burst="", drift=""):
    """n x regions x T mean series of a named design (see the top)."""
    w, level, phi, noise, amp2, out = np.ones(n), np.ones(n), np.zeros(n), "gauss", 0.0, None
    if design in ("snr", "mixed"):
        level = np.exp(0.8 * rng.standard_normal(n))
    if design in ("t3", "skew"):
        level = np.exp(0.5 * rng.standard_normal(n))
    if design in ("load", "mixed"):
        w = rng.normal(1.0, 0.6, n)
    if design in ("load2", "mixed"):
        amp2 = 0.8
    if design in ("ar", "mixed"):
        phi = rng.uniform(0.0, 0.85, n)
    if design in ("t3", "skew"):
        noise = design
    if design == "mixed":
        noise = "t3"
    if design in ("outlier", "mixed"):
        level[0] *= 5.0
    if design not in ("noise", "even", "snr", "load", "load2", "ar", "t3", "skew", "outlier", "mixed"):
        raise SystemExit("unknown design " + design)
    g = ar1(rng, 0.5, (regions, T))
    if noise == "gauss":
        e = ar1(rng, np.broadcast_to(phi[:, None], (n, regions)), (n, regions, T))
    elif noise == "t3":
        e = rng.standard_t(3, (n, regions, T)) / np.sqrt(3.0)
    else:
        e = (rng.chisquare(2, (n, regions, T)) - 2.0) / 2.0
    strength = np.array([0.3, 0.6, 1.0, 1.5])[np.arange(regions) % 4] * (design != "noise")
    e = e * burst_envelope(rng, T, burst)
    x = strength[None, :, None] * w[:, None, None] * g[None] + level[:, None, None] * e
    if amp2 > 0:
        h, g2 = rng.standard_normal((n, regions)), ar1(rng, 0.5, (regions, T))
        x += amp2 * h[:, :, None] * g2[None]
    x = x + shared_drift(rng, T, drift)[None, None, :]
    gain = np.exp(0.5 * rng.standard_normal(n))
    return (x * gain[:, None, None]).astype(np.float32)


def region_series(rng, n, c1, regions, design="subjects", T=T, burst="", drift=""):
    """n x regions x T mean series; the region's subject-effect strengths
    cycle through a small grid."""
    if design != "subjects":
        return design_series(rng, n, regions, design, T, burst, drift)
    out = np.empty((n, regions, T), np.float32)
    for r in range(regions):
        amp_u = 0.8 * (r % 5) / 4 if SUBJECTS else 0.0
        amp_h = 0.8 * ((r // 5) % 3) / 2 if SUBJECTS else 0.0
        u, h = rng.standard_normal(n), rng.standard_normal(n)
        g1, g2 = rng.standard_normal(T), rng.standard_normal(T)
        level = np.exp(amp_u * u + NUISANCE * c1)
        out[:, r, :] = g1 + amp_h * h[:, None] * g2 + level[:, None] * rng.standard_normal((n, T))
    return out + shared_drift(rng, T, drift)[None, None, :]


def make_runs_study(rng, work, n, regions, runs=3, design="subjects", T=T):
    """A repeated-run study: two scores b and b2 (correlated 0.7, so the
    two AnnaK models are collinear), every run's series made as a study's
    own; -run_analysis mean with -model_joint."""
    b = rng.standard_normal(n)
    b2 = b
    while (np.argsort(b2) == np.argsort(b)).all():  # the same order makes the two models one
        b2 = RHO * b + np.sqrt(1 - RHO * RHO) * rng.standard_normal(n)
    atlas = np.arange(1, regions + 1, dtype=np.int16).reshape(regions, 1, 1)
    nib.save(nib.Nifti1Image(atlas, np.eye(4)), os.path.join(work, "atlas.nii"))
    rows = ["Subj run b b2 InputFile"]
    for k in range(runs):
        series = region_series(rng, n, np.zeros(n), regions, design, T)
        T = series.shape[-1]
        for s in range(n):
            name = "s%02d_r%d.nii" % (s, k)
            nib.save(nib.Nifti1Image(series[s].reshape(regions, 1, 1, T), np.eye(4)), os.path.join(work, name))
            rows.append("sub%02d r%d %.6f %.6f %s" % (s, k, b[s], b2[s], os.path.join(work, name)))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    return ["-model", "ma", "b:annak", "-model", "mb", "b2:annak", "-model_joint", "-run_column", "run",
            "-run_analysis", "mean"]


def make_study(rng, work, n, kind, cols, collinear, regions, design="subjects", T=T, burst="", drift=""):
    if kind == "runs":
        return make_runs_study(rng, work, n, regions, design=design, T=T)
    b = rng.standard_normal(n)
    b2 = rng.standard_normal(n)
    rho = RHO if collinear else 0.0
    cs = [rho * b + np.sqrt(1 - rho * rho) * rng.standard_normal(n) for _ in range(cols)]
    series = region_series(rng, n, cs[0] if cs else np.zeros(n), regions, design, T, burst, drift)
    T = series.shape[-1]
    atlas = np.arange(1, regions + 1, dtype=np.int16).reshape(regions, 1, 1)
    nib.save(nib.Nifti1Image(atlas, np.eye(4)), os.path.join(work, "atlas.nii"))
    head = "Subj b b2 " + " ".join("c%d" % (q + 1) for q in range(cols)) + " InputFile"
    rows = [head]
    for s in range(n):
        name = "s%02d.nii" % s
        nib.save(nib.Nifti1Image(series[s].reshape(regions, 1, 1, T), np.eye(4)), os.path.join(work, name))
        rows.append("sub%02d %.6f %.6f %s %s" % (s, b[s], b2[s], " ".join("%.6f" % c[s] for c in cs),
                                                os.path.join(work, name)))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    args = []
    if kind == "mat":
        prof = np.c_[b, rng.standard_normal(n)]
        d = np.sqrt(((prof[:, None, :] - prof[None, :, :]) ** 2).sum(-1))
        np.savetxt(os.path.join(work, "model.1D"), d, fmt="%.6f")
        args = ["-model_mat", "m", "model.1D"]
    elif kind == "joint":
        args = ["-model", "ma", "b:annak", "-model", "mn", "b:nn", "-model_joint"]
    elif kind == "contrast":
        args = ["-model", "ma", "b:annak", "-model", "md", "b2:absdiff", "-model_contrast", "ma-md"]
    elif kind == "ortvec":
        args = ["-model", "m", "b:nn"]
    else:
        args = ["-model", "m", "b:" + kind]
    for q in range(cols):
        args += ["-ortvec", "c%d" % (q + 1)]
    return args


def read_report(path, only_contrasts=False):
    """p and pfwe columns of every model (or only of the contrasts) in the
    report."""
    with open(path) as f:
        lines = f.read().splitlines()
    head = [ln for ln in lines if ln.startswith("#ROI")]
    cols = head[-1].lstrip("#").split() if head else None
    rows = [ln.split() for ln in lines if ln.strip() and not ln.startswith("#")]
    if cols is None or any(len(r) != len(cols) for r in rows):
        raise SystemExit("cannot read the columns of " + path)
    col = lambda i: np.array([float(r[i]) for r in rows])
    if "summary" in cols:  # the run-resolved long table: a row per location, summary and model
        si, mi = cols.index("summary"), cols.index("model")
        out = {}
        for r in rows:
            if r[si] == "MEAN":
                out.setdefault(r[mi], ([], []))
                out[r[mi]][0].append(float(r[cols.index("p")]))
                out[r[mi]][1].append(float(r[cols.index("pfwe")]))
        return [np.array(v[0]) for v in out.values()], [np.array(v[1]) for v in out.values()]
    ps = [col(i) for i, c in enumerate(cols) if c.endswith("_p") and (not only_contrasts or "-" in c)]
    fw = [col(i) for i, c in enumerate(cols) if c.endswith("_pfwe") and (not only_contrasts or "-" in c)]
    return ps, fw


def cell(argv):
    binp, work, seed, studies, n, kind, cols, collinear, regions, nperm = argv[:10]
    binp, work = os.path.abspath(binp), os.path.abspath(work)
    opts = dict(a.split("=", 1) for a in argv[10:] if a.split("=", 1)[0] in ("design", "T", "burst", "drift"))
    extra = [a for a in argv[10:] if a.split("=", 1)[0] not in ("design", "T", "burst", "drift")]
    design, length, burst = opts.get("design", "subjects"), int(opts.get("T", T)), opts.get("burst", "")
    drift = opts.get("drift", "")
    rng = np.random.default_rng(int(seed))
    studies, n, cols, regions, nperm = int(studies), int(n), int(cols), int(regions), int(nperm)
    os.makedirs(work, exist_ok=True)
    env = dict(os.environ, ORNU_DONT_LOGFILE="YES", ORNU_NUM_THREADS="1")
    tests = rejected = rejected01 = fwe = families = 0
    per_study, warned = [], 0  # each study's share of tests with p <= 0.05 and fwe families
    for s in range(studies):
        args = make_study(rng, work, n, kind, cols, collinear == "1", regions, design, length, burst, drift)
        prefix = os.path.join(work, "res")
        cmd = [binp, "-mask", os.path.join(work, "atlas.nii"), "-dataTableFile", os.path.join(work, "table.txt"),
               "-nperm", str(nperm), "-seed", str(1000 + s), "-prefix", prefix, "-no_dset", "-quiet",
               "-overwrite"] + args + extra
        run = subprocess.run(cmd, cwd=work, capture_output=True, text=True)
        if run.returncode != 0:
            raise SystemExit("Quorrel failed: %s\n%s" % (" ".join(cmd), run.stderr))
        warned += int("bursts at the same times" in run.stderr)
        ps, fw = read_report(prefix + ".rsa.1D", kind == "contrast")
        st_t = st_r = st_f = 0
        for p in ps:
            st_t += len(p)
            st_r += int(np.sum(p <= 0.05))
            rejected01 += int(np.sum(p <= 0.01))
        st_f = sum(int(np.min(f) <= 0.05) for f in fw)
        tests, rejected, fwe, families = tests + st_t, rejected + st_r, fwe + st_f, families + len(fw)
        per_study.append((st_r / max(st_t, 1), st_f / max(len(fw), 1)))
    where = "" if design == "subjects" else " design=%s T=%d" % (design, length)
    where += " burst=%s" % burst if burst else ""
    where += " drift=%s" % drift if drift else ""
    # Standard errors over the studies (a study's regions are not independent).
    se = np.std(np.array(per_study), axis=0, ddof=1) / np.sqrt(len(per_study)) if studies > 1 else (0.0, 0.0)
    print("n=%d kind=%s cols=%d collinear=%s regions=%d nperm=%d%s %s  p<=0.05: %.4f (%.4f) of %d  p<=0.01: %.4f"
          "  fwe: %.4f (%.4f) of %d  warned: %.3f" % (n, kind, cols, collinear, regions, nperm, where, " ".join(extra),
                                                    rejected / tests, se[0], tests, rejected01 / tests,
                                                    fwe / max(families, 1), se[1], families, warned / studies),
          flush=True)


def make(argv):
    """One study's files in WORK; prints the model and nuisance options."""
    work, seed, n, kind, cols, collinear, regions = argv[:7]
    opts = dict(a.split("=", 1) for a in argv[7:])
    os.makedirs(work, exist_ok=True)
    args = make_study(np.random.default_rng(int(seed)), os.path.abspath(work), int(n), kind, int(cols),
                      collinear == "1", int(regions), opts.get("design", "subjects"), int(opts.get("T", T)),
                      opts.get("burst", ""))
    print(" ".join(args))


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "cell":
        cell(sys.argv[2:])
    elif len(sys.argv) > 1 and sys.argv[1] == "make":
        make(sys.argv[2:])
    else:
        print(__doc__)
