#!/usr/bin/python3
"""Dravik's temporal nulls assume noise stationary in time; the run warns
where the subjects' squared series rise and fall together:

- bursts: 20 subjects without shared signal whose noise s.d. is 2.6 times
  larger at the same 10 time points (two bursts of 5) in every subject: the
  run warns under -temporal_null phase, with the measure numpy forms from
  the written series (each subject standardised, disjoint pairs' halved
  squared differences, the mean covariance of pairs over the square of
  their mean level) and the burst time points counted from 1;
- stationary: noise of AR(1) 0.6-0.9 with a shared signal whose gains
  spread (log-normal 0.5), under -temporal_null timeshift: no warning;
- groups: 10 and 10 subjects, the bursts in group B only: the warning
  names group B and not group A;
- without data: the bursts, with two subjects holding zeros at 12 of the
  16 voxels: the check judges every voxel over the subjects with data
  there (numpy's measure over them), not the 4 voxels where all have data;
- the bound: the run warns where the mean measure passes both 0.1 and three
  times its standard error for stationary series (numpy's, from the pairs'
  variances, T and Bartlett's factor of their autocorrelation up to lag
  sqrt(T)): the bursts' warning names numpy's bound, and one voxel of 6
  subjects of white noise whose measure lies between one and three standard
  errors (and above 0.1) is not warned of.

Usage: dravik_stationarity.py BIN WORKDIR
"""
import os
import re
import subprocess
import sys

import nibabel as nib
import numpy as np

ENV = dict(os.environ, ORNU_DONT_LOGFILE="YES", ORNU_NO_OPTION_HINT="YES", ORNU_MESSAGE_COLORIZE="NO")
V, T = 16, 100
BURSTS = (list(range(20, 25)), list(range(60, 65)))  # 0-based time indices


def ar_noise(rng, phi, T):
    e = rng.standard_normal(phi.shape + (T + 50,))
    x = np.zeros_like(e)
    for t in range(1, T + 50):
        x[..., t] = phi * x[..., t - 1] + e[..., t]
    return x[..., 50:] * np.sqrt(1.0 - phi * phi)[..., None]


def burst_excess(x):
    """x: subjects x T of one voxel."""
    x = np.asarray(x, np.float64)
    K = x.shape[0] // 2
    z = (x - x.mean(1, keepdims=True)) / x.std(1, keepdims=True)
    D = 0.5 * (z[0:2 * K:2] - z[1:2 * K:2]) ** 2
    Dc = D - D.mean(1, keepdims=True)
    C = Dc @ Dc.T / x.shape[1]
    return C[np.triu_indices(K, 1)].mean() / D.mean() ** 2


def burst_se(x):
    """The measure's standard error for stationary series of x (subjects x
    T of one voxel): sqrt((sum over pairs p != q of var_p var_q) / 2 x B /
    T) over (pairs of pairs) x D's mean squared, var_p the variance of pair
    p's D over time, B = 1 + 2 sum over lags k = 1 .. round(sqrt(T)) of the
    pairs' mean lag-k autocorrelation of D, squared."""
    x = np.asarray(x, np.float64)
    K, T = x.shape[0] // 2, x.shape[1]
    z = (x - x.mean(1, keepdims=True)) / x.std(1, keepdims=True)
    D = 0.5 * (z[0:2 * K:2] - z[1:2 * K:2]) ** 2
    Dc = D - D.mean(1, keepdims=True)
    var = (Dc * Dc).mean(1)
    L = min(T - 2, max(1, int(np.floor(np.sqrt(T) + 0.5))))
    bart = 1 + 2 * sum(np.mean((Dc[:, k:] * Dc[:, :-k]).sum(1) / T / var) ** 2 for k in range(1, L + 1))
    return np.sqrt(0.5 * (var.sum() ** 2 - (var ** 2).sum()) * bart / T) / (K * (K - 1) / 2 * D.mean() ** 2)


def study(work, rng, groups, bursty, phi=(0.0, 0.0), gain=0.0):
    """groups: sizes; bursty: per group, whether its noise bursts.  Returns
    each group's series (subjects x V x T, as written)."""
    sd = np.ones(T)
    for b in BURSTS:
        sd[b] = 2.6
    stim = rng.standard_normal((V, T))
    rows, out, s = ["Subj Group InputFile"], [], 0
    for g, (m, b) in enumerate(zip(groups, bursty)):
        xs = []
        for _ in range(m):
            noise = ar_noise(rng, rng.uniform(phi[0], phi[1], V), T) * (sd if b else 1.0)
            x = (gain * np.exp(0.5 * rng.standard_normal(V))[:, None] * stim + noise).astype(np.float32)
            img = nib.Nifti1Image(x.reshape(V, 1, 1, T), np.eye(4))
            img.header.set_slope_inter(1, 0)
            nib.save(img, os.path.join(work, "s%02d.nii" % s))
            rows.append("sub%02d %s s%02d.nii" % (s, "AB"[g], s))
            xs.append(x)
            s += 1
        out.append(np.stack(xs))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    return out


def run(bindir, work, null):
    r = subprocess.run([os.path.join(bindir, "Dravik"), "-dataTable", "@table.txt", "-prefix", "out.nii", "-seed",
                        "5", "-quiet", "-progress", "off", "-overwrite", "-temporal_null", null, "-nnull", "20"],
                       cwd=work, capture_output=True, text=True, env=ENV)
    if r.returncode != 0 or "runtime error" in r.stderr or "Sanitizer" in r.stderr:
        sys.stderr.write(r.stderr)
        raise SystemExit("FAIL Dravik exited with status %d in %s" % (r.returncode, work))
    return " ".join(r.stderr.split())  # the warning's lines joined


def main(argv):
    if len(argv) != 3:
        raise SystemExit(__doc__)
    bindir, work = argv[1], argv[2]
    bad = 0
    # bursts
    d = os.path.join(work, "bursts")
    os.makedirs(d, exist_ok=True)
    (x,) = study(d, np.random.default_rng(1), [20], [True])
    said = run(bindir, d, "phase")
    want = np.mean([burst_excess(x[:, v]) for v in range(V)])
    bound = max(0.1, 3 * np.mean([burst_se(x[:, v]) for v in range(V)]))
    m = re.search(r"assumes noise stationary in time, but in group A \(20 subjects\).*shared change in variance "
                  r"is ([0-9.]+) of its mean level squared \(mean over 16 voxels\).*stay below ([0-9.]+)\..*"
                  r"They peak at time points ([-0-9, ]+) \(counted from 1\)", said)
    if not m:
        print("FAIL bursts: no stationarity warning:", said)
        bad += 1
    else:
        got, below, peaks = float(m.group(1)), float(m.group(2)), m.group(3).strip()
        print("bursts: the run's measure %.2f, numpy's %.4f; bound %.2f, numpy's %.4f; peaks %s" % (
            got, want, below, bound, peaks))
        if abs(got - want) > 0.0051:
            print("FAIL bursts: the measure differs from numpy's")
            bad += 1
        if abs(below - bound) > 0.0051:
            print("FAIL bursts: the bound differs from numpy's three standard errors")
            bad += 1
        if peaks != "21-25, 61-65":
            print("FAIL bursts: peaks named %r, not the bursts 21-25, 61-65" % peaks)
            bad += 1
    # without data: subjects 0 and 3 hold zeros at 12 of the 16 voxels (outside their own masks); the check
    # judges every voxel over the subjects with data there, as the temporal nulls take them
    d = os.path.join(work, "without_data")
    os.makedirs(d, exist_ok=True)
    (x,) = study(d, np.random.default_rng(1), [20], [True])
    for s in (0, 3):
        x[s, :12] = 0.0
        img = nib.Nifti1Image(x[s].reshape(V, 1, 1, T), np.eye(4))
        img.header.set_slope_inter(1, 0)
        nib.save(img, os.path.join(d, "s%02d.nii" % s))
    said = run(bindir, d, "phase")
    kept = [[s for s in range(20) if np.ptp(x[s, v]) > 0] for v in range(V)]
    want = np.mean([burst_excess(x[kept[v], v]) for v in range(V)])
    m = re.search(r"but in group A \(20 subjects\).*shared change in variance is ([0-9.]+) of its mean level squared "
                  r"\(mean over 16 voxels\), where stationary series of 18-20 subjects", said)
    if not m:
        print("FAIL without data: no warning over the 16 voxels' subjects with data:", said)
        bad += 1
    elif abs(float(m.group(1)) - want) > 0.0051:
        print("FAIL without data: the measure %s differs from numpy's %.4f over the subjects with data" % (
            m.group(1), want))
        bad += 1
    # stationary
    d = os.path.join(work, "stationary")
    os.makedirs(d, exist_ok=True)
    study(d, np.random.default_rng(2), [20], [False], phi=(0.6, 0.9), gain=0.8)
    said = run(bindir, d, "timeshift")
    if "stationary in time" in said:
        print("FAIL stationary: a warning on stationary autocorrelated noise with a shared signal:", said)
        bad += 1
    # groups
    d = os.path.join(work, "groups")
    os.makedirs(d, exist_ok=True)
    study(d, np.random.default_rng(3), [10, 10], [False, True])
    said = run(bindir, d, "phase")
    if "in group B (10 subjects)" not in said or "in group A" in said:
        print("FAIL groups: the warning does not name group B alone:", said)
        bad += 1
    # the bound: one voxel of 6 subjects of white noise whose measure passes one standard error and 0.1 but not
    # three standard errors
    d = os.path.join(work, "bound")
    os.makedirs(d, exist_ok=True)
    x = np.random.default_rng(49).standard_normal((6, T)).astype(np.float32)
    ex, se = burst_excess(x), burst_se(x)
    if not (max(0.1, se) < ex < 3 * se):
        print("FAIL bound: the fixture's measure %.4f is not between one and three standard errors (%.4f)" % (ex, se))
        bad += 1
    rows = ["Subj InputFile"]
    for s in range(6):
        img = nib.Nifti1Image(x[s].reshape(1, 1, 1, T), np.eye(4))
        img.header.set_slope_inter(1, 0)
        nib.save(img, os.path.join(d, "s%02d.nii" % s))
        rows.append("sub%02d s%02d.nii" % (s, s))
    with open(os.path.join(d, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    said = run(bindir, d, "phase")
    if "stationary in time" in said:
        print("FAIL bound: a warning at %.3f, below three standard errors (%.3f):" % (ex, 3 * se), said)
        bad += 1
    print("%s dravik_stationarity" % ("FAIL" if bad else "ok"))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
