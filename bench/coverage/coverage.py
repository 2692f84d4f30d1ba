#!/usr/bin/python3
"""Coverage of every interval that Dravik and Quorrel report, by simulation.

Each design below is a table of cells (group size n, effect size); a cell is
many simulated studies, every study with new subjects who differ in how
strongly they respond (each subject's gain drawn uniformly from 0.25-1.75,
anew in every region or voxel).  A study is one voxel (Dravik) or one atlas
region (Quorrel): its subjects' data are independent of every other
study's.  In IS-RSA the subjects' scores are one data table per run, shared
by the run's regions, so the runs of a cell are clusters and the standard
errors are taken over runs.  The truth of a cell is the mean estimate over
its studies.  For every interval the script prints the share of studies
whose limits held the truth (the stimulus, or the condition structure, is
fixed: the same in every study) ("truth"), the share that held their own
estimate ("own"), the share of misses with the truth above the upper limit
("above"), and the mean width over 2 x 1.96 x the estimate's spread across
studies ("width").

Usage: coverage.py BINDIR WORKDIR [DESIGN ...] [-jobs J] [-scale S]
  DESIGN  dravik | isrsa | isrsa_joint | isrsa_annak | classic |
          classic_joint | cond | dual   (all when none is named)
  -scale  multiplies the number of studies of every cell (1 = about 1,000)
Prints one line per interval and cell:
  design interval n effect truth(se) own above width
"""
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

import nibabel as nib
import numpy as np

NBOOT = 500
BASIC = os.environ.get("COVERAGE_BASIC") == "1"  # also score the basic limits 2 e - hi, 2 e - lo
SIZES = (8, 12, 16, 30)
GAIN = (0.25, 1.75)   # range of the subjects' response gains
ENV = dict(os.environ, ORNU_DONT_LOGFILE="YES", ORNU_NO_OPTION_HINT="YES", ORNU_MESSAGE_COLORIZE="NO")


def save(path, data):
    img = nib.Nifti1Image(np.asarray(data, np.float32), np.eye(4))
    img.header.set_slope_inter(1, 0)
    nib.save(img, path)


def run(argv, work):
    r = subprocess.run(["nice", "-n", "10"] + argv, cwd=work, capture_output=True, text=True, env=ENV)
    if r.returncode != 0:
        sys.stderr.write(r.stderr)
        raise SystemExit("FAIL %s exited with status %d in %s" % (os.path.basename(argv[0]), r.returncode, work))
    return r


def gains(rng, shape):
    return rng.uniform(GAIN[0], GAIN[1], shape)


def read_table(path):
    """Columns of a Quorrel report by the names of its last header line."""
    with open(path) as f:
        lines = f.read().splitlines()
    names = [ln for ln in lines if ln.startswith("#")][-1][1:].split()
    rows = [ln.split() for ln in lines if ln.strip() and not ln.startswith("#")]
    return {nm: np.array([float(r[k]) if r[k] != "-" else np.nan for r in rows]) for k, nm in enumerate(names)}


def brick_labels(path):
    import xml.etree.ElementTree as ET
    ext = [e for e in nib.load(path).header.extensions if e.get_code() == 4][0]
    root = ET.fromstring(ext.get_content().rstrip(b"\0"))
    return [a.text.strip().strip('"').split("~") for a in root if a.get("atr_name") == "BRICK_LABS"][0]


# ------------------------------------------------------------------ Dravik
# Voxel v of subject i: g_iv a s_v(t) + noise; a sets the ISC.
DRAVIK_AMPS = (0.5, 0.8, 1.6)
DRAVIK_VOX = (25, 40, 1)
DRAVIK_T = 40


def dravik_cell(bindir, work, n, amp, seed, scale):
    os.makedirs(work, exist_ok=True)
    rng = np.random.default_rng(seed)
    shape = (DRAVIK_VOX[0], int(DRAVIK_VOX[1] * scale), 1)
    shared = np.random.default_rng(17).standard_normal(DRAVIK_T)
    shared = (shared - shared.mean()) / shared.std()   # one fixed stimulus for every study
    rows = ["Subj InputFile"]
    for s in range(n):
        g = gains(rng, shape)[..., None]
        save(os.path.join(work, "s%02d.nii" % s), g * amp * shared + rng.standard_normal(shape + (DRAVIK_T,)))
        rows.append("sub%02d s%02d.nii" % (s, s))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    out = []
    for method in ("pairwise", "loo"):
        for summary in ("median", "fisher_mean"):
            pre = "%s_%s.nii" % (method, summary)
            run([os.path.join(bindir, "Dravik"), "-dataTable", "@table.txt", "-isc_method", method, "-summary",
                 summary, "-nboot", str(NBOOT), "-seed", str(seed % 100000 + 1), "-prefix", pre, "-quiet",
                 "-progress", "off", "-overwrite"], work)
            d = np.asarray(nib.load(os.path.join(work, pre)).dataobj, np.float64)
            d = d.reshape(-1, d.shape[-1]) if d.ndim == 4 else d.reshape(-1, d.shape[-1])
            labs = brick_labels(os.path.join(work, pre))
            col = {nm.split("_")[0]: k for k, nm in enumerate(labs)}
            est, lo, hi = d[:, col["ISC"]], d[:, col["BootLo"]], d[:, col["BootHi"]]
            out.append(("%s/%s" % (method, summary), est, lo, hi, np.zeros(est.size, int)))
    return out


# ------------------------------------------------------------------ Quorrel IS-RSA
# Region r of subject i carries g_ir a (s_i u_r + (1 - s_i) v_r) for the
# scored model sc, and b (t_i u2_r + (1 - t_i) v2_r) for the second score
# s2; the neural matrices are the correlations of the regions' patterns.
ISRSA_REG, ISRSA_T, ISRSA_RUNS = 25, 16, 40
ISRSA_EFFECTS = ((0.5, 0.0), (1.2, 0.0), (3.0, 0.0), (8.0, 0.0), (16.0, 0.0), (1.2, 0.8))


def isrsa_run(work, rng, n, a, b, annak=False):
    os.makedirs(work, exist_ok=True)
    R, T = ISRSA_REG, ISRSA_T
    atlas = np.zeros((R, 2, 2), np.int16)
    for k in range(R):
        atlas[k] = k + 1
    save(os.path.join(work, "atlas.nii"), atlas)
    sc, s2 = rng.uniform(0, 1, n), rng.uniform(0, 1, n)
    # One fixed stimulus: the same patterns in every region and run.
    u, v, u2, v2, common = np.repeat(np.random.default_rng(17).standard_normal((5, 1, 4 * T)), R, axis=1)
    rows = ["Subj score s2 InputFile"]
    for s in range(n):
        d = np.zeros(atlas.shape + (T,))
        for r in range(R):
            g = gains(rng, 1)[0]
            if annak:  # typicality: the higher the score, the closer to the shared pattern
                sig = common[r] + np.exp(-a * (sc[s] - 0.5)) * rng.standard_normal(4 * T)
            else:
                sig = g * a * (sc[s] * u[r] + (1 - sc[s]) * v[r]) + b * (s2[s] * u2[r] + (1 - s2[s]) * v2[r])
                sig = sig + rng.standard_normal(4 * T)
            d[atlas == r + 1] = sig.reshape(4, T)
        save(os.path.join(work, "s%02d.nii" % s), d)
        rows.append("sub%02d %.6f %.6f s%02d.nii" % (s, sc[s], s2[s], s))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


def quorrel(bindir, work, args, seed):
    run([os.path.join(bindir, "Quorrel"), "-mask", "atlas.nii", "-dataTableFile", "table.txt", "-nperm", "20",
         "-bootstrap", str(NBOOT), "-seed", str(seed), "-prefix", "r.nii", "-quiet", "-overwrite"] + args, work)
    return read_table(os.path.join(work, "r.nii.rsa.1D"))


def isrsa_cell(bindir, work, n, eff, seed, scale, kind):
    a, b = eff
    out = {}
    for k in range(max(1, int(ISRSA_RUNS * scale))):
        rng = np.random.default_rng(seed * 1000 + k)
        w = os.path.join(work, "run%03d" % k)
        isrsa_run(w, rng, n, a, b, annak=kind == "isrsa_annak")
        if kind == "isrsa":
            t = quorrel(bindir, w, ["-model", "sc", "score:absdiff", "-model", "s2", "s2:absdiff", "-model_contrast",
                                    "sc-s2", "-model_commonality", "sc,s2", "-loo"], seed + k)
            names = [("r sc", "sc_r", "sc_boot"), ("r s2", "s2_r", "s2_boot"), ("contrast", "sc-s2_diff", "sc-s2_boot"),
                     ("loo nn", "sc_looR", "sc_looBoot"), ("uniq sc", "uniq_sc", "uniq_sc_boot"),
                     ("uniq s2", "uniq_s2", "uniq_s2_boot"), ("common", "common_sc_s2", "common_sc_s2_boot"),
                     ("partialR2 sc", "partialR2_sc", "partialR2_sc_boot"),
                     ("partialR2 s2", "partialR2_s2", "partialR2_s2_boot")]
        elif kind == "isrsa_joint":
            t = quorrel(bindir, w, ["-model", "sc", "score:absdiff", "-model", "s2", "s2:absdiff", "-model_joint"],
                        seed + k)
            names = [("joint b sc", "sc_b", "sc_boot"), ("joint b s2", "s2_b", "s2_boot")]
        else:
            t = quorrel(bindir, w, ["-model", "ak", "score:annak", "-loo"], seed + k)
            names = [("r annak", "ak_r", "ak_boot"), ("loo annak", "ak_looR", "ak_looBoot")]
        for lab, e, bt in names:
            o = out.setdefault(lab, [[], [], [], []])
            o[0].append(t[e]), o[1].append(t[bt + "Lo"]), o[2].append(t[bt + "Hi"]), o[3].append(np.full(t[e].size, k))
    return [(lab, *(np.concatenate(x) for x in o)) for lab, o in out.items()]


# ------------------------------------------------------------------ Quorrel classic RSA
# K conditions in two categories; region r of subject i carries
# g_ir a p_c(cat) + noise, with new category prototypes p for every region
# and subject, and a graded component b along the conditions' order.
CLASSIC_K, CLASSIC_VOX, CLASSIC_REG = 8, 20, 250
CLASSIC_EFFECTS = ((0.15, 0.1), (0.3, 0.2), (0.6, 0.3))


def classic_cell(bindir, work, n, eff, seed, scale, kind):
    os.makedirs(work, exist_ok=True)
    a, b = eff
    rng = np.random.default_rng(seed)
    R, K, V = int(CLASSIC_REG * scale), CLASSIC_K, CLASSIC_VOX
    atlas = np.zeros((R, V, 1), np.int16)
    for k in range(R):
        atlas[k] = k + 1
    save(os.path.join(work, "atlas.nii"), atlas)
    cat = np.arange(K) >= K // 2
    np.savetxt(os.path.join(work, "cat.1D"), (cat[:, None] == cat[None, :]).astype(float), fmt="%g")
    pos = np.arange(K, dtype=float)
    np.savetxt(os.path.join(work, "pos.1D"), 1.0 - np.abs(pos[:, None] - pos[None, :]) / K, fmt="%.6f")
    rows = ["Subj InputFile"]
    grad = np.repeat(np.random.default_rng(17).standard_normal((1, V)), R, axis=0)  # fixed across studies
    for s in range(n):
        g = gains(rng, (R, 1, 1))
        proto = rng.standard_normal((R, 2, V))
        d = rng.standard_normal((R, V, K))
        for c in range(K):
            d[:, :, c] += g[:, :, 0] * a * proto[:, int(cat[c]), :] + b * (c / K) * grad
        save(os.path.join(work, "s%02d.nii" % s), d[:, :, None, :])
        rows.append("sub%02d s%02d.nii" % (s, s))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    base = [os.path.join(bindir, "Quorrel"), "-mode", "RSA", "-mask", "atlas.nii", "-dataTableFile", "table.txt",
            "-model_mat", "cat", "cat.1D", "-model_mat", "pos", "pos.1D", "-nperm", "20", "-seed", str(seed),
            "-prefix", "r.nii", "-quiet", "-overwrite"]
    if kind == "classic":
        extra = ["-bootstrap", str(NBOOT), "-model_contrast", "cat-pos", "-model_commonality", "cat,pos"]
        names = [("boot cat", "cat_r", "cat_boot"), ("boot pos", "pos_r", "pos_boot"),
                 ("zDiff", "cat-pos_zDiff", "cat-pos_zDiff_boot"), ("uniq cat", "uniq_cat", "uniq_cat_boot"),
                 ("common", "common_cat_pos", "common_cat_pos_boot")]
    elif kind == "classic_joint":
        extra = ["-bootstrap", str(NBOOT), "-model_joint"]
        names = [("joint b cat", "cat_b", "cat_boot"), ("joint b pos", "pos_b", "pos_boot")]
    elif kind == "cond":
        extra = ["-cond_bootstrap", str(NBOOT)]
        names = [("cboot cat", "cat_r", "cat_cboot"), ("cboot pos", "pos_r", "pos_cboot")]
    else:
        extra = ["-bootstrap", str(NBOOT), "-cond_bootstrap", str(NBOOT), "-model_contrast", "cat-pos"]
        names = [("dual cat", "cat_r", "cat_dual"), ("dual zDiff", "cat-pos_zDiff", "cat-pos_zDiff_dual")]
    run(base + extra, work)
    t = read_table(os.path.join(work, "r.nii.rsa.1D"))
    out = []
    for lab, e, bt in names:
        if e not in t:
            e = [c for c in t if c.startswith(e.split("_")[0] + "_") and c.endswith(("_r", "_b", "_effect"))][0]
        out.append((lab, t[e], t[bt + "Lo"], t[bt + "Hi"], np.arange(t[e].size)))
    return out


# ------------------------------------------------------------------ scoring
def score(est, lo, hi, cluster):
    ok = np.isfinite(est) & np.isfinite(lo) & np.isfinite(hi)
    est, lo, hi, cluster = est[ok], lo[ok], hi[ok], cluster[ok]
    truth = est.mean()
    held = (lo <= truth) & (truth <= hi)
    own = np.mean((lo <= est) & (est <= hi))
    above = np.sum(truth > hi) / max(1, np.sum(~held))
    ids = np.unique(cluster)
    if ids.size > 1 and ids.size < est.size:  # runs as clusters: the spread of their means
        m = np.array([held[cluster == c].mean() for c in ids])
        se = m.std(ddof=1) / np.sqrt(ids.size)
    else:
        se = np.sqrt(held.mean() * (1 - held.mean()) / est.size)
    sd = est.std(ddof=1)
    width = np.mean(hi - lo) / (2 * 1.96 * sd) if sd > 0 else np.nan
    return truth, held.mean(), se, own, above, width, est.size


DESIGNS = {
    "dravik": (DRAVIK_AMPS, lambda b, w, n, e, s, sc, k: dravik_cell(b, w, n, e, s, sc)),
    "isrsa": (ISRSA_EFFECTS, isrsa_cell),
    "isrsa_joint": (ISRSA_EFFECTS, isrsa_cell),
    "isrsa_annak": (((1.0, 0.0), (2.0, 0.0), (4.0, 0.0)), isrsa_cell),
    "classic": (CLASSIC_EFFECTS, classic_cell),
    "classic_joint": (CLASSIC_EFFECTS, classic_cell),
    "cond": (CLASSIC_EFFECTS, classic_cell),
    "dual": (CLASSIC_EFFECTS, classic_cell),
}


def main(argv):
    jobs, scale, names = 6, 1.0, []
    it = iter(argv[3:])
    for a in it:
        if a == "-jobs":
            jobs = int(next(it))
        elif a == "-scale":
            scale = float(next(it))
        elif a in DESIGNS:
            names.append(a)
        else:
            raise SystemExit(__doc__)
    if len(argv) < 3:
        raise SystemExit(__doc__)
    bindir, work = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    names = names or list(DESIGNS)
    tasks = []
    for d in names:
        effects, fn = DESIGNS[d]
        for n in SIZES:
            for j, e in enumerate(effects):
                seed = 7919 * (1 + list(DESIGNS).index(d)) + 101 * n + j
                tasks.append((d, n, e, fn, os.path.join(work, "%s_n%d_e%d" % (d, n, j)), seed))
    print("# design interval n effect truth(se) own above width studies")
    with ThreadPoolExecutor(jobs) as pool:
        futs = [(t, pool.submit(t[3], bindir, t[4], t[1], t[2], t[5], scale, t[0])) for t in tasks]
        for (d, n, e, _, _, _), f in futs:
            for lab, est, lo, hi, cl in f.result():
              for form, (l, h) in (("", (lo, hi)), ("+basic", (2 * est - hi, 2 * est - lo)))[:2 if BASIC else 1]:
                truth, cov, se, own, above, width, S = score(est, l, h, cl)
                print("%-13s %-14s %2d %-10s %7.3f %.3f(%.3f) %.3f %.2f %.2f %d" %
                      (d, lab.replace(" ", "_") + form, n, str(e).replace(" ", ""), truth, cov, se, own, above, width, S),
                      flush=True)


if __name__ == "__main__":
    main(sys.argv)
