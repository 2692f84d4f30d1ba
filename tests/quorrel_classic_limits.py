#!/usr/bin/python3
"""Classic RSA's -bootstrap limits where a studentised draw can break them,
end to end against each subject's own r computed here.

Usage: quorrel_classic_limits.py BINDIR WORKDIR CASE
  ceiling  a category model (0/1, Spearman) that 9 of 12 subjects reach the
           largest r of: the limits lie within the smallest and largest
           subject's r, at most 2.5 times as wide as a t interval's
  sizes    groups of 2-5 and 16: 2 are refused; 3-5 are warned with the
           share measured at their size, 16 not; every limit within the
           subjects' range; subjects who all share one value get no limits
           (NaN) and a warning
  parts    -model_commonality at 8 subjects over 40 regions: no lower limit
           of a unique part or partial R2 lies below 0 (every subject's part
           is at least 0)
Each fixture is made here; Quorrel runs with an argument vector.
"""
import os
import subprocess
import sys

import nibabel as nib
import numpy as np
from scipy.stats import rankdata, t as student

K, V = 8, 20
CAT = np.arange(K) >= K // 2
IU = np.triu_indices(K, 1)
ENV = dict(os.environ, ORNU_DONT_LOGFILE="YES", ORNU_NO_OPTION_HINT="YES", ORNU_MESSAGE_COLORIZE="NO")


def save(path, data):
    img = nib.Nifti1Image(np.asarray(data, np.float32), np.eye(4))
    img.header.set_slope_inter(1, 0)
    nib.save(img, path)


def subjects(work, strengths, rng, R=1, same=False):
    """Subjects whose patterns carry their category strength (R regions of
    V voxels, K conditions); with same every subject has the first one's
    data.  Returns each subject's Spearman r with the category model per
    region (R x n)."""
    np.savetxt(os.path.join(work, "cat.1D"), (CAT[:, None] == CAT[None, :]).astype(float), fmt="%g")
    pos = np.arange(K, dtype=float)
    np.savetxt(os.path.join(work, "pos.1D"), 1.0 - np.abs(pos[:, None] - pos[None, :]) / K, fmt="%.6f")
    atlas = np.repeat(np.arange(1, R + 1, dtype=np.int16), V).reshape(R, V, 1)
    save(os.path.join(work, "atlas.nii"), atlas)
    model = (CAT[:, None] == CAT[None, :]).astype(float)[IU]
    rows, rs, first = ["Subj InputFile"], [], None
    for s, a in enumerate(strengths):
        proto = rng.standard_normal((R, 2, V))
        d = rng.standard_normal((R, V, K)) + a * np.transpose(proto[:, CAT.astype(int), :], (0, 2, 1))
        d = d + 0.4 * (np.arange(K) / K) * rng.standard_normal((R, V, 1))
        if same:
            first = d if first is None else first
            d = first
        save(os.path.join(work, "s%02d.nii" % s), d[:, :, None, :])
        rows.append("sub%02d s%02d.nii" % (s, s))
        r = []
        for k in range(R):
            c = np.corrcoef(d[k].T)[IU]
            r.append(np.corrcoef(rankdata(c), rankdata(model))[0, 1])
        rs.append(r)
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    return np.array(rs).T


def quorrel(bindir, work, extra, prefix="r"):
    argv = [os.path.join(bindir, "Quorrel"), "-mode", "RSA", "-mask", "atlas.nii", "-dataTableFile", "table.txt",
            "-model_mat", "cat", "cat.1D", "-nperm", "0", "-seed", "5", "-prefix", prefix + ".nii", "-no_dset",
            "-quiet", "-overwrite"] + extra
    r = subprocess.run(argv, cwd=work, capture_output=True, text=True, env=ENV)
    if r.returncode not in (0, 1) or "runtime error" in r.stderr or "Sanitizer" in r.stderr:
        sys.stderr.write(r.stderr)
        raise SystemExit("Quorrel failed with status %d" % r.returncode)
    table = None
    if r.returncode == 0:
        with open(os.path.join(work, prefix + ".nii.rsa.1D")) as f:
            lines = f.read().splitlines()
        names = [ln for ln in lines if ln.startswith("#")][-1][1:].split()
        vals = [ln.split() for ln in lines if ln.strip() and not ln.startswith("#")]
        table = {nm: np.array([float(v[k]) if v[k] != "-" else np.nan for v in vals]) for k, nm in enumerate(names)}
    return r.returncode, r.stderr, table


def within(lo, hi, rs, what):
    """Limits (per region) within the subjects' smallest and largest r."""
    bad = 0
    for k in range(rs.shape[0]):
        if not (rs[k].min() - 1e-5 <= lo[k] <= hi[k] <= rs[k].max() + 1e-5):
            print("FAILED %s region %d: limits [%.4f, %.4f] beyond the subjects' r %.4f-%.4f"
                  % (what, k + 1, lo[k], hi[k], rs[k].min(), rs[k].max()))
            bad += 1
    return bad


def case_ceiling(bindir, work):
    rng = np.random.default_rng(11)
    rs = subjects(work, [3.0] * 9 + [0.5, 0.8, 1.1], rng)
    top = np.isclose(rs[0], rs[0].max(), atol=1e-6).sum()
    if top != 9:
        raise SystemExit("fixture: %d subjects at the ceiling, not 9" % top)
    code, err, t = quorrel(bindir, work, ["-bootstrap", "1000"])
    if code != 0:
        print(err)
        return 1
    z = np.arctanh(np.clip(rs[0], -0.999999, 0.999999))
    if abs(np.tanh(z.mean()) - t["cat_r"][0]) > 2e-5:
        raise SystemExit("oracle: the subjects' r average to %.6f, Quorrel's to %.6f" % (np.tanh(z.mean()),
                                                                                      t["cat_r"][0]))
    se, tq = z.std(ddof=1) / np.sqrt(z.size), student.ppf(0.975, z.size - 1)
    tw = np.tanh(z.mean() + tq * se) - np.tanh(z.mean() - tq * se)
    lo, hi = t["cat_bootLo"], t["cat_bootHi"]
    print("ceiling: r %.4f, limits [%.4f, %.4f], subjects %.4f-%.4f, t interval width %.4f"
          % (t["cat_r"][0], lo[0], hi[0], rs[0].min(), rs[0].max(), tw))
    bad = within(lo, hi, rs, "ceiling")
    if hi[0] - lo[0] > 2.5 * tw:
        print("FAILED limits %.2f times as wide as a t interval" % ((hi[0] - lo[0]) / tw))
        bad += 1
    return bad


def case_sizes(bindir, work):
    bad = 0
    rng = np.random.default_rng(3)
    for n in (2, 3, 4, 5, 16):
        d = os.path.join(work, "n%d" % n)
        os.makedirs(d)
        rs = subjects(d, rng.uniform(0.3, 1.5, n), rng, R=12)
        code, err, t = quorrel(bindir, d, ["-bootstrap", "300"])
        said = [ln for ln in err.splitlines() if "simulated studies" in ln]
        if n == 2:
            if code != 1 or "classic -bootstrap limits need at least 3 subjects; this run has 2" not in err:
                print("FAILED 2 subjects are not refused:", code, err)
                bad += 1
            continue
        if code != 0:
            print("FAILED run of %d subjects:" % n, err)
            bad += 1
            continue
        want = n < 16
        if want != bool(said) or (said and ("classic -bootstrap limits of a model's r" not in said[0]
                                            or "this group has %d (at %d subjects as few as" % (n, n) not in said[0])):
            print("FAILED size warning at %d subjects:" % n, said)
            bad += 1
        bad += within(t["cat_bootLo"], t["cat_bootHi"], rs, "%d subjects" % n)
    d = os.path.join(work, "same")
    os.makedirs(d)
    subjects(d, [1.0] * 4, rng, R=3, same=True)
    code, err, t = quorrel(bindir, d, ["-bootstrap", "300"])
    if code != 0 or not (np.all(np.isnan(t["cat_bootLo"])) and np.all(np.isnan(t["cat_bootHi"]))) or \
            "Quorrel: 3 -bootstrap intervals are left blank (NaN)" not in err:
        print("FAILED subjects without spread:", code, t and (t["cat_bootLo"], t["cat_bootHi"]), err)
        bad += 1
    return bad


def case_parts(bindir, work):
    rng = np.random.default_rng(8)
    subjects(work, rng.uniform(0.2, 0.6, 8), rng, R=40)
    code, err, t = quorrel(bindir, work, ["-model_mat", "pos", "pos.1D", "-model_commonality", "cat,pos",
                                          "-bootstrap", "300"])
    if code != 0:
        print(err)
        return 1
    bad = 0
    for nm in ("uniq_cat", "uniq_pos", "partialR2_cat", "partialR2_pos"):
        lo, hi = t[nm + "_bootLo"], t[nm + "_bootHi"]
        below = int(np.sum(lo < -1e-7))
        print("%s: lower limits below 0 in %d of %d regions" % (nm, below, lo.size))
        if below or np.any(hi > 1 + 1e-7):
            print("FAILED %s limits beyond 0-1" % nm)
            bad += 1
    return bad


def main():
    bindir, work, case = sys.argv[1:4]
    os.makedirs(work, exist_ok=True)
    bad = {"ceiling": case_ceiling, "sizes": case_sizes, "parts": case_parts}[case](bindir, work)
    print("ok" if bad == 0 else "%d failures" % bad, case)
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
