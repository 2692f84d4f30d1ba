#!/usr/bin/python3
"""Coverage of every interval that Dravik and Quorrel report, by simulation.

Each design below is a table of cells (group size n, effect size); a cell is
many simulated studies, every study with new subjects who differ in how
strongly they respond (each subject's gain drawn uniformly from 0.25-1.75,
anew in every region or voxel).  A study is one voxel (Dravik) or one atlas
region (Quorrel): its subjects' data are independent of every other
study's.  In IS-RSA the subjects and their scores are one data table per
run, shared by the run's regions, so the runs of a cell are clusters and
the standard errors are taken over runs.  The stimulus, or the condition
structure, is fixed: the same in every study.

Two truths are scored.  The mean estimate over the cell's studies; and the
population value of the design, the mean estimate of a run with many
subjects (POP_N: 200, 300 in IS-RSA), printed after "|".  A leave-one-out
value depends on the group size itself (the others' mean is less noisy in
a larger group): its truth is the mean estimate, and the figures after "|"
say how far its limits hold the value of a large group (Dravik; Quorrel's
-loo outputs are not formed in a population run).
For every interval the script prints the share of studies whose limits
held the truth ("held"), the share that held their own estimate ("own"),
the share of misses with the truth above the upper limit ("above"), and
the mean width over 2 x 1.96 x the estimate's spread across studies
("width").

Usage: coverage.py BINDIR WORKDIR [DESIGN ...] [-jobs J] [-scale S] [-seed K] [-resume]
  DESIGN  dravik | isrsa | isrsa_joint | isrsa_annak | classic |
          classic_joint | cond | dual   (all when none is named)
  -scale  multiplies the number of studies of every cell (1 = about 1,000,
          3,000 in classic RSA)
  -seed   K > 0 draws other studies (a fresh measurement of every cell)
  -resume reads the reports of the IS-RSA runs that WORKDIR already holds
          (a run cut short goes on where it stopped)
Environment: COVERAGE_BASIC=1 also scores the basic limits (2 x estimate
less the limits); COVERAGE_FORMS=1 also scores, on the same studies, the
standard bootstrap forms of forms.py (percentile, basic, bias-corrected,
accelerated, studentised and symmetric studentised) of Dravik's pairwise
ISC and classic RSA's means over subjects, labelled interval+form.
Prints one line per interval and cell:
  design interval n effect truth held(se) own above width studies | population held(se)
"""
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

import nibabel as nib
import numpy as np

import forms

NBOOT = 500
POP_NBOOT = 100  # draws of a population run (its limits are not scored)
BASIC = os.environ.get("COVERAGE_BASIC") == "1"  # also score the basic limits 2 e - hi, 2 e - lo
RESUME = False  # -resume: an IS-RSA run whose report WORKDIR holds is read, not run again
FORMS = os.environ.get("COVERAGE_FORMS") == "1"  # also score the standard forms of forms.py (Dravik pairwise, classic)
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
DRAVIK_AMPS = (0.5, 0.8, 1.6, 3.0)
DRAVIK_VOX = (25, 40, 1)
DRAVIK_T = 40


def dravik_cell(bindir, work, n, amp, seed, scale, pop=False):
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
            forms_too = FORMS and not pop and method == "pairwise"
            pairs = ["-save_pairwise", "pw.nii"] if forms_too and summary == "median" else []
            run([os.path.join(bindir, "Dravik"), "-dataTable", "@table.txt", "-isc_method", method, "-summary",
                 summary, "-nboot", str(POP_NBOOT if pop else NBOOT), "-seed", str(seed % 100000 + 1), "-prefix", pre, "-quiet",
                 "-progress", "off", "-overwrite"] + pairs, work)
            d = np.asarray(nib.load(os.path.join(work, pre)).dataobj, np.float64)
            d = d.reshape(-1, d.shape[-1]) if d.ndim == 4 else d.reshape(-1, d.shape[-1])
            labs = brick_labels(os.path.join(work, pre))
            col = {nm.split("_")[0]: k for k, nm in enumerate(labs)}
            est, lo, hi = d[:, col["ISC"]], d[:, col["BootLo"]], d[:, col["BootHi"]]
            out.append(("%s/%s" % (method, summary), est, lo, hi, np.zeros(est.size, int)))
            if forms_too:
                out += dravik_forms(work, n, summary, est, seed)
    return out


def dravik_forms(work, n, summary, est, seed):
    """The standard forms of the pairwise limits from the pair maps of -save_pairwise."""
    pz = np.asarray(nib.load(os.path.join(work, "pw.nii")).dataobj, np.float64)
    pz = pz.reshape(-1, pz.shape[-1])
    z = np.zeros((pz.shape[0], n, n))
    ii, jj = np.triu_indices(n, 1)  # the pair bricks in row order of the upper triangle
    z[:, ii, jj] = pz
    z[:, jj, ii] = pz
    mine, f = forms.pair_forms(z, summary, NBOOT, np.random.default_rng(seed + 5))
    ok = np.isfinite(est)
    if np.max(np.abs(np.tanh(mine[ok]) - est[ok])) > 2e-5:
        raise SystemExit("FAIL pair maps give another %s ISC than Dravik's in %s" % (summary, work))
    return [("pairwise/%s+%s" % (summary, k), est, lo, hi, np.zeros(est.size, int)) for k, (lo, hi) in f.items()]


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


def quorrel(bindir, work, args, seed, pop=False):
    if RESUME and os.path.exists(os.path.join(work, "r.nii.rsa.1D")):
        return read_table(os.path.join(work, "r.nii.rsa.1D"))
    run([os.path.join(bindir, "Quorrel"), "-mask", "atlas.nii", "-dataTableFile", "table.txt", "-nperm",
         "0" if pop else "20", "-bootstrap", str(POP_NBOOT if pop else NBOOT), "-seed", str(seed), "-prefix", "r.nii", "-quiet", "-overwrite"] + args, work)
    return read_table(os.path.join(work, "r.nii.rsa.1D"))


def isrsa_cell(bindir, work, n, eff, seed, scale, kind, pop=False):
    a, b = eff
    out = {}
    for k in range(max(1, int(ISRSA_RUNS * scale))):
        rng = np.random.default_rng(seed * 1000 + k)
        w = os.path.join(work, "run%03d" % k)
        if not (RESUME and os.path.exists(os.path.join(w, "r.nii.rsa.1D"))):
            isrsa_run(w, rng, n, a, b, annak=kind == "isrsa_annak")
        if kind == "isrsa":
            t = quorrel(bindir, w, ["-model", "sc", "score:absdiff", "-model", "s2", "s2:absdiff", "-model_contrast",
                                    "sc-s2", "-model_commonality", "sc,s2"] + ([] if pop else ["-loo"]), seed + k, pop)
            names = [("r sc", "sc_r", "sc_boot"), ("r s2", "s2_r", "s2_boot"), ("contrast", "sc-s2_diff", "sc-s2_boot"),
                     ("loo nn", "sc_looR", "sc_looBoot"), ("uniq sc", "uniq_sc", "uniq_sc_boot"),
                     ("uniq s2", "uniq_s2", "uniq_s2_boot"), ("common", "common_sc_s2", "common_sc_s2_boot"),
                     ("partialR2 sc", "partialR2_sc", "partialR2_sc_boot"),
                     ("partialR2 s2", "partialR2_s2", "partialR2_s2_boot")]
        elif kind == "isrsa_joint":
            t = quorrel(bindir, w, ["-model", "sc", "score:absdiff", "-model", "s2", "s2:absdiff", "-model_joint"],
                        seed + k, pop)
            names = [("joint b sc", "sc_b", "sc_boot"), ("joint b s2", "s2_b", "s2_boot")]
        else:
            t = quorrel(bindir, w, ["-model", "ak", "score:annak"] + ([] if pop else ["-loo"]), seed + k, pop)
            names = [("r annak", "ak_r", "ak_boot"), ("loo annak", "ak_looR", "ak_looBoot")]
        for lab, e, bt in names:
            if e not in t:  # -loo outputs of a population run
                continue
            o = out.setdefault(lab, [[], [], [], []])
            o[0].append(t[e]), o[1].append(t[bt + "Lo"]), o[2].append(t[bt + "Hi"]), o[3].append(np.full(t[e].size, k))
    return [(lab, *(np.concatenate(x) for x in o)) for lab, o in out.items()]


# ------------------------------------------------------------------ Quorrel classic RSA
# K conditions in two categories; region r of subject i carries
# g_ir a p_c(cat) + noise, with new category prototypes p for every region
# and subject, and a graded component b along the conditions' order.
CLASSIC_K, CLASSIC_VOX, CLASSIC_REG = 8, 20, 3000
CLASSIC_EFFECTS = ((0.15, 0.1), (0.3, 0.2), (0.6, 0.3), (1.2, 0.6))


def classic_cell(bindir, work, n, eff, seed, scale, kind, pop=False):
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
            "-model_mat", "cat", "cat.1D", "-model_mat", "pos", "pos.1D", "-nperm", "0" if pop else "20", "-seed",
            str(seed), "-prefix", "r.nii", "-quiet", "-overwrite"]
    nb = str(POP_NBOOT if pop else NBOOT)
    if kind == "classic":
        extra = ["-bootstrap", nb, "-model_contrast", "cat-pos", "-model_commonality", "cat,pos"]
        names = [("boot cat", "cat_r", "cat_boot"), ("boot pos", "pos_r", "pos_boot"),
                 ("zDiff", "cat-pos_zDiff", "cat-pos_zDiff_boot"), ("uniq cat", "uniq_cat", "uniq_cat_boot"),
                 ("uniq pos", "uniq_pos", "uniq_pos_boot"), ("common", "common_cat_pos", "common_cat_pos_boot"),
                 ("partialR2 cat", "partialR2_cat", "partialR2_cat_boot"),
                 ("partialR2 pos", "partialR2_pos", "partialR2_pos_boot")]
    elif kind == "classic_joint":
        extra = ["-bootstrap", nb, "-model_joint"]
        names = [("joint b cat", "cat_b", "cat_boot"), ("joint b pos", "pos_b", "pos_boot")]
    elif kind == "cond":
        extra = ["-cond_bootstrap", nb]
        names = [("cboot cat", "cat_r", "cat_cboot"), ("cboot pos", "pos_r", "pos_cboot")]
    else:
        extra = ["-bootstrap", nb, "-cond_bootstrap", nb, "-model_contrast", "cat-pos"]
        names = [("dual cat", "cat_r", "cat_dual"), ("dual zDiff", "cat-pos_zDiff", "cat-pos_zDiff_dual")]
    run(base + extra, work)
    t = read_table(os.path.join(work, "r.nii.rsa.1D"))
    out = []
    for lab, e, bt in names:
        if e not in t:
            e = [c for c in t if c.startswith(e.split("_")[0] + "_") and c.endswith(("_r", "_b", "_effect"))][0]
        out.append((lab, t[e], t[bt + "Lo"], t[bt + "Hi"], np.arange(t[e].size)))
    if FORMS and not pop and kind in ("classic", "classic_joint"):
        out += classic_forms(base, [x for x in extra[2:]], names, t, n, work, seed)
    return out


def classic_forms(base, extra, names, t, n, work, seed):
    """The standard forms of the -bootstrap limits of a mean over subjects,
    from each subject's values: a run of the subject alone (listed twice,
    as a group of two copies) reports its own Fisher z (as r), coefficient,
    zDiff or commonality part."""
    per = {}
    for s in range(n):
        with open(os.path.join(work, "one.txt"), "w") as f:
            f.write("Subj InputFile\nA s%02d.nii\nB s%02d.nii\n" % (s, s))
        argv = [a if a != "table.txt" else "one.txt" for a in base] + extra
        argv[argv.index("-nperm") + 1] = "0"
        argv[argv.index("-prefix") + 1] = "one.nii"
        run(argv + ["-no_dset"], work)
        for k, v in read_table(os.path.join(work, "one.nii.rsa.1D")).items():
            per.setdefault(k, []).append(v)
    out = []
    for lab, e, _ in names:
        if e not in t:
            e = [c for c in t if c.startswith(e.split("_")[0] + "_") and c.endswith(("_r", "_b", "_effect"))][0]
        X = np.array(per[e]).T  # regions x subjects
        fisher = e.endswith("_r")
        if fisher:
            X = np.arctanh(X)
        mine = np.tanh(X.mean(1)) if fisher else X.mean(1)
        if np.max(np.abs(mine - t[e])) > 5e-6:
            raise SystemExit("FAIL the subjects' own %s do not average to Quorrel's in %s" % (e, work))
        f = forms.mean_forms(X, NBOOT, np.random.default_rng(seed + 5), np.tanh if fisher else None)
        out += [(lab + "+" + k, t[e], lo, hi, np.arange(t[e].size)) for k, (lo, hi) in f.items()]
    return out


# ------------------------------------------------------------------ scoring
def score(est, lo, hi, cluster, truth=None):
    """Coverage of the mean estimate (or of truth when given) and the rest of a line."""
    ok = np.isfinite(est) & np.isfinite(lo) & np.isfinite(hi)
    est, lo, hi, cluster = est[ok], lo[ok], hi[ok], cluster[ok]
    truth = est.mean() if truth is None else truth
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


# The population value of an estimate: the mean over the studies of a run
# with POP_N[design] subjects (POP_SCALE of a cell's studies).
POP_N = {"dravik": 200, "isrsa": 300, "isrsa_joint": 300, "isrsa_annak": 300}
POP_SCALE = {"dravik": 0.25, "isrsa": 2.0 / ISRSA_RUNS, "isrsa_joint": 2.0 / ISRSA_RUNS, "isrsa_annak": 2.0 / ISRSA_RUNS,
             "classic": 0.1, "classic_joint": 0.1, "cond": 0.1, "dual": 0.1}


DESIGNS = {
    "dravik": (DRAVIK_AMPS, lambda b, w, n, e, s, sc, k, pop=False: dravik_cell(b, w, n, e, s, sc, pop)),
    "isrsa": (ISRSA_EFFECTS, isrsa_cell),
    "isrsa_joint": (ISRSA_EFFECTS, isrsa_cell),
    "isrsa_annak": (((1.0, 0.0), (2.0, 0.0), (4.0, 0.0)), isrsa_cell),
    "classic": (CLASSIC_EFFECTS, classic_cell),
    "classic_joint": (CLASSIC_EFFECTS, classic_cell),
    "cond": (CLASSIC_EFFECTS, classic_cell),
    "dual": (CLASSIC_EFFECTS, classic_cell),
}


def population(bindir, work, d, e, seed, fn):
    """{interval: population value} of design d at effect e."""
    out = fn(bindir, work, POP_N.get(d, 200), e, seed, POP_SCALE.get(d, 0.25), d, True)
    return {lab: float(np.nanmean(est)) for lab, est, *_ in out}


def main(argv):
    jobs, scale, names, base = 6, 1.0, [], 0
    it = iter(argv[3:])
    for a in it:
        if a == "-jobs":
            jobs = int(next(it))
        elif a == "-seed":
            base = 1000003 * int(next(it))
        elif a == "-resume":
            global RESUME
            RESUME = True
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
    tasks, pops = [], {}
    for d in names:
        effects, fn = DESIGNS[d]
        for j, e in enumerate(effects):
            pops[(d, j)] = (os.path.join(work, "%s_pop_e%d" % (d, j)), base + 7919 * (1 + list(DESIGNS).index(d)) + 7 + j,
                            fn)
        for n in SIZES:
            for j, e in enumerate(effects):
                seed = base + 7919 * (1 + list(DESIGNS).index(d)) + 101 * n + j
                tasks.append((d, n, j, e, fn, os.path.join(work, "%s_n%d_e%d" % (d, n, j)), seed))
    print("# design interval n effect truth held(se) own above width studies | population held(se)")
    with ThreadPoolExecutor(jobs) as pool:
        pfut = {k: pool.submit(population, bindir, w, k[0], DESIGNS[k[0]][0][k[1]], s, fn)
                for k, (w, s, fn) in pops.items()}
        futs = [(t, pool.submit(t[4], bindir, t[5], t[1], t[3], t[6], scale, t[0])) for t in tasks]
        for (d, n, j, e, _, _, _), f in futs:
            pop = pfut[(d, j)].result()
            for lab, est, lo, hi, cl in f.result():
              for form, (l, h) in (("", (lo, hi)), ("+basic", (2 * est - hi, 2 * est - lo)))[:2 if BASIC else 1]:
                truth, cov, se, own, above, width, S = score(est, l, h, cl)
                line = "%-13s %-22s %2d %-10s %7.3f %.3f(%.3f) %.3f %.2f %.2f %d" % (
                    d, lab.replace(" ", "_") + form, n, str(e).replace(" ", ""), truth, cov, se, own, above, width, S)
                base = lab.split("+")[0]
                if base in pop:
                    ptruth, pcov, pse = score(est, l, h, cl, pop[base])[:3]
                    line += " | %7.3f %.3f(%.3f)" % (ptruth, pcov, pse)
                print(line, flush=True)


if __name__ == "__main__":
    main(sys.argv)
