"""Fixtures and oracle of quorrel_series_bridge.sh.

  make DIR                 an Oskern study (osk/) of 8 subjects and six
                           conditions whose window t1 holds the grouping
                           {animal body car} / {face house tool} and window
                           t2 animacy ({face body animal} / {house car tool}),
                           and the same subjects' classic-RSA inputs (q/):
                           ROI 1 holds animacy, ROI 2 noise; the conditions
                           in the experiment's order face body animal house
                           car tool, as a long table (long.txt), as unlabelled
                           6-brick NIfTI (wide.txt), as labelled native
                           datasets (native.txt) and as native datasets with
                           'shoe' for 'tool' (shoe.txt).
  check REPORT MANIFEST MODE ORDER
                           the report's effect per time point and ROI against
                           numpy, the manifest's matrices applied by label
                           (ORDER=label) or by position (ORDER=position); with
                           ORDER=label also the planted peak: ROI 1 peaks at
                           t2 with a clearly positive effect.
"""
import os
import sys

import nibabel as nib
import numpy as np
from scipy import stats

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from quorrel_input_fixtures import write_native  # noqa: E402

EXPERIMENT = ["face", "body", "animal", "house", "car", "tool"]
ANIMATE = {"face", "body", "animal"}
DECOY = {"animal", "body", "car"}
SUBJ = ["s%02d" % (s + 1) for s in range(8)]
SHAPE = (4, 4, 2)
T, F = 4, 12


def cz(r):
    r = np.asarray(r, float)
    return np.where(r < -0.999329, -4.0, np.where(r > 0.999329, 4.0, np.arctanh(np.clip(r, -0.9999999, 0.9999999))))


def atlas():
    a = np.zeros(SHAPE, np.int16)
    a[:, :, 0] = 1
    a[:, :, 1] = 2
    return a


def grouped(rng, members, n, scale):
    """One pattern per condition: a shared prototype for each of the two
    groups (times scale) plus unit noise."""
    proto = {True: rng.normal(size=n), False: rng.normal(size=n)}
    return {c: scale * proto[c in members] + rng.normal(size=n) for c in EXPERIMENT}


def make_oskern(d, rng):
    os.makedirs(os.path.join(d, "osk", "obs"), exist_ok=True)
    with open(os.path.join(d, "osk", "time.txt"), "w") as f:
        f.write("time_index time_value time_unit time_label\n")
        f.write("".join("%d %.2f s t%d\n" % (t, 0.1 * t, t) for t in range(T)))
    with open(os.path.join(d, "osk", "feat.txt"), "w") as f:
        f.write("feature_label\n" + "".join("F%d\n" % k for k in range(F)))
    rows = ["Subj Observation Condition InputFile"]
    for s in SUBJ:
        decoy, anim = grouped(rng, DECOY, F, 2.0), grouped(rng, ANIMATE, F, 2.0)
        for c in EXPERIMENT:
            for e in range(2):
                x = rng.normal(size=(T, F))
                x[1] += decoy[c]
                x[2] += anim[c]
                name = "obs/%s_%s_%d.1D" % (s, c, e)
                np.savetxt(os.path.join(d, "osk", name), x, fmt="%.6f")
                rows.append("%s e%s%d %s %s" % (s, c, e, c, name))
    with open(os.path.join(d, "osk", "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


def make_quorrel(d, rng):
    q = os.path.join(d, "q")
    os.makedirs(q, exist_ok=True)
    at = atlas()
    nib.save(nib.Nifti1Image(at, np.eye(4)), os.path.join(q, "atlas.nii"))
    write_native(q, "natlas", at[..., None].astype(np.float32))
    long_rows, wide, native, shoe = ["Subj Condition InputFile"], ["Subj InputFile"], ["Subj InputFile"], ["Subj InputFile"]
    n1 = int((at == 1).sum())
    for s in SUBJ:
        anim = grouped(rng, ANIMATE, n1, 1.5)
        vol = rng.normal(size=SHAPE + (len(EXPERIMENT),)).astype(np.float32)
        for k, c in enumerate(EXPERIMENT):
            vol[at == 1, k] = anim[c]
            nib.save(nib.Nifti1Image(vol[..., k:k + 1], np.eye(4)), os.path.join(q, "%s_%s.nii" % (s, c)))
            long_rows.append("%s %s q/%s_%s.nii" % (s, c, s, c))
        nib.save(nib.Nifti1Image(vol, np.eye(4)), os.path.join(q, "%s.nii" % s))
        wide.append("%s q/%s.nii" % (s, s))
        write_native(q, "n_" + s, vol, EXPERIMENT)
        native.append("%s q/n_%s+orig.HEAD" % (s, s))
        write_native(q, "shoe_" + s, vol, EXPERIMENT[:-1] + ["shoe"])
        shoe.append("%s q/shoe_%s+orig.HEAD" % (s, s))
    for name, rows in (("long.txt", long_rows), ("wide.txt", wide), ("native.txt", native), ("shoe.txt", shoe)):
        with open(os.path.join(q, name), "w") as f:
            f.write("\n".join(rows) + "\n")


def manifest_rows(path):
    """The data rows of a manifest (fields with shell-like double quotes) and
    its condition line's labels."""
    import shlex
    conds, rows = None, []
    for ln in open(path):
        s = ln.strip()
        if s.startswith("# condition_order:"):
            conds = shlex.split(s[len("# condition_order:"):])
        elif s and not s.startswith("#"):
            rows.append(shlex.split(s))
    return conds, rows[1:]


def report_rows(path):
    lines = open(path).read().splitlines()
    cols = [ln for ln in lines if ln.startswith("#ROI")][-1][1:].split()
    return [dict(zip(cols, ln.split())) for ln in lines if ln.strip() and not ln.startswith("#")]


def neural_triangles(d):
    """Per ROI the subjects' condition correlation triangles, experiment order."""
    at = atlas()
    iu = np.triu_indices(len(EXPERIMENT), 1)
    out = {}
    for lab in (1, 2):
        out[lab] = np.array([np.corrcoef(np.asarray(nib.load(os.path.join(d, "q", "%s.nii" % s)).dataobj,
                                                     np.float64)[at == lab].T)[iu] for s in SUBJ])
    return out


def check(report, manifest, mode, order):
    d = "."
    conds, rows = manifest_rows(manifest)
    # Row k of Quorrel's matrices is the manifest's row idx[k].
    idx = [conds.index(c) for c in EXPERIMENT] if order == "label" else list(range(len(EXPERIMENT)))
    iu = np.triu_indices(len(EXPERIMENT), 1)
    mdir = os.path.dirname(manifest)
    times = list(dict.fromkeys(r[-2] for r in rows))
    files = {(r[0] if mode != "independent" else None, r[-2]): r[-1] for r in rows}

    def model_tri(s, t):
        m = np.loadtxt(os.path.join(mdir, files[(None if mode == "independent" else s, t)]))
        return (1.0 - m[np.ix_(idx, idx)])[iu]

    neural = neural_triangles(d)
    got = {(int(r["ROI"]), r["time_label"]): float(r["effect"]) for r in report_rows(report)}
    fail = 0
    want = {}
    for t in times:
        models = [model_tri(s, t) for s in SUBJ]
        for lab in (1, 2):
            z = [cz(stats.spearmanr(neural[lab][k], models[k])[0]) for k in range(len(SUBJ))]
            want[(lab, t)] = float(np.tanh(np.mean(z)))
    if set(got) != set(want):
        print("FAIL %s: cells %s, expected %s" % (report, sorted(got), sorted(want)))
        return 1
    for key in sorted(want):
        if abs(got[key] - want[key]) > 2e-5:
            print("FAIL %s ROI %d %s: effect %.6f, numpy %.6f" % (report, key[0], key[1], got[key], want[key]))
            fail = 1
    if order == "label":
        roi1 = {t: got[(1, t)] for t in times}
        peak = max(roi1, key=roi1.get)
        if peak != "t2" or roi1["t2"] < 0.5 or roi1["t1"] > 0.3:
            print("FAIL %s: ROI 1 should peak at t2 (animacy), got %s" % (report, roi1))
            fail = 1
    return fail


def main():
    if sys.argv[1] == "make":
        rng = np.random.default_rng(132)
        make_oskern(sys.argv[2], rng)
        make_quorrel(sys.argv[2], rng)
        return 0
    return check(*sys.argv[2:6])


if __name__ == "__main__":
    sys.exit(main())
