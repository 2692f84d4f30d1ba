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

Dravik's and classic RSA's designs come in variants of the subjects and
their data (VARIANTS below), named DESIGN_VARIANT (dravik_ties,
classic_ceiling, ...): log-normal gains, uneven signal-to-noise, t3 or
skewed noise, one subject with five times the noise of the others, series
of 6 points rounded to a few levels (many equal pairwise ISCs), 200-point
series, a category model that most subjects reach the ceiling of.

Usage: coverage.py BINDIR WORKDIR [DESIGN ...] [-jobs J] [-scale S] [-seed K] [-sizes N,N,...] [-resume]
  DESIGN  dravik | isrsa | isrsa_joint | isrsa_annak | classic |
          classic_joint | cond | dual, or dravik_V, classic_V and
          classic_joint_V for a variant V (the base designs when none is
          named; "variants" names every variant design)
  -scale  multiplies the number of studies of every cell (1 = about 1,000,
          3,000 in classic RSA, 1,000 in its variants)
  -sizes  the group sizes (default: each design's own, from the smallest
          group the program accepts to 40 for Dravik and classic RSA)
  -seed   K > 0 draws other studies (a fresh measurement of every cell)
  -resume reads the reports of the IS-RSA runs that WORKDIR already holds
          (a run cut short goes on where it stopped)
Environment: COVERAGE_BASIC=1 also scores the basic limits (2 x estimate
less the limits); COVERAGE_FORMS=1 also scores, on the same studies, the
standard bootstrap forms of forms.py (percentile, basic, bias-corrected,
accelerated, studentised and symmetric studentised) of Dravik's pairwise
ISC and classic RSA's means over subjects, labelled interval+form.
Prints one line per interval and cell:
  design interval n effect truth held(se) own above width studies blank outside | population held(se) [width_se S]
("blank": the share of studies whose limits the program left blank; "outside": the share whose limits
leave the statistic's range), "refused" for a run the program refused, INTERVAL@tied lines for the
classic RSA regions where a quarter of the subjects share the largest or smallest r (a ceiling), and
after each cell "#" lines with the programs' warnings.  summary.py reads the figures of docs/methods.md from them.
In IS-RSA, whose studies come in runs, "width_se" is the width's standard
error from the runs drawn again with replacement (400 draws).
"""
import os
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

import nibabel as nib
import numpy as np
from scipy.stats import rankdata

import forms

NBOOT = 500
POP_NBOOT = 100  # draws of a population run (its limits are not scored)
BASIC = os.environ.get("COVERAGE_BASIC") == "1"  # also score the basic limits 2 e - hi, 2 e - lo
RESUME = False  # -resume: an IS-RSA run whose report WORKDIR holds is read, not run again
FORMS = os.environ.get("COVERAGE_FORMS") == "1"  # also score the standard forms of forms.py (Dravik pairwise, classic)
SIZES = (8, 12, 16, 30)
SMALL_SIZES = (3, 4, 5, 6, 8, 12, 16, 20, 30, 40)  # Dravik and classic RSA: from the smallest group they bootstrap
GAIN = (0.25, 1.75)   # range of the subjects' response gains
# Variants of the subjects and their data in Dravik's and classic RSA's
# designs: gain "lognormal" (median 1, log s.d. 0.6) in place of uniform;
# "snr" each subject's noise s.d. drawn log-uniformly from 0.5-2; noise
# "t3" (unit variance) or "skew" (a centred exponential, skewness 2);
# "outlier" the first subject with five times the noise; "ties" series of
# T points rounded to multiples of "round" (Dravik) or patterns rounded so
# (classic RSA); "T" the series length; "ceiling" effects at which most
# subjects reach the largest r a category model allows.
VARIANTS = {
    "base": {},
    "lognormal": {"gain": "lognormal"},
    "snr": {"snr": True},
    "t3": {"noise": "t3"},
    "skew": {"noise": "skew"},
    "outlier": {"outlier": True},
    "ties": {"T": 6, "round": 2.0},
    "long": {"T": 200},
    "ceiling": {"ceiling": True},
}
DRAVIK_VARIANTS = ("lognormal", "snr", "t3", "skew", "outlier", "ties", "long")
CLASSIC_VARIANTS = ("lognormal", "snr", "t3", "skew", "outlier", "ties", "ceiling")
ENV = dict(os.environ, ORNU_DONT_LOGFILE="YES", ORNU_NO_OPTION_HINT="YES", ORNU_MESSAGE_COLORIZE="NO")


def save(path, data):
    img = nib.Nifti1Image(np.asarray(data, np.float32), np.eye(4))
    img.header.set_slope_inter(1, 0)
    nib.save(img, path)


WARNED = {}  # per work directory the programs' warnings of a group's size or of limits left blank


def run(argv, work, refusable=False):
    """Runs a program in work; with refusable a refused run gives None (its
    error is kept with the warnings)."""
    r = subprocess.run(["nice", "-n", "10"] + argv, cwd=work, capture_output=True, text=True, env=ENV)
    if r.returncode == 1 and refusable and "ERROR" in r.stderr:
        WARNED.setdefault(work, []).append(" ".join(ln.strip() for ln in r.stderr.splitlines() if ln.strip()))
        return None
    if r.returncode != 0:
        sys.stderr.write(r.stderr)
        raise SystemExit("FAIL %s exited with status %d in %s" % (os.path.basename(argv[0]), r.returncode, work))
    said = [ln.strip() for ln in r.stderr.splitlines() if "WARNING" in ln or ln.startswith(" ")]
    if said:
        WARNED.setdefault(work, []).extend(ln for ln in said if ln not in WARNED.get(work, []))
    return r


def gains(rng, shape, var=None):
    if var and var.get("gain") == "lognormal":
        return np.exp(rng.normal(0.0, 0.6, shape))
    return rng.uniform(GAIN[0], GAIN[1], shape)


def noise(rng, shape, var=None):
    kind = (var or {}).get("noise")
    if kind == "t3":
        return rng.standard_t(3, shape) / np.sqrt(3.0)
    if kind == "skew":
        return rng.exponential(1.0, shape) - 1.0
    return rng.standard_normal(shape)


def noise_sd(rng, n, shape, var=None):
    """Each subject's noise s.d. under the variant (n x shape: anew in every
    study, as the gains are)."""
    sd = np.ones((n,) + tuple(shape))
    if var and var.get("snr"):
        sd = np.exp(rng.uniform(np.log(0.5), np.log(2.0), sd.shape))
    if var and var.get("outlier"):
        sd[0] *= 5.0
    return sd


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
DRAVIK_NEAR_BOUND = (5.0,)  # the variants' ISC near 1 as well
DRAVIK_VOX = (25, 40, 1)
DRAVIK_T = 40


def dravik_cell(bindir, work, n, amp, seed, scale, pop=False, var=None):
    var = var or {}
    os.makedirs(work, exist_ok=True)
    rng = np.random.default_rng(seed)
    shape = (DRAVIK_VOX[0], max(1, int(DRAVIK_VOX[1] * scale)), 1)
    T = var.get("T", DRAVIK_T)
    shared = np.random.default_rng(17).standard_normal(T)
    shared = (shared - shared.mean()) / shared.std()   # one fixed stimulus for every study
    sd = noise_sd(rng, n, shape + (1,), var)
    rows = ["Subj InputFile"]
    for s in range(n):
        g = gains(rng, shape, var)[..., None]
        x = g * amp * shared + sd[s] * noise(rng, shape + (T,), var)
        if "round" in var:
            x = np.round(x / var["round"])
        save(os.path.join(work, "s%02d.nii" % s), x)
        rows.append("sub%02d s%02d.nii" % (s, s))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    out = []
    for method in ("pairwise", "loo"):
        for summary in ("median", "fisher_mean"):
            pre = "%s_%s.nii" % (method, summary)
            forms_too = FORMS and not pop and method == "pairwise"
            pairs = ["-save_pairwise", "pw.nii"] if forms_too and summary == "median" else []
            if run([os.path.join(bindir, "Dravik"), "-dataTable", "@table.txt", "-isc_method", method, "-summary",
                    summary, "-nboot", str(POP_NBOOT if pop else NBOOT), "-seed", str(seed % 100000 + 1), "-prefix", pre,
                    "-quiet", "-progress", "off", "-overwrite"] + pairs, work, refusable=True) is None:
                out.append(("%s/%s" % (method, summary), None, None, None, None))  # the run refused the limits
                continue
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


# At these category strengths 39%, 64% and 77% of subjects reach the
# largest r the category model allows (0.858 under Spearman, 8 conditions).
CLASSIC_CEILING_EFFECTS = ((1.0, 0.3), (1.5, 0.3), (2.0, 0.3))
CLASSIC_VARIANT_REG = 1000


def classic_cell(bindir, work, n, eff, seed, scale, kind, pop=False, var=None):
    var = var or {}
    os.makedirs(work, exist_ok=True)
    a, b = eff
    rng = np.random.default_rng(seed)
    R, K, V = max(1, int((CLASSIC_VARIANT_REG if var else CLASSIC_REG) * scale)), CLASSIC_K, CLASSIC_VOX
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
    sd = noise_sd(rng, n, (R, 1, 1), var)
    cat_r = np.empty((R, n))  # each subject's Spearman r with the category model, per region
    for s in range(n):
        g = gains(rng, (R, 1, 1), var)
        proto = rng.standard_normal((R, 2, V))
        d = sd[s] * noise(rng, (R, V, K), var)
        for c in range(K):
            d[:, :, c] += g[:, :, 0] * a * proto[:, int(cat[c]), :] + b * (c / K) * grad
        if "round" in var:
            d = np.round(d / var["round"])
        cat_r[:, s] = subject_cat_r(d, cat)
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
    # Regions where a quarter of the subjects, and at least 3, share the largest or smallest r (a ceiling, as
    # Quorrel finds it): scored apart as well.
    tie = max(3, (n + 3) // 4)
    if var.get("ceiling") and not pop:
        WARNED.setdefault(work, []).append("design: %.2f of the subjects at the category model's largest r (%.4f)" % (
            np.mean(np.isclose(cat_r, cat_r.max(), atol=1e-6)), cat_r.max()))
    ends = (np.isclose(cat_r, cat_r.max(1, keepdims=True), atol=1e-6).sum(1) >= tie) | \
        (np.isclose(cat_r, cat_r.min(1, keepdims=True), atol=1e-6).sum(1) >= tie)
    for lab, e, bt in names:
        if e not in t:
            e = [c for c in t if c.startswith(e.split("_")[0] + "_") and c.endswith(("_r", "_b", "_effect"))][0]
        out.append((lab, t[e], t[bt + "Lo"], t[bt + "Hi"], np.arange(t[e].size)))
        if ends.any() and not pop and kind in ("classic", "classic_joint"):
            out.append((lab + "@tied", t[e][ends], t[bt + "Lo"][ends], t[bt + "Hi"][ends], np.arange(ends.sum())))
    if FORMS and not pop and kind in ("classic", "classic_joint"):
        out += classic_forms(base, [x for x in extra[2:]], names, t, n, work, seed)
    return out


def subject_cat_r(d, cat):
    """Per region the Spearman r of a subject's condition similarities (the
    correlations of its patterns, d: R x V x K) with the category model."""
    K = d.shape[2]
    x = d - d.mean(1, keepdims=True)
    x = x / np.sqrt((x * x).sum(1, keepdims=True))
    c = np.einsum("rvi,rvj->rij", x, x)
    iu = np.triu_indices(K, 1)
    a = rankdata(c[:, iu[0], iu[1]], axis=1)
    m = rankdata((cat[:, None] == cat[None, :]).astype(float)[iu])
    a = a - a.mean(1, keepdims=True)
    m = m - m.mean()
    return (a @ m) / np.sqrt((a * a).sum(1) * (m * m).sum())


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
def statistic_range(lab):
    """The values the statistic of an interval label can take (None: unbounded)."""
    if lab.startswith(("uniq", "partialR2")):
        return (0.0, 1.0)
    if lab.startswith(("joint", "zDiff", "contrast")) or "zDiff" in lab:
        return None
    return (-1.0, 1.0)


def blank_outside(est, lo, hi, lab):
    """The share of studies with an estimate but no limits, and the share
    of limits beyond the statistic's range."""
    has = np.isfinite(est)
    ok = has & np.isfinite(lo) & np.isfinite(hi)
    blank = np.sum(has & ~ok) / max(1, np.sum(has))
    rg = statistic_range(lab)
    out = 0.0 if rg is None else np.mean((lo[ok] < rg[0] - 1e-6) | (hi[ok] > rg[1] + 1e-6)) if ok.any() else 0.0
    return blank, out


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


def width_se(est, lo, hi, cluster, draws=400):
    """Standard error of the width, from the runs (clusters) drawn again with replacement; NaN where the
    studies are not clustered in runs."""
    ok = np.isfinite(est) & np.isfinite(lo) & np.isfinite(hi)
    est, lo, hi, cluster = est[ok], lo[ok], hi[ok], cluster[ok]
    ids, inv = np.unique(cluster, return_inverse=True)
    if ids.size < 2 or ids.size == est.size:
        return np.nan
    per = [np.bincount(inv, x, ids.size) for x in (np.ones(est.size), hi - lo, est, est * est)]
    pick = np.random.default_rng(4242).integers(0, ids.size, (draws, ids.size))
    m, w, s1, s2 = (p[pick].sum(1) for p in per)
    sd = np.sqrt(np.maximum(s2 - s1 * s1 / m, 0) / (m - 1))
    width = np.where(sd > 0, (w / m) / (2 * 1.96 * np.where(sd > 0, sd, 1)), np.nan)
    return np.nanstd(width, ddof=1)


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
BASE_DESIGNS = tuple(DESIGNS)


def _variant(kind, v):
    var = VARIANTS[v]
    if kind == "dravik":
        return lambda b, w, n, e, s, sc, k, pop=False: dravik_cell(b, w, n, e, s, sc, pop, var)
    return lambda b, w, n, e, s, sc, k, pop=False: classic_cell(b, w, n, e, s, sc, kind, pop, var)


for _v in DRAVIK_VARIANTS:
    DESIGNS["dravik_" + _v] = (DRAVIK_AMPS + DRAVIK_NEAR_BOUND, _variant("dravik", _v))
for _v in CLASSIC_VARIANTS:
    for _k in ("classic", "classic_joint"):
        DESIGNS["%s_%s" % (_k, _v)] = (CLASSIC_CEILING_EFFECTS if _v == "ceiling" else CLASSIC_EFFECTS,
                                       _variant(_k, _v))
VARIANT_DESIGNS = tuple(d for d in DESIGNS if d not in BASE_DESIGNS)


def family(d):
    """The base design of a design or variant (its population size and scale)."""
    for k in ("classic_joint", "classic", "dravik"):
        if d.startswith(k):
            return k
    return d


def sizes_of(d):
    """The group sizes of a design: Dravik's and classic RSA's from the
    smallest group they bootstrap, the AnnaK -loo limits from the smallest
    IS-RSA accepts (6)."""
    if family(d) in ("dravik", "classic", "classic_joint"):
        return SMALL_SIZES
    if d == "isrsa_annak":
        return (6,) + SIZES
    return SIZES


def cell_then_clean(fn, d, bindir, work, n, e, seed, scale):
    """A cell's intervals; the work directory of a Dravik or classic RSA
    cell is removed after (they are made again in seconds)."""
    out = fn(bindir, work, n, e, seed, scale, d)
    if family(d) in ("dravik", "classic", "classic_joint") and not FORMS:
        shutil.rmtree(work, ignore_errors=True)
    return out


def population(bindir, work, d, e, seed, fn):
    """{interval: population value} of design d at effect e."""
    out = fn(bindir, work, POP_N.get(family(d), 200), e, seed, POP_SCALE.get(family(d), 0.25), d, True)
    if family(d) in ("dravik", "classic", "classic_joint"):
        shutil.rmtree(work, ignore_errors=True)
    return {lab: float(np.nanmean(est)) for lab, est, *_ in out}


def main(argv):
    jobs, scale, names, base, sizes = 6, 1.0, [], 0, None
    it = iter(argv[3:])
    for a in it:
        if a == "-jobs":
            jobs = int(next(it))
        elif a == "-sizes":
            sizes = tuple(int(x) for x in next(it).split(","))
        elif a == "variants":
            names += list(VARIANT_DESIGNS)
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
    names = names or list(BASE_DESIGNS)
    tasks, pops = [], {}
    for d in names:
        effects, fn = DESIGNS[d]
        for j, e in enumerate(effects):
            pops[(d, j)] = (os.path.join(work, "%s_pop_e%d" % (d, j)), base + 7919 * (1 + list(DESIGNS).index(d)) + 7 + j,
                            fn)
        for n in sizes or sizes_of(d):
            for j, e in enumerate(effects):
                seed = base + 7919 * (1 + list(DESIGNS).index(d)) + 101 * n + j
                tasks.append((d, n, j, e, fn, os.path.join(work, "%s_n%d_e%d" % (d, n, j)), seed))
    print("# design interval n effect truth held(se) own above width studies blank outside | population held(se)")
    with ThreadPoolExecutor(jobs) as pool:
        pfut = {k: pool.submit(population, bindir, w, k[0], DESIGNS[k[0]][0][k[1]], s, fn)
                for k, (w, s, fn) in pops.items()}
        futs = [(t, pool.submit(cell_then_clean, t[4], t[0], bindir, t[5], t[1], t[3], t[6], scale)) for t in tasks]
        for (d, n, j, e, _, w, _), f in futs:
            pop = pfut[(d, j)].result()
            for lab, est, lo, hi, cl in f.result():
              if est is None:
                  print("%-13s %-22s %2d %-10s refused" % (d, lab.replace(" ", "_"), n, str(e).replace(" ", "")))
                  continue
              for form, (l, h) in (("", (lo, hi)), ("+basic", (2 * est - hi, 2 * est - lo)))[:2 if BASIC else 1]:
                truth, cov, se, own, above, width, S = score(est, l, h, cl)
                blank, outside = blank_outside(est, l, h, lab)
                line = "%-13s %-22s %2d %-10s %7.3f %.3f(%.3f) %.3f %.2f %.2f %d %.3f %.3f" % (
                    d, lab.replace(" ", "_") + form, n, str(e).replace(" ", ""), truth, cov, se, own, above, width, S,
                    blank, outside)
                base = lab.split("+")[0].split("@")[0]
                if base in pop:
                    ptruth, pcov, pse = score(est, l, h, cl, pop[base])[:3]
                    line += " | %7.3f %.3f(%.3f)" % (ptruth, pcov, pse)
                wse = width_se(est, l, h, cl)
                if np.isfinite(wse):
                    line += " width_se %.3f" % wse
                print(line, flush=True)
            said = sorted({ln for k, v in list(WARNED.items()) if k == w or k.startswith(w + os.sep) for ln in v})
            for ln in said:
                print("#   %s n=%d %s: %s" % (d, n, str(e).replace(" ", ""), ln), flush=True)


if __name__ == "__main__":
    main(sys.argv)
