#!/usr/bin/python3
"""What classic RSA tells of data that break its tests' assumptions, end to
end through Quorrel.

Usage: quorrel_classic_data_warnings.py BINDIR WORKDIR CASE
  regions    regions of few voxels (pure noise, 8 conditions, -nperm 200):
             the run warns once, counting the regions whose measured row
             left the level and quoting the worst of those rows (its
             subjects, conditions and voxels: the nearest measured size,
             and the largest measured voxel count at or below the
             region's), with -classic_null conditions named; regions of
             20 voxels or more at 24 subjects, -classic_null conditions and
             -nperm 0 are not warned
  strength   one estimate a condition (a K-brick dataset a subject), each
             subject's conditions one pattern whose second half is scaled
             by 0.3 at equal noise: the run warns once that the
             conditions' pattern variance differs, naming the stronger
             half, the ratio it saw (numpy's: the strongest condition's
             mean log variance over the weakest's) and the measured rows
             around its metric and size for its null (the sign flips, or
             -classic_null conditions); the same conditions at equal
             strength, conditions of unequal noise whose patterns are
             unrelated (under corr, whose correlations of unrelated
             patterns stay near 0: warned under euclid), and run-wise
             input, are not warned; under scorr, which no design
             measured, the warning says so; at -nperm 0 it quotes no
             rates; at 8 subjects it quotes the 12-subject rows and says
             the run lies beyond the measured sizes
The old build said nothing of either.  Each fixture is made here; Quorrel
runs with an argument vector.
"""
import os
import re
import subprocess
import sys

import nibabel as nib
import numpy as np

ENV = dict(os.environ, ORNU_DONT_LOGFILE="YES", ORNU_NO_OPTION_HINT="YES", ORNU_MESSAGE_COLORIZE="NO")
K = 8


def save(path, data):
    img = nib.Nifti1Image(np.asarray(data, np.float32), np.eye(4))
    img.header.set_slope_inter(1, 0)
    nib.save(img, path)


def quorrel(bindir, work, argv):
    r = subprocess.run([os.path.join(bindir, "Quorrel"), "-mode", "RSA", "-mask", "atlas.nii", "-dataTableFile",
                        "table.txt", "-model_mat", "cat", "cat.1D", "-seed", "5", "-no_dset", "-prefix", "q",
                        "-overwrite"] + argv, cwd=work, capture_output=True, text=True, env=ENV)
    if r.returncode != 0 or "runtime error" in r.stderr or "Sanitizer" in r.stderr:
        sys.stderr.write(r.stderr)
        raise SystemExit("Quorrel failed with status %d" % r.returncode)
    return " ".join(r.stderr.split())  # the warnings' words, whatever their line breaks


def fixture(work, betas, sizes):
    """Subjects' betas (n x voxels x K, the regions' voxels one after
    another) over an atlas of regions of the given sizes, and the category
    model."""
    atlas = np.concatenate([np.full(v, k + 1, np.int16) for k, v in enumerate(sizes)])
    save(os.path.join(work, "atlas.nii"), atlas.reshape(-1, 1, 1))
    cat = np.arange(K) >= K // 2
    np.savetxt(os.path.join(work, "cat.1D"), (cat[:, None] == cat[None, :]).astype(float), fmt="%g")
    rows = ["Subj InputFile"]
    for s, d in enumerate(betas):
        save(os.path.join(work, "s%02d.nii" % s), d[:, None, None, :])
        rows.append("sub%02d s%02d.nii" % (s, s))
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")


def warnings(err):
    """The run's warnings, for a failure's message."""
    return re.findall(r"\*\+ WARNING: .*?(?= \*\+ WARNING| \+\+ |$)", err)


SMALL = re.compile(r"Quorrel: (\d+) of (\d+) ROIs hold so few voxels \(([0-9 to]+)\) that each subject's fit with a "
                   r"model is skewed, and the default sign flips assume the fits symmetric about 0: in simulated null "
                   r"studies of (\d+) subjects, (\d+) conditions and 30 regions of (\d+) voxels they gave p <= 0.05 in "
                   r"up to ([0-9.]+) of tests and a family-wise p <= 0.05 in ([0-9.]+) of studies; -classic_null "
                   r"conditions, which relabels conditions, gave ([0-9.]+) there \(family-wise ([0-9.]+)\)")


def case_regions(bindir, work):
    rng = np.random.default_rng(3)
    bad = 0
    # (subjects, region sizes, extra options, expected: regions warned, their range, the quoted row's subjects and
    # voxels; None: no warning)
    cases = [(12, [3, 3, 3, 30, 30, 30], [], (3, "3", 12, 3)),
             (13, [4, 7, 7, 40, 40], [], (3, "4 to 7", 12, 4)),  # 7 voxels: the row of 6, the worse one of 4 quoted
             (23, [7, 25, 40], [], (1, "7", 24, 6)),
             (24, [20, 25, 40], [], None),
             (12, [3, 3, 30], ["-classic_null", "conditions"], None),
             (12, [3, 3, 30], ["-nperm", "0"], None)]
    for n, sizes, extra, want in cases:
        fixture(work, rng.standard_normal((n, sum(sizes), K)), sizes)
        err = quorrel(bindir, work, (["-nperm", "200"] if "-nperm" not in extra else []) + extra)
        got = SMALL.findall(err)
        label = "%d subjects, regions of %s voxels %s" % (n, sizes, " ".join(extra))
        if want is None:
            if got or "hold so few voxels" in err:
                print("FAILED %s: warned" % label, warnings(err))
                bad += 1
            continue
        if len(got) != 1 or err.count("hold so few voxels") != 1:
            print("FAILED %s: not one warning" % label, warnings(err))
            bad += 1
            continue
        g = got[0]
        print("%s: %s" % (label, g))
        hit, total, where, subj, conds, vox = int(g[0]), int(g[1]), g[2], int(g[3]), int(g[4]), int(g[5])
        per_test, fwe, cond = float(g[6]), float(g[7]), float(g[8])
        if (hit, total, where, subj, conds, vox) != (want[0], len(sizes), want[1], want[2], K, want[3]):
            print("FAILED %s: counted or quoted %s, not %s" % (label, g[:6], want))
            bad += 1
        if not ((per_test > 0.05 or fwe > 0.07) and 0.03 < cond < 0.07):
            print("FAILED %s: the quoted rates %s" % (label, g[6:]))
            bad += 1
        if "docs/methods.md, section 'Classic RSA's default sign flips'" not in err:
            print("FAILED %s: the section is not named" % label)
            bad += 1
    return bad


RANGE = r"([0-9.]+(?: to [0-9.]+)?)"
STRENGTH = re.compile(r"Quorrel: the conditions' pattern variance differs at (\d+) of (\d+) ROIs tested \(the largest "
                      r"condition's variance over the voxels ([0-9.]+) times the smallest's, the median over them; a "
                      r"test of equal variance over the subjects at 0.001 over the ROIs\)\. The stronger conditions "
                      r"there: ([c0-9, ]+)\. -neural_metric (\w+) (.*?) At the measured designs around this run \(("
                      r"[0-9]+(?: and [0-9]+)?) subjects, 8 conditions, the faint half's signal " + RANGE + r" of the "
                      r"rest's, whose warnings saw " + RANGE + r"\) (.*?) gave p <= 0.05 in " + RANGE + r" of the tests "
                      r"of models unrelated to the conditions \(family-wise " + RANGE + r"\), and in " + RANGE +
                      r" of those of models that part the two halves \(family-wise " + RANGE + r"\)\.")


def high(text):
    """The upper end of a quoted figure or range."""
    return float(text.split(" to ")[-1])


def strength_betas(rng, n, rois, V, amplitude, noise=1.0):
    """Each subject's conditions one pattern, the second half's scaled by
    amplitude (0: none at all), and noise whose second half is noise
    times as large, where a pattern of each condition's own (sd 0.5)
    stands in for the shared one."""
    amp = np.ones(K)
    amp[K // 2:] = amplitude
    sd = np.ones(K)
    sd[K // 2:] = noise
    if noise != 1.0:
        return 0.5 * rng.standard_normal((n, rois * V, K)) + rng.standard_normal((n, rois * V, K)) * sd
    return rng.standard_normal((n, rois * V, 1)) * amp + rng.standard_normal((n, rois * V, K))


def case_strength(bindir, work):
    rng = np.random.default_rng(11)
    bad = 0
    rois, V = 6, 20
    # (subjects, amplitude, noise, options, expected: metric named, null named, the quoted sizes; None: no
    # warning).  Unrelated patterns of unequal noise: their correlations stay near 0 whatever their noise, and
    # corr is not warned; euclid, whose distances hold it, is.
    flips = "the default sign flips (-classic_null subjects)"
    # (A faint half at 0.8 sees a ratio below the 0.7 row's: the rows of 0.7 and of equal signal are quoted.)
    cases = [(12, 0.3, 1.0, [], ("corr", flips, "12")),
             (40, 0.8, 1.0, [], ("corr", flips, "40")),
             (22, 0.3, 1.0, ["-classic_null", "conditions"], ("corr", "-classic_null conditions", "20 and 30")),
             (14, 0.3, 1.0, ["-neural_metric", "euclid"], ("euclid", flips, "12 and 20")),
             (12, 1.0, 1.0, [], None),
             (12, 1.0, 2.0, [], None),
             (12, 1.0, 2.0, ["-neural_metric", "euclid"], ("euclid", flips, "12"))]
    for n, amplitude, noise, extra, want in cases:
        betas = strength_betas(rng, n, rois, V, amplitude, noise)
        fixture(work, betas, [V] * rois)
        err = quorrel(bindir, work, ["-nperm", "200"] + extra)
        label = "%d subjects, the weak half at %g, noise %g %s" % (n, amplitude, noise, " ".join(extra))
        got = STRENGTH.findall(err)
        if want is None:
            if got or "pattern variance differs" in err:
                print("FAILED %s: warned" % label, warnings(err))
                bad += 1
            continue
        if len(got) != 1 or err.count("pattern variance differs") != 1:
            print("FAILED %s: not one warning" % label, warnings(err))
            bad += 1
            continue
        g = got[0]
        print("%s: %s" % (label, (g[:5], g[6:])))
        # the clearer half, or where the second half is the noisier, that half
        if (int(g[0]) < (rois - 1 if amplitude < 0.5 or noise > 1.0 else 1) or int(g[1]) != rois
                or g[3] != ("c0, c1, c2, c3" if noise == 1.0 else "c4, c5, c6, c7")):
            print("FAILED %s: the locations or the stronger conditions" % label)
            bad += 1
        amps = {0.3: "0.3", 0.8: "0.7 to 1.0"}.get(amplitude)
        if g[4] != want[0] or g[9] != want[1] or g[6] != want[2] or (noise == 1.0 and not g[7].startswith(amps)):
            print("FAILED %s: the metric, null or quoted rows, not %s (%s)" % (label, want, amps))
            bad += 1
        # Each metric's reading of the structure.
        says = ("distances hold each condition's signal strength" if want[0] == "euclid"
                else "similarities fall as a condition's signal-to-noise falls")
        if not g[5].startswith(says):
            print("FAILED %s: the metric's sentence" % label)
            bad += 1
        # (the condition null holds for unrelated models: only the sign flips' rate is above the level there)
        # The ratio the warning saw, from numpy: per ROI each condition's mean over the subjects of its log pattern
        # variance (about the pattern's mean for corr, the mean square for euclid), the strongest over the weakest,
        # the median over the ROIs (every ROI rejects here).
        x = betas.reshape(n, rois, V, K)
        power = x.var(axis=2) if want[0] == "corr" else (x * x).mean(axis=2)
        level = np.log(power).mean(axis=0)  # ROIs x conditions
        ratio = np.median(np.exp(level.max(axis=1) - level.min(axis=1)))
        if int(g[0]) == rois and abs(float(g[2]) - ratio) > 0.006 * ratio:
            print("FAILED %s: the ratio %s, numpy %.4f" % (label, g[2], ratio))
            bad += 1
        if (ratio > 3.0) != ("This run's ratio (%s) lies beyond the measured ones." % g[2] in err):
            print("FAILED %s: a ratio beyond the measured ones is not said, or said where it is not" % label)
            bad += 1
        if not (1.2 < float(g[2]) < 6.0 and (high(g[10]) > 0.05 or want[1].startswith("-"))
                and (high(g[12]) > 0.5 or amplitude > 0.5)):
            print("FAILED %s: the ratio or rates" % label)
            bad += 1
    # A metric no design was measured with: the warning says so, with no rates; Student's t (-nperm 0), which was
    # not measured, quotes none; a group below the measured sizes quotes the smallest and says so.
    fixture(work, strength_betas(rng, 12, rois, V, 0.3), [V] * rois)
    err = quorrel(bindir, work, ["-nperm", "200", "-neural_metric", "scorr"])
    if (err.count("pattern variance differs") != 1 or "No design was measured with -neural_metric scorr." not in err
            or "At the measured designs" in err):
        print("FAILED -neural_metric scorr: not one warning without rates", warnings(err))
        bad += 1
    err = quorrel(bindir, work, ["-nperm", "0"])
    if err.count("pattern variance differs") != 1 or "At the measured designs" in err or "No design" in err:
        print("FAILED -nperm 0: not one warning without rates", warnings(err))
        bad += 1
    err = quorrel(bindir, work, ["-nperm", "1"])  # sign flips of one row: rates as for any
    if "At the measured designs around this run (12 subjects," not in err:
        print("FAILED -nperm 1: the rates of the sign flips", warnings(err))
        bad += 1
    fixture(work, strength_betas(rng, 8, rois, V, 0.3), [V] * rois)
    err = quorrel(bindir, work, ["-nperm", "200"])
    if ("At the measured designs around this run (12 subjects," not in err
            or "This run's 8 subjects lie beyond the measured sizes (12 to 60)." not in err):
        print("FAILED 8 subjects: the smallest measured size and the note", warnings(err))
        bad += 1
    # Run-wise input (crossnobis, whose distances carry no noise): the run tests the conditions' noise instead.
    rows = ["Subj Run InputFile"]
    d = strength_betas(rng, 12, rois, V, 0.3)
    for s in range(12):
        for r in range(2):
            save(os.path.join(work, "r%02d_%d.nii" % (s, r)), (d[s] + rng.standard_normal(d[s].shape))[:, None, None, :])
            rows.append("sub%02d r%d r%02d_%d.nii" % (s, r, s, r))
    with open(os.path.join(work, "runs.txt"), "w") as f:
        f.write("\n".join(rows) + "\n")
    r = subprocess.run([os.path.join(bindir, "Quorrel"), "-mode", "RSA", "-mask", "atlas.nii", "-runwiseTable",
                        "runs.txt", "-model_mat", "cat", "cat.1D", "-nperm", "100", "-no_dset", "-prefix", "w",
                        "-overwrite"], cwd=work, capture_output=True, text=True, env=ENV)
    if r.returncode != 0 or "pattern variance differs" in r.stderr:
        print("FAILED run-wise input: status %d or warned" % r.returncode, warnings(" ".join(r.stderr.split())))
        bad += 1
    return bad


def main(argv):
    if len(argv) != 4:
        raise SystemExit(__doc__)
    bindir, work, case = argv[1], argv[2], argv[3]
    os.makedirs(work, exist_ok=True)
    bad = {"regions": case_regions, "strength": case_strength}[case](bindir, work)
    if bad:
        raise SystemExit("quorrel_classic_data_warnings %s: %d failure(s)" % (case, bad))
    print("quorrel_classic_data_warnings %s: ok" % case)


if __name__ == "__main__":
    main(sys.argv)
