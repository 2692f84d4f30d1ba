#!/usr/bin/python3
"""Pammick says where the data break its tests' assumptions, and only there:
a warning with measured rates for values skewed across subjects under sign
flips (one-sample, 1sided in the skew's short tail, paired, each group
against 0 in a two-sample run, -unpooled's residuals), for unequal group
spreads (over the whole mask, or in one part of it with the opposite in
another) and an outlying subject under the pooled two-sample test, and for
Dravik's pair maps given as samples, and for subjects who hold exactly 0
where others have data (counted inside the mask, per test: both groups of
a contrast, either condition of a pair); none for symmetric data, smooth or
not, equal spreads, smooth or not, -unpooled where it holds, an outlying
subject in a balanced design, plain maps, or a voxel where every subject
holds 0.  Where subjects hold 0, each voxel's exact sign-flip p is that of
the subjects with data, as the warning says.  The rates quoted are those of
the measured designs at the run's group sizes (pammick_warning_sizes.py)
nearest by spread ratio, or the warning says the run lies beyond the
measured designs.

Usage: pammick_assumptions.py BINDIR WORKDIR
"""
import os
import subprocess
import sys

import nibabel as nib
import numpy as np
from scipy import stats
from scipy.ndimage import gaussian_filter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pammick_fixtures import bricks, run_pammick, save, skewed  # noqa: E402

SHAPE = (10, 10, 10)


def smooth(rng, n, fwhm, pad=8):
    """n unit-variance normal maps smoothed by a Gaussian of FWHM fwhm voxels
    (made wider by pad on every side and cut to SHAPE)."""
    big = rng.standard_normal((n,) + tuple(d + 2 * pad for d in SHAPE))
    cut = tuple(slice(pad, pad + d) for d in SHAPE)
    x = np.stack([gaussian_filter(b, fwhm / np.sqrt(8.0 * np.log(2.0)))[cut] for b in big])
    return x / x.std()


def smooth_skewed(rng, n, fwhm, s):
    """Smooth maps whose values keep a skewness s: each voxel's normal value
    carried to a standardised gamma through its quantile."""
    k = 4.0 / (s * s)
    return (stats.gamma.ppf(stats.norm.cdf(smooth(rng, n, fwhm)), k) - k) / np.sqrt(k)


def pammick(bindir, work, args):
    return run_pammick(bindir, work, args, 199)


def two(a, b, extra=()):
    return ["-conditions", "2", "-cond_labels", "A", "B", "-input", a, "-input", b, "-stat", "twosample",
            "-method", "shuffle", "-contrast", "A", "B"] + list(extra)


def pair_map_runs(bindir, work, rng):
    """Dravik's pair maps of two groups of 4, each group's within-group maps
    as one Pammick group; and the same maps' values copied into plain
    datasets, which draw no warning."""
    n, T = 4, 30
    with open(os.path.join(work, "table.txt"), "w") as f:
        f.write("Subj Group InputFile\n")
        for s in range(2 * n):
            name = "s%d.nii" % s
            save(os.path.join(work, name), rng.standard_normal((3, 3, 2, T)))
            f.write("sub%d %s %s\n" % (s, "A" if s < n else "B", name))
    r = subprocess.run([os.path.join(bindir, "Dravik"), "-dataTable", "@table.txt", "-prefix", "isc.nii",
                        "-save_pairwise", "pairs.nii", "-quiet"], cwd=work, capture_output=True, text=True)
    if r.returncode != 0:
        sys.stderr.write(r.stderr)
        raise SystemExit("FAIL Dravik exited with status %d" % r.returncode)
    ga, gb = [], []
    for row in open(os.path.join(work, "pairs.nii.Sarvelt.txt")).read().splitlines()[1:]:
        w = row.split()
        if w[4] == "A__A":
            ga.append(w[-1])
        elif w[4] == "B__B":
            gb.append(w[-1])
    args = ["-conditions", "2", "-input"] + ga + ["-input"] + gb + ["-stat", "twosample", "-method", "shuffle",
                                                                   "-contrast", "1", "2", "-mode", "random",
                                                                   "-niter", "199", "-prefix", "p.nii"]
    r = subprocess.run([os.path.join(bindir, "Pammick")] + args, cwd=work, capture_output=True, text=True)
    if r.returncode != 0:
        sys.stderr.write(r.stderr)
        raise SystemExit("FAIL Pammick on pair maps exited with status %d" % r.returncode)
    maps = np.asarray(nib.load(os.path.join(work, "pairs.nii")).dataobj)
    plain_a = bricks(work, "plain_a.nii", np.moveaxis(maps[..., :len(ga)], -1, 0))
    plain_b = bricks(work, "plain_b.nii", np.moveaxis(maps[..., len(ga):len(ga) + len(gb)], -1, 0))
    return r.stderr, pammick(bindir, work, two(plain_a, plain_b))


def exact_p(bindir, work, name, x):
    """p_unc of an exact one-sample sign-flip run of the maps x."""
    out = os.path.join(work, "e.nii")
    if os.path.exists(out):
        os.remove(out)
    bricks(work, name, x)
    r = subprocess.run([os.path.join(bindir, "Pammick"), "-conditions", "1", "-stat", "onesample", "-brickwise",
                        "-input", name, "-mode", "exact", "-prefix", out], cwd=work, capture_output=True, text=True)
    if r.returncode != 0:
        sys.stderr.write(r.stderr)
        raise SystemExit("FAIL Pammick exact run exited with status %d" % r.returncode)
    return np.asarray(nib.load(out).dataobj)[..., 2], r.stderr


def zero_flip_check(bindir, work, rng):
    """8 subjects, 2 of them at 0 in the slices z < 5: there every p equals
    that of the 6 subjects with data (each of their 64 flip patterns comes 4
    times among the 256); elsewhere it need not."""
    x = rng.standard_normal((8,) + SHAPE)
    x[:2, :, :, :5] = 0.0
    p8, log = exact_p(bindir, work, "z8.nii", x)
    p6, _ = exact_p(bindir, work, "z6.nii", x[2:])
    ok = np.array_equal(p8[:, :, :5], p6[:, :, :5]) and not np.array_equal(p8[:, :, 5:], p6[:, :, 5:]) and \
        "at 500 of the 1000 voxels in the mask 2 of the 8 subjects hold exactly 0" in log
    print("%s exact sign flips where 2 of 8 subjects hold 0: p as over the 6 with data" % ("ok  " if ok else "FAIL"))
    if not ok:
        sys.stdout.write(log[-3000:])
    return 0 if ok else 1


def main():
    bindir, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    rng = np.random.default_rng(41)
    normal13 = bricks(work, "n13.nii", rng.standard_normal((13,) + SHAPE))
    right13 = bricks(work, "r13.nii", skewed(rng, 13, 2.0))
    left13 = bricks(work, "l13.nii", skewed(rng, 13, -2.0))
    b13 = bricks(work, "b13.nii", rng.standard_normal((13,) + SHAPE))
    wide6 = bricks(work, "w6.nii", 3.0 * rng.standard_normal((6,) + SHAPE))
    narrow18 = bricks(work, "u18.nii", rng.standard_normal((18,) + SHAPE))
    normal6 = bricks(work, "n6.nii", rng.standard_normal((6,) + SHAPE))
    out5 = rng.standard_normal((5,) + SHAPE)
    out5[0] *= 5.0
    outlier5 = bricks(work, "o5.nii", out5)
    normal20 = bricks(work, "n20.nii", rng.standard_normal((20,) + SHAPE))
    out13 = rng.standard_normal((13,) + SHAPE)
    out13[0] *= 5.0
    outlier13 = bricks(work, "o13.nii", out13)

    # smooth symmetric maps of a seed whose skewness a standard error from
    # neighbouring voxels took for skew (FWHM 4 voxels)
    smooth13 = bricks(work, "sm13.nii", smooth(np.random.default_rng(149), 13, 4.0))
    rs = np.random.default_rng(143)
    skewed13 = bricks(work, "sk13.nii", smooth_skewed(rs, 13, 3.0, 2.0))
    # groups of 5 and 60: the first 3 times as spread in the volume's first
    # half (slices z < 5) and a third as spread in the other
    halves = np.ones(SHAPE)
    halves[:, :, :5] = 3.0
    halves[:, :, 5:] = 1.0 / 3.0
    halves5 = bricks(work, "h5.nii", rs.standard_normal((5,) + SHAPE) * halves)
    normal60 = bricks(work, "n60.nii", rs.standard_normal((60,) + SHAPE))
    wide5 = bricks(work, "w5.nii", 2.0 * rs.standard_normal((5,) + SHAPE))
    smooth5 = bricks(work, "sm5.nii", smooth(rs, 5, 3.0))
    smooth60 = bricks(work, "sm60.nii", smooth(rs, 60, 3.0))
    wide4 = bricks(work, "w4.nii", 3.0 * rs.standard_normal((4,) + SHAPE))
    normal100 = bricks(work, "n100.nii", rs.standard_normal((100,) + SHAPE))
    skew5 = bricks(work, "k5.nii", skewed(rs, 5, 2.0))
    skew60 = bricks(work, "k60.nii", skewed(rs, 60, 2.0))
    # subjects at 0 in the slices z < 5 (2 of 13), or 1 subject there and
    # another in z < 2 too; every subject at 0 in slice 0; a mask of z >= 5
    z = rs.standard_normal((13,) + SHAPE)
    z[:2, :, :, :5] = 0.0
    zero2 = bricks(work, "z2.nii", z)
    z = rs.standard_normal((13,) + SHAPE)
    z[0, :, :, :5] = 0.0
    z[1, :, :, :2] = 0.0
    zero12 = bricks(work, "z12.nii", z)
    z = rs.standard_normal((13,) + SHAPE)
    z[:, :, :, 0] = 0.0
    zero_all = bricks(work, "za.nii", z)
    m = np.zeros(SHAPE)
    m[:, :, 5:] = 1
    save(os.path.join(work, "upper.nii"), m)
    z = rs.standard_normal((13,) + SHAPE)
    z[0, :, :, :5] = 0.0
    zero_a = bricks(work, "zpa.nii", z)

    one = ["-conditions", "1", "-stat", "onesample", "-input"]
    skew = "skewed across subjects"
    spread = "spreads differ"
    outlier = "times the median subject's"
    pairs = "Dravik pair maps"
    zeros = "hold exactly 0 while the others have data"
    # (case, arguments, the warning's text, whether it must appear, a text the warning must hold)
    cases = [
        ("one-sample, symmetric values", one + [normal13], skew, False, None),
        ("one-sample, skewness 2", one + [right13], skew, True, "cond1: the values are skewed"),
        ("1sided, right tail of left-skewed values", one + [left13, "-sided", "1sided"], skew, True, "1sided"),
        ("1sided, right tail of right-skewed values", one + [right13, "-sided", "1sided"], skew, False, None),
        ("paired, skewed differences", ["-conditions", "2", "-input", right13, "-input", b13, "-contrast", "1", "2"],
         skew, True, "cond1_vs_cond2: the values are skewed"),
        ("two-sample, each group against 0", two(right13, b13), skew, True, "group A vs 0: the values are skewed"),
        ("pooled, spreads 3 and 1 in groups of 6 and 18", two(wide6, narrow18), spread, True,
         "contrast A_vs_B: the groups' spreads differ"),
        ("pooled, spreads 1 and 1", two(normal6, narrow18), spread, False, None),
        ("-unpooled, spreads 3 and 1 in groups of 6 and 18", two(wide6, narrow18, ["-unpooled"]), spread, False,
         None),
        ("pooled, an outlying subject in the group of 5", two(outlier5, normal20), outlier, True,
         "subject 1 of A has"),
        ("pooled, an outlying subject in a balanced design", two(outlier13, b13), outlier, False, None),
        ("one-sample, smooth symmetric values", one + [smooth13], skew, False, None),
        ("one-sample, smooth values of skewness 2", one + [skewed13], skew, True, "cond1: the values are skewed"),
        ("pooled, 5 and 60, spreads 3 and 1 in one half and 1/3 and 1 in the other", two(halves5, normal60), spread,
         True, "times that of B in 4 of 8 blocks of neighbouring voxels, 500 of the mask's 1000 voxels"),
        ("pooled, 5 and 60, spreads 1 and 1 on smooth maps", two(smooth5, smooth60), spread, False, None),
        ("pooled, 5 and 60, spreads 2 and 1", two(wide5, normal60), spread, True,
         "On null data with groups of 5 and 60 whose spreads were 2 and 1, "),
        ("pooled, 4 and 100, spreads 3 and 1", two(wide4, normal100), spread, True,
         "On null data with groups of 4 and 100 whose spreads were 3 and 1, "),
        ("-unpooled, 5 and 60, skewed residuals", two(skew5, skew60, ["-unpooled"]), skew, True,
         "On null data of skewness +2 (groups of 5 and 60, 2sided, 1,000 voxels)"),
        ("one-sample, no subject at 0", one + [normal13], zeros, False, None),
        ("one-sample, 2 of 13 subjects at 0 in half the volume", one + [zero2], zeros, True,
         "cond1: at 500 of the 1000 voxels in the mask 2 of the 13 subjects hold exactly 0"),
        # 13 subjects is no measured size: the quoted row says it is another design's
        ("one-sample, 2 of 13 at 0: the measured row named as another design", one + [zero2], zeros, True,
         "2 of 12 subjects at 0 in half the voxels, 2sided (the nearest measured design: this run's 13 subjects "
         "with 2 at 0 lie beyond the measured ones)"),
        ("one-sample, 1 or 2 of 13 subjects at 0", one + [zero12], zeros, True,
         "at 500 of the 1000 voxels in the mask 1-2 of the 13 subjects"),
        ("one-sample, every subject at 0 in one slice", one + [zero_all], zeros, False, None),
        ("one-sample, subjects at 0 only outside the mask", one + [zero2, "-mask", "upper.nii"], zeros, False, None),
        ("paired, one subject at 0 in one condition", ["-conditions", "2", "-input", zero_a, "-input", b13,
                                                      "-contrast", "1", "2"], zeros, True,
         "cond1_vs_cond2: at 500 of the 1000 voxels in the mask 1 of the 13 subjects (in cond1 only) hold exactly 0"),
        ("two-sample, 2 of A's 13 subjects at 0", two(zero2, b13), zeros, True,
         "contrast A_vs_B: at 500 of the 1000 voxels in the mask 2 of A's 13 subjects hold exactly 0"),
    ]
    fail = 0
    logs = {}
    for name, args, text, want, detail in cases:
        log = logs[name] = pammick(bindir, work, args)
        got = text in log
        ok = got == want and (detail is None or detail in log)
        print("%s %s: warning %s" % ("ok  " if ok else "FAIL", name, "given" if got else "not given"))
        if not ok:
            sys.stdout.write(log[-3000:])
            fail = 1
    # a two-sample run's design lines name its variance and null, never a count of subjects per input list
    for name, want in (("pooled, spreads 1 and 1", "Variance:     equal (pooled; default)"),
                       ("-unpooled, spreads 3 and 1 in groups of 6 and 18", "Contrast null: sign flips")):
        ok = want in logs[name] and "per input list" not in logs[name]
        print("%s %s: design lines" % ("ok  " if ok else "FAIL", name))
        if not ok:
            sys.stdout.write(logs[name][:1500])
            fail = 1
    fail |= zero_flip_check(bindir, work, rng)
    log_pairs, log_plain = pair_map_runs(bindir, work, rng)
    for name, log, want in (("pair maps as samples", log_pairs, True), ("the same values as plain maps", log_plain,
                                                                         False)):
        got = pairs in log
        print("%s %s: warning %s" % ("ok  " if got == want else "FAIL", name, "given" if got else "not given"))
        if got != want:
            sys.stdout.write(log[-3000:])
            fail = 1
    return fail


if __name__ == "__main__":
    sys.exit(main())
