"""Fixtures and an independent numpy/scipy computation for the repeated-run
tests of Quorrel (a long table of one row per subject and run).

  make DIR                 atlas, 6 subjects x 3 runs of series, table.txt
  separate DIR PREFIX      run-resolved report (-run_analysis separate) and
                           dataset against exact relabelling over all 720
                           subject orders: per-run Mantel r, equal-run mean,
                           the planned run contrast, p, q, pFWE, z
  mean DIR PREFIX          the same for -run_analysis mean
  searchlight DIR PREFIX RADIUS  -run_analysis separate over the spheres of
                           slmask.nii (written here)
  concat DIR PREFIX [NORM]  the ordinary report of the concatenated series
  joint DIR PREFIX         run-resolved joint regression coefficients
  nperm0 DIR PREFIX        -nperm 0: p/q -1, Fisher z, raw contrast value
"""
import itertools
import os
import sys

import nibabel as nib
import numpy as np
from scipy import stats
from oracle_common import bh, pivot_relabelled

NSUBJ = 6
SHAPE = (6, 5, 4)
RUNS = ["r1", "r2", "r3"]
LENS = [8, 10, 9]
MOVIE = ["X", "X", "Y"]
AGE = [30, 41, 25, 52, 38, 47]
TOL = 1e-5
# Run contrasts are taken in the neural matrices' sense (correlations): the
# absdiff model ag is a distance and enters as -r.
SENSE = {"ag": -1.0, "score_state_nn": 1.0, "score_trait_nn": 1.0, "score_run_nn": 1.0}


def fixtures(d):
    rng = np.random.default_rng(11)
    atlas = np.zeros(SHAPE, np.int16)
    atlas[0:3, 0:3, 0:2] = 1
    atlas[3:6, 0:3, 0:2] = 2
    atlas[0:6, 3:5, 2:4] = 4
    nib.save(nib.Nifti1Image(atlas, np.eye(4)), os.path.join(d, "atlas.nii"))
    sphere_locations(d, 1.0)  # writes slmask.nii
    score = rng.uniform(1, 9, size=(NSUBJ, len(RUNS))).round(2)
    rows = []
    for s in range(NSUBJ):
        for k, run in enumerate(RUNS):
            shared = rng.standard_normal(LENS[k])
            w = 0.03 * AGE[s] + 0.2 * score[s, k]
            data = rng.standard_normal(SHAPE + (LENS[k],)) + w * shared
            data = 3.0 * (k + 1) * data + 10.0 * k  # run-specific offset and scale
            name = "s%d_%s.nii" % (s, run)
            im = nib.Nifti1Image(data.astype(np.float32), np.eye(4))
            im.header.set_slope_inter(1, 0)
            nib.save(im, os.path.join(d, name))
            rows.append("sub%d %s %s %d %.2f %s" % (s, run, MOVIE[k], AGE[s], score[s, k], name))
    # Subject 3 lists its runs in another order: the grid follows the labels.
    rows[9:12] = [rows[11], rows[9], rows[10]]
    with open(os.path.join(d, "table.txt"), "w") as f:
        f.write("Subj run movie age score InputFile\n" + "\n".join(rows) + "\n")
    # The same rows without the run-varying columns (concatenated analysis).
    with open(os.path.join(d, "table_cat.txt"), "w") as f:
        f.write("Subj run age InputFile\n")
        for r in rows:
            w = r.split()
            f.write("%s %s %s %s\n" % (w[0], w[1], w[3], w[5]))


def read_rows(d):
    with open(os.path.join(d, "table.txt")) as f:
        lines = [ln.split() for ln in f if ln.strip()]
    return [dict(zip(lines[0], r)) for r in lines[1:]]


def atlas_locations(d):
    atlas = np.asarray(nib.load(os.path.join(d, "atlas.nii")).dataobj)
    return {int(v): atlas == v for v in np.unique(atlas) if v > 0}


def sphere_locations(d, radius):
    """Searchlight spheres over slmask.nii: label = centre index i + nx*(j + ny*k)."""
    mask = np.zeros(SHAPE, np.int16)
    mask[1:4, 1:3, 1:3] = 1
    nib.save(nib.Nifti1Image(mask, np.eye(4)), os.path.join(d, "slmask.nii"))
    ijk = np.argwhere(mask)
    locs = {}
    for c in ijk:
        sel = np.zeros(SHAPE, bool)
        for v in ijk[np.sum((ijk - c) ** 2, axis=1) <= radius * radius]:
            sel[tuple(v)] = True
        locs[int(c[0] + SHAPE[0] * (c[1] + SHAPE[1] * c[2]))] = sel
    return locs


def series(d, normalize="zscore", locs=None):
    """Per location label: n x T concatenated, within-run normalised means."""
    rows = read_rows(d)
    locs = locs if locs is not None else atlas_locations(d)
    labels = sorted(locs)
    start = np.concatenate([[0], np.cumsum(LENS)])
    out = {lab: np.zeros((NSUBJ, start[-1])) for lab in labels}
    for r in rows:
        s, k = int(r["Subj"][3:]), RUNS.index(r["run"])
        a = np.asarray(nib.load(os.path.join(d, r["InputFile"])).dataobj, np.float64)
        for lab in labels:
            x = a[locs[lab]].mean(axis=0)
            if np.all(x == x[0]):  # a run without data: its time points hold none
                out[lab][s, start[k]:start[k + 1]] = np.nan
                continue
            if normalize in ("zscore", "demean"):
                x = x - x.mean()
            if normalize == "zscore":
                sd = np.sqrt(np.mean(x * x))
                x = x / sd if sd > 0 else 0 * x
            out[lab][s, start[k]:start[k + 1]] = x
    return labels, out, start, {lab: int(locs[lab].sum()) for lab in labels}


def nn_model(v):
    r = stats.rankdata(v)
    dd = np.abs(r[:, None] - r[None, :])
    return 1 - dd / (dd.max() if dd.max() > 0 else 1)


def models(d):
    """Models in program order: ag (age:absdiff), score_state_nn, score_trait_nn;
    each a list of one n x n matrix per run."""
    rows = read_rows(d)
    score = np.zeros((NSUBJ, len(RUNS)))
    for r in rows:
        score[int(r["Subj"][3:]), RUNS.index(r["run"])] = float(r["score"])
    age = np.array(AGE, float)
    trait = score.mean(axis=1)
    ag = np.abs(age[:, None] - age[None, :])
    return [("ag", [ag] * 3), ("score_state_nn", [nn_model(score[:, k] - trait) for k in range(3)]),
            ("score_trait_nn", [nn_model(trait)] * 3)]


def ranked_rows(b):
    """Centred average ranks of every row of b (computed once per model)."""
    rb = stats.rankdata(b, axis=1)
    return rb - rb.mean(axis=1, keepdims=True)


def spearman_rows(a, rb):
    """Spearman correlation of vector a with every row already ranked by ranked_rows."""
    ra = stats.rankdata(a)
    ra = ra - ra.mean()
    return rb @ ra / np.sqrt((ra @ ra) * np.sum(rb * rb, axis=1))


def run_resolved(d, separate, locs=None):
    """Observed values and per-relabelling nulls of every summary."""
    labels, ser, start, nvox = series(d, "zscore", locs)
    mods = models(d)
    iu = np.triu_indices(NSUBJ, 1)
    perms = np.array(list(itertools.permutations(range(NSUBJ))))
    w = np.array([0.5, 0.5, -1.0])  # XvY = movie:X-Y
    res = {}
    for mname, mats in mods:
        pm = [ranked_rows(m[perms[:, iu[0]], perms[:, iu[1]]]) for m in mats]  # relabelled triangles, 720 x P
        per = {}
        for lab in labels:
            x = ser[lab]
            rk = np.array([spearman_rows(np.corrcoef(x[:, start[k]:start[k + 1]])[iu], pm[k]) for k in range(3)])
            # The contrast in the neural sense: ag (a distance) against correlations as -r.
            per[lab] = dict(runs=rk, mean=rk.mean(axis=0), con=SENSE[mname] * (w @ rk))
        # FWE rows: MEAN over space; runs (separate) and contrast jointly.
        mmax = np.max([np.abs(per[l]["mean"]) for l in labels], axis=0)
        parts = [np.abs(per[l]["con"]) for l in labels]
        if separate:
            parts += [np.abs(per[l]["runs"][k]) for l in labels for k in range(3)]
        rmax = np.max(parts, axis=0)
        res[mname] = (per, mmax, rmax)
    return labels, nvox, res


def parse_report(path):
    text = open(path).read().splitlines()
    return [ln for ln in text if ln.startswith("#")], [ln.split() for ln in text if ln.strip() and not ln.startswith("#")]


def zval(p, stat):
    p = min(max(p, 1e-15), 0.999999999999999)
    z = stats.norm.isf(p / 2)
    return -z if stat < 0 else z


def tail(null, obs):
    return np.mean(np.abs(null) >= abs(obs) + TOL), np.mean(np.abs(null) >= abs(obs) - TOL)


def check_resolved(d, prefix, separate, radius=None):
    locs = sphere_locations(d, radius) if radius is not None else None
    labels, nvox, res = run_resolved(d, separate, locs)
    header, data = parse_report(os.path.join(d, prefix + ".rsa.1D"))
    fail = 0

    def bad(msg):
        nonlocal fail
        print("FAIL " + msg)
        fail = 1

    want_lines = ["# repeated runs: column run; 3 runs; 27 total TRs; within-run zscore; analysis=%s"
                  % ("separate+equal-run-mean" if separate else "equal-run-mean"),
                  "# run order/length: r1=8 r2=10 r3=9",
                  "# run factor: movie; fixed labeled runs: r1=X r2=X r3=Y",
                  "# run contrast: XvY = mean(movie:X) - mean(movie:Y); equal run weights; fixed-run estimand",
                  "# nperm    : 720   seed: 3   requested: 5000 (exact group enumerated)"]
    for ln in want_lines:
        if ln not in header:
            bad("header line missing: %r" % ln)
    summaries = ["MEAN"] + (RUNS if separate else []) + ["XvY"]
    want_rows = len(res) * len(labels) * len(summaries)
    if len(data) != want_rows:
        bad("%d rows, expected %d" % (len(data), want_rows))
        return 1
    it = iter(data)
    got = {}
    for mname in res:
        for lab in labels:
            for sm in summaries:
                row = next(it)
                if (int(row[0]), int(row[2]), row[3], row[4]) != (lab, nvox[lab], sm, mname):
                    bad("row order: %s (expected ROI %d %s %s)" % (row, lab, sm, mname))
                    return 1
                got[mname, lab, sm] = [float(v) for v in row[5:-1]]  # the last column: the subjects used
                if int(row[-1]) != NSUBJ:
                    bad("row %s: nsubj %s, not %d" % (row, row[-1], NSUBJ))
    for mname, (per, mmax, rmax) in res.items():
        fam_p = []
        for lab in labels:
            v = per[lab]
            for sm in summaries:
                null = v["mean"] if sm == "MEAN" else v["con"] if sm == "XvY" else v["runs"][RUNS.index(sm)]
                obs = null[0]  # row 0 is the identity
                eff, p, q, pfwe, z, zfwe = got[mname, lab, sm]
                lo, hi = tail(null, obs)
                flo, fhi = tail(mmax if sm == "MEAN" else rmax, obs)
                if abs(eff - obs) > 2e-5:
                    bad("%s ROI %d %s effect %g, expected %g" % (mname, lab, sm, eff, obs))
                if not lo - 1e-6 <= p <= hi + 1e-6:
                    bad("%s ROI %d %s p %g, expected in [%g, %g]" % (mname, lab, sm, p, lo, hi))
                if not flo - 1e-6 <= pfwe <= fhi + 1e-6:
                    bad("%s ROI %d %s pfwe %g, expected in [%g, %g]" % (mname, lab, sm, pfwe, flo, fhi))
                if abs(z - zval(p, eff)) > 2e-4 or abs(zfwe - zval(pfwe, eff)) > 2e-4:
                    bad("%s ROI %d %s z %g zfwe %g" % (mname, lab, sm, z, zfwe))
                if sm != "MEAN":
                    fam_p.append((lab, sm, p, q))
        # MEAN: BH over space alone; runs and contrasts: one pooled family.
        mq = bh([got[mname, lab, "MEAN"][1] for lab in labels])
        for lab, qq in zip(labels, mq):
            if abs(got[mname, lab, "MEAN"][2] - qq) > 2e-5:
                bad("%s ROI %d MEAN q %g, expected %g" % (mname, lab, got[mname, lab, "MEAN"][2], qq))
        pq = bh([e[2] for e in fam_p])
        for (lab, sm, p, q), qq in zip(fam_p, pq):
            if abs(q - qq) > 2e-5:
                bad("%s ROI %d %s pooled q %g, expected %g" % (mname, lab, sm, q, qq))
    # The dataset: per model and summary effect, Z and ZFWE bricks (a
    # searchlight writes its centre voxel only).
    img = nib.load(os.path.join(d, prefix))
    vol = np.asarray(img.dataobj, np.float64).reshape(SHAPE + (-1,))
    # A searchlight map ends with the subjects each centre used.
    nb = len(res) * len(summaries) * 3 + (1 if locs is not None else 0)
    if vol.shape[-1] != nb:
        bad("dataset has %d bricks, expected %d" % (vol.shape[-1], nb))
        return fail
    if locs is not None and np.any(vol[..., -1][vol[..., 0] != 0] != NSUBJ):
        bad("dataset's nsubj brick is not %d at every centre" % NSUBJ)
    where = locs if locs is None else {}
    if locs is None:
        where = atlas_locations(d)
    else:
        for lab in labels:
            where[lab] = np.zeros(SHAPE, bool)
            where[lab][lab % SHAPE[0], (lab // SHAPE[0]) % SHAPE[1], lab // (SHAPE[0] * SHAPE[1])] = True
    b = 0
    for mname in res:
        for sm in summaries:
            for lab in labels:
                vals = vol[where[lab], b:b + 3]
                eff, p, q, pfwe, z, zfwe = got[mname, lab, sm]
                if np.max(np.abs(vals - [eff, z, zfwe])) > 1e-4:
                    bad("dataset %s %s ROI %d: %s vs %s" % (mname, sm, lab, vals[0], [eff, z, zfwe]))
            b += 3
    return fail


def check_concat(d, prefix, norm="zscore"):
    """Ordinary report: Mantel r of the whole concatenated series with ag,
    each run segment normalised by norm (zscore, demean or none), over the
    time points every subject holds (a run whose series holds one value has
    no data)."""
    labels, ser, start, nvox = series(d, norm)
    ser = {lab: x[:, np.all(np.isfinite(x), axis=0)] for lab, x in ser.items()}
    iu = np.triu_indices(NSUBJ, 1)
    ag = models(d)[0][1][0]
    perms = np.array(list(itertools.permutations(range(NSUBJ))))
    pm = ranked_rows(ag[perms[:, iu[0]], perms[:, iu[1]]])
    header, data = parse_report(os.path.join(d, prefix + ".rsa.1D"))
    nulls = {lab: spearman_rows(np.corrcoef(ser[lab])[iu], pm) for lab in labels}
    maxnull = np.max([np.abs(v) for v in nulls.values()], axis=0)
    fail = 0
    if ("# repeated runs: column run; 3 runs; 27 total TRs; within-run %s; analysis=concatenate (TR-weighted)"
            % norm) not in header:
        print("FAIL concat header")
        fail = 1
    if len(data) != len(labels):
        print("FAIL concat has %d rows" % len(data))
        return 1
    for row, lab in zip(data, labels):
        r, p, pfwe = float(row[3]), float(row[4]), float(row[6])
        obs = nulls[lab][0]
        lo, hi = tail(nulls[lab], obs)
        flo, fhi = tail(maxnull, obs)
        if abs(r - obs) > 2e-5 or not lo - 1e-6 <= p <= hi + 1e-6 or not flo - 1e-6 <= pfwe <= fhi + 1e-6:
            print("FAIL concat ROI %d: %s; expected r %g p [%g,%g] pfwe [%g,%g]" % (lab, row, obs, lo, hi, flo, fhi))
            fail = 1
    return fail


def check_joint(d, prefix):
    """Standardised Pearson joint coefficients of ag and score_run_nn per run,
    their equal-run mean (MEAN) and the XvY contrast; with all 720
    relabellings (the report's # nperm), the p and pFWE of each: every
    relabelling is judged by the runs' pivotal statistics
    (oracle_common.pivot_relabelled), their mean for MEAN and their
    contrast for XvY, and the maxima run over the ROIs (and, with
    -run_analysis separate, over the runs and the contrast together)."""
    labels, ser, start, nvox = series(d)
    rows = read_rows(d)
    score = np.zeros((NSUBJ, 3))
    for r in rows:
        score[int(r["Subj"][3:]), RUNS.index(r["run"])] = float(r["score"])
    iu = np.triu_indices(NSUBJ, 1)
    z = lambda v: (v - v.mean()) / v.std()
    ag = np.abs(np.subtract.outer(AGE, AGE).astype(float))
    header, data = parse_report(os.path.join(d, prefix + ".rsa.1D"))
    got = {(int(r[0]), r[3], r[4]): float(r[5]) for r in data}
    part = {(int(r[0]), r[3], r[4]): float(r[6]) for r in data}
    fail = 0
    w = np.array([0.5, 0.5, -1.0])
    resid = lambda v, o: v - o * (o @ v) / (o @ o)
    exact = any(ln.startswith("# nperm    : 720 ") for ln in header)
    perms = list(itertools.permutations(range(NSUBJ)))
    tnull = {}  # (lab, model) -> runs x relabellings of signed pivotal statistics
    for lab in labels:
        b, pr = [], []
        for k in range(3):
            X = np.column_stack([z(ag[iu]), z(nn_model(score[:, k])[iu])])
            y = z(np.corrcoef(ser[lab][:, start[k]:start[k + 1]])[iu])
            b.append(np.linalg.lstsq(X, y, rcond=None)[0])
            if exact:
                for j in range(2):
                    tnull.setdefault((lab, j), []).append(pivot_relabelled(y, X, j, NSUBJ, perms)[1])
            # partial r of each model given the other (all columns centred)
            pr.append([np.corrcoef(resid(y, X[:, 1 - j]), resid(X[:, j], X[:, 1 - j]))[0, 1] for j in range(2)])
        b, pr = np.array(b), np.array(pr)
        for j, name in enumerate(["ag", "score_run_nn"]):
            for k, run in enumerate(RUNS):
                if abs(got[lab, run, name] - b[k, j]) > 5e-5 or abs(part[lab, run, name] - pr[k, j]) > 5e-5:
                    print("FAIL joint ROI %d %s %s: beta %g partial %g, expected %.6f %.6f"
                          % (lab, name, run, got[lab, run, name], part[lab, run, name], b[k, j], pr[k, j]))
                    fail = 1
            if abs(part[lab, "MEAN", name] - pr[:, j].mean()) > 5e-5:
                print("FAIL joint ROI %d %s MEAN partial r %g" % (lab, name, part[lab, "MEAN", name]))
                fail = 1
            for sm, want in [("MEAN", b[:, j].mean()), ("XvY", SENSE[name] * (w @ b[:, j]))]:
                have = got.get((lab, sm, name))
                if have is None or abs(have - want) > 5e-5:
                    print("FAIL joint ROI %d %s %s: got %s expected %.6f" % (lab, name, sm, have, want))
                    fail = 1
    if exact:
        fail |= check_joint_nulls(labels, data, tnull, w, any("separate" in ln for ln in header))
    return fail


def check_joint_nulls(labels, data, tnull, w, separate):
    """p and pFWE of the run-resolved joint report against the relabelled
    pivotal statistics (identity first)."""
    fail = 0
    p = {(int(r[0]), r[3], r[4]): float(r[7]) for r in data}
    pfwe = {(int(r[0]), r[3], r[4]): float(r[9]) for r in data}
    for j, name in enumerate(["ag", "score_run_nn"]):
        nulls = {lab: dict([(run, np.asarray(tnull[lab, j][k])) for k, run in enumerate(RUNS)] +
                           [("MEAN", np.mean(tnull[lab, j], axis=0)),
                            ("XvY", SENSE[name] * (w @ np.asarray(tnull[lab, j])))])
                 for lab in labels}
        mean_max = np.max([np.abs(nulls[lab]["MEAN"]) for lab in labels], axis=0)
        other = RUNS + ["XvY"] if separate else ["XvY"]
        run_max = np.max([np.abs(nulls[lab][sm]) for lab in labels for sm in other], axis=0)
        for lab in labels:
            for sm in ["MEAN"] + other:
                null = nulls[lab][sm]
                lo, hi = tail(null, null[0])
                flo, fhi = tail(mean_max if sm == "MEAN" else run_max, null[0])
                gp, gf = p.get((lab, sm, name)), pfwe.get((lab, sm, name))
                if gp is None or not lo - 1e-6 <= gp <= hi + 1e-6 or not flo - 1e-6 <= gf <= fhi + 1e-6:
                    print("FAIL joint ROI %d %s %s: p %s pfwe %s, expected p in [%g, %g], pfwe in [%g, %g]"
                          % (lab, name, sm, gp, gf, lo, hi, flo, fhi))
                    fail = 1
    return fail


def check_nperm0(d, prefix):
    labels, nvox, res = run_resolved(d, True)
    header, data = parse_report(os.path.join(d, prefix + ".rsa.1D"))
    fail = 0
    if not any(ln.split()[-2:] == ["uncalibrated", "nsubj"] for ln in header if "summary" in ln):
        print("FAIL -nperm 0 header has no uncalibrated column")
        fail = 1
    for row in data:
        mname, lab, sm = row[4], int(row[0]), row[3]
        eff, p, q, z = (float(v) for v in row[5:9])
        v = res[mname][0][lab]
        obs = (v["mean"] if sm == "MEAN" else v["con"] if sm == "XvY" else v["runs"][RUNS.index(sm)])[0]
        want_z = obs if sm == "XvY" else np.arctanh(np.clip(obs, -0.999329, 0.999329))
        if p != -1 or q != -1 or abs(eff - obs) > 2e-5 or abs(z - want_z) > 1e-4:
            print("FAIL -nperm 0 row %s: expected effect %g z %g" % (row, obs, want_z))
            fail = 1
    return fail


def main():
    cmd, d = sys.argv[1], sys.argv[2]
    if cmd == "make":
        fixtures(d)
        return 0
    prefix = sys.argv[3]
    if cmd == "separate":
        return check_resolved(d, prefix, True)
    if cmd == "mean":
        return check_resolved(d, prefix, False)
    if cmd == "searchlight":
        return check_resolved(d, prefix, True, float(sys.argv[4]))
    if cmd == "concat":
        return check_concat(d, prefix, *sys.argv[4:5])
    if cmd == "joint":
        return check_joint(d, prefix)
    if cmd == "nperm0":
        return check_nperm0(d, prefix)
    print("unknown command " + cmd)
    return 2


if __name__ == "__main__":
    sys.exit(main())
