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
                           datasets (native.txt); every subject after the
                           first in an order of its own, labelled, as native
                           (perm.txt) and NIfTI datasets (nlab.txt); faulty
                           labels in one subject: 'shoe' for 'tool' (s05,
                           shoe.txt), 'house' twice (s03, typo.txt), none
                           (s06, bare.txt); six subjects for IS-RSA
                           (isrsa.txt); and run-wise tables of two runs per
                           subject (make_runwise).
  check REPORT MANIFEST MODE ORDER [SOURCE]
                           the report's effect per time point and ROI against
                           numpy, the manifest's matrices applied by label
                           (ORDER=label) or by position (ORDER=position), the
                           neural matrices the correlations of the K-brick
                           inputs (SOURCE=kbrick, the default) or the
                           crossnobis distances of the run-wise inputs
                           (SOURCE=runwise); with ORDER=label also the
                           planted peak: ROI 1 peaks at t2 with a clearly
                           positive effect.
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


def nifti_labelled(path, vol, labels):
    """A NIfTI dataset whose sub-brick labels ride in the attribute extension
    that the dataset reader takes them from."""
    xml = ("<?xml version='1.0' ?>\n<ORNU_attributes\n  ni_form=\"ni_group\" >\n<ORNU_atr\n"
           "  ni_type=\"String\"\n  ni_dimen=\"1\"\n  atr_name=\"BRICK_LABS\" >\n \"%s\"\n</ORNU_atr>\n"
           "</ORNU_attributes>\n" % "~".join(labels))
    img = nib.Nifti1Image(vol, np.eye(4))
    img.header.extensions.append(nib.nifti1.Nifti1Extension(4, xml.encode() + b"\0"))
    nib.save(img, path)


def write_table(q, name, rows):
    with open(os.path.join(q, name), "w") as f:
        f.write("\n".join(rows) + "\n")


def make_quorrel(d, rng):
    q = os.path.join(d, "q")
    os.makedirs(q, exist_ok=True)
    at = atlas()
    nib.save(nib.Nifti1Image(at, np.eye(4)), os.path.join(q, "atlas.nii"))
    write_native(q, "natlas", at[..., None].astype(np.float32))
    tables = {n: ["Subj InputFile"] for n in ("wide", "native", "shoe", "perm", "nlab", "typo", "bare")}
    long_rows = ["Subj Condition InputFile"]
    n1 = int((at == 1).sum())
    orders = [list(range(len(EXPERIMENT)))] + [list(rng.permutation(len(EXPERIMENT))) for _ in SUBJ[1:]]
    for i, s in enumerate(SUBJ):
        anim = grouped(rng, ANIMATE, n1, 1.5)
        vol = rng.normal(size=SHAPE + (len(EXPERIMENT),)).astype(np.float32)
        for k, c in enumerate(EXPERIMENT):
            vol[at == 1, k] = anim[c]
            nib.save(nib.Nifti1Image(vol[..., k:k + 1], np.eye(4)), os.path.join(q, "%s_%s.nii" % (s, c)))
            long_rows.append("%s %s q/%s_%s.nii" % (s, c, s, c))
        nib.save(nib.Nifti1Image(vol, np.eye(4)), os.path.join(q, "%s.nii" % s))
        tables["wide"].append("%s q/%s.nii" % (s, s))
        write_native(q, "n_" + s, vol, EXPERIMENT)
        tables["native"].append("%s q/n_%s+orig.HEAD" % (s, s))
        # One subject names 'tool' 'shoe'.
        write_native(q, "shoe_" + s, vol, EXPERIMENT[:-1] + ["shoe"] if s == "s05" else EXPERIMENT)
        tables["shoe"].append("%s q/shoe_%s+orig.HEAD" % (s, s))
        # Every subject after the first in an order of its own, each labelled.
        o = orders[i]
        write_native(q, "p_" + s, vol[..., o], [EXPERIMENT[k] for k in o])
        tables["perm"].append("%s q/p_%s+orig.HEAD" % (s, s))
        nifti_labelled(os.path.join(q, "l_%s.nii" % s), vol[..., o], [EXPERIMENT[k] for k in o])
        tables["nlab"].append("%s q/l_%s.nii" % (s, s))
        # A typo: s03 names 'car' 'house', so 'house' is repeated.
        write_native(q, "t_" + s, vol, ["house" if (s == "s03" and c == "car") else c for c in EXPERIMENT])
        tables["typo"].append("%s q/t_%s+orig.HEAD" % (s, s))
        # s06 carries no labels at all.
        write_native(q, "b_" + s, vol, None if s == "s06" else EXPERIMENT)
        tables["bare"].append("%s q/b_%s+orig.HEAD" % (s, s))
    for name, rows in tables.items():
        write_table(q, name + ".txt", rows)
    write_table(q, "long.txt", long_rows)
    # IS-RSA over as many subjects as there are conditions.
    write_table(q, "isrsa.txt", tables["wide"][:len(EXPERIMENT) + 1])
    make_runwise(q, rng)


RUNS = ["r1", "r2"]


def make_runwise(q, rng):
    """Run-wise inputs: each subject's animacy prototypes in ROI 1 seen in two
    runs with fresh noise; rw_same.txt in the experiment's order (labelled),
    rw_perm.txt every run after the first subject's first in an order of its
    own (labelled), rw_bare.txt unlabelled NIfTI in the experiment's order,
    rw_typo.txt the labels of Subj s04's second run with 'face' twice."""
    at = atlas()
    n1 = int((at == 1).sum())
    tables = {n: ["Subj Run InputFile"] for n in ("rw_same", "rw_perm", "rw_bare", "rw_typo")}
    for i, s in enumerate(SUBJ):
        anim = grouped(rng, ANIMATE, n1, 1.5)
        for j, r in enumerate(RUNS):
            vol = rng.normal(size=SHAPE + (len(EXPERIMENT),)).astype(np.float32)
            for k, c in enumerate(EXPERIMENT):
                vol[at == 1, k] = anim[c] + 0.5 * rng.normal(size=n1)
            base = "rw_%s_%s" % (s, r)
            write_native(q, base, vol, EXPERIMENT)
            tables["rw_same"].append("%s %s q/%s+orig.HEAD" % (s, r, base))
            o = list(range(len(EXPERIMENT))) if i == 0 and j == 0 else list(rng.permutation(len(EXPERIMENT)))
            write_native(q, "rwp_%s_%s" % (s, r), vol[..., o], [EXPERIMENT[k] for k in o])
            tables["rw_perm"].append("%s %s q/rwp_%s_%s+orig.HEAD" % (s, r, s, r))
            nib.save(nib.Nifti1Image(vol, np.eye(4)), os.path.join(q, "rwb_%s_%s.nii" % (s, r)))
            tables["rw_bare"].append("%s %s q/rwb_%s_%s.nii" % (s, r, s, r))
            typo = s == "s04" and r == "r2"
            write_native(q, "rwt_%s_%s" % (s, r), vol, ["face" if typo and c == "body" else c for c in EXPERIMENT])
            tables["rw_typo"].append("%s %s q/rwt_%s_%s+orig.HEAD" % (s, r, s, r))
    for name, rows in tables.items():
        write_table(q, name + ".txt", rows)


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


def read_native(path):
    return np.fromfile(path, "<f4").reshape(SHAPE + (len(EXPERIMENT),), order="F").astype(np.float64)


def crossnobis_triangles(d):
    """Per ROI the subjects' crossnobis distance triangles (no noise
    normalisation) over their two runs, experiment order."""
    at = atlas()
    K = len(EXPERIMENT)
    out = {}
    for lab in (1, 2):
        rows = []
        for s in SUBJ:
            pats = [read_native(os.path.join(d, "q", "rw_%s_%s+orig.BRIK" % (s, r)))[at == lab].T for r in RUNS]
            V, L = pats[0].shape[1], len(pats)
            tri = []
            for i in range(K):
                for j in range(i + 1, K):
                    dl = [p[i] - p[j] for p in pats]
                    tri.append(sum(dl[x] @ dl[y] for x in range(L) for y in range(L) if x != y) / (V * L * (L - 1)))
            rows.append(tri)
        out[lab] = np.array(rows)
    return out


def check(report, manifest, mode, order, source="kbrick"):
    d = "."
    conds, rows = manifest_rows(manifest)
    # Row k of Quorrel's matrices is the manifest's row idx[k].
    idx = [conds.index(c) for c in EXPERIMENT] if order == "label" else list(range(len(EXPERIMENT)))
    iu = np.triu_indices(len(EXPERIMENT), 1)
    mdir = os.path.dirname(manifest)
    times = list(dict.fromkeys(r[-2] for r in rows))
    files = {(r[0] if mode != "independent" else None, r[-2]): r[-1] for r in rows}
    runwise = source == "runwise"

    def model_tri(s, t):
        m = np.loadtxt(os.path.join(mdir, files[(None if mode == "independent" else s, t)]))[np.ix_(idx, idx)]
        # Crossnobis distances take the dissimilarities as they are.
        return (m if runwise else 1.0 - m)[iu]

    neural = crossnobis_triangles(d) if runwise else neural_triangles(d)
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
    return check(*sys.argv[2:])


if __name__ == "__main__":
    sys.exit(main())
